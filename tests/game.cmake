# Tests of stage play: the play scene on fixture maps and the demo's stage 0 end to end.
vq_add_test(game_tests
  ${CMAKE_CURRENT_LIST_DIR}/game/game_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/game_test.cpp
)
