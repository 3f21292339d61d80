# Tests of the player area: the controller, attacks and weapons, the HUD.
vq_add_test(player_tests LABEL fast
  ${CMAKE_CURRENT_LIST_DIR}/object/object_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_control_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_attack_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/hud_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_draw_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player/player_hits_test.cpp
)
# The player on the assembled demo content.
vq_add_test(demo_player_test LABEL demo ${CMAKE_CURRENT_LIST_DIR}/player/demo_player_test.cpp)
target_compile_definitions(demo_player_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(demo_player_test demo_content)
