# Tests of the player area: the controller, attacks and weapons, the HUD.
vq_add_test(player_tests
  ${CMAKE_CURRENT_LIST_DIR}/object/object_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_control_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_attack_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/hud_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_draw_test.cpp
)
