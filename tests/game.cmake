# Tests of stage play: the play scene on fixture maps and the demo's stage 0 end to end.
vq_add_test(game_tests LABEL fast
  ${CMAKE_CURRENT_LIST_DIR}/game/game_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game/game_test.cpp
)
# The demo's stage 0 played to its result by a scripted player.
vq_add_test(game_demo_stage_test LABEL demo ${CMAKE_CURRENT_LIST_DIR}/game/demo_stage_test.cpp)
target_compile_definitions(game_demo_stage_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(game_demo_stage_test demo_content)
# The executable's --stage and --trace options.
vq_add_test(game_stage_cli_test LABEL demo ${CMAKE_CURRENT_LIST_DIR}/game/stage_cli_test.cpp)
target_compile_definitions(game_stage_cli_test PRIVATE VQ_GAME_EXECUTABLE="$<TARGET_FILE:quellvarinostrade>"
                                                       VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(game_stage_cli_test quellvarinostrade demo_content)
# The whole demo played by the executable's autopilot: to the ending, replayed, and to a game over.
vq_add_test(game_autoplay_test LABEL slow ${CMAKE_CURRENT_LIST_DIR}/game/autoplay_test.cpp)
target_compile_definitions(game_autoplay_test PRIVATE VQ_GAME_EXECUTABLE="$<TARGET_FILE:quellvarinostrade>"
                                                      VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(game_autoplay_test quellvarinostrade demo_content)
# Hot reload (--watch) on a small content tree written by the test.
vq_add_test(game_content_watch_test LABEL fast ${CMAKE_CURRENT_LIST_DIR}/game/content_watch_test.cpp)
