# Tests of the application frame.
vq_add_test(app_frame_test app/frame_test.cpp app/input_test.cpp app/replay_test.cpp app/logo_test.cpp)
vq_add_test(game_e2e_test app/game_e2e_test.cpp)
target_compile_definitions(game_e2e_test PRIVATE VQ_GAME_EXECUTABLE="$<TARGET_FILE:quellvarinostrade>"
                                                 VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(game_e2e_test quellvarinostrade)
add_dependencies(game_e2e_test demo_content)
vq_add_test(app_data_test app/config_test.cpp app/save_test.cpp)
vq_add_test(scenes_title_test app/title_test.cpp)
vq_add_test(scenes_option_test app/option_test.cpp)
