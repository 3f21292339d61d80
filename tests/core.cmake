# Tests of the game-wide services: frame pacing, input, replays, configuration and save.
vq_add_test(app_frame_test core/frame_test.cpp core/input_test.cpp core/replay_test.cpp)
vq_add_test(app_data_test core/config_test.cpp core/save_test.cpp)
