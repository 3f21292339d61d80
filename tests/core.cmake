# Tests of the game-wide services: frame pacing, input, replays, configuration and save.
vq_add_test(app_frame_test LABEL fast core/frame_test.cpp core/input_test.cpp core/replay_test.cpp)
vq_add_test(app_data_test LABEL fast core/config_test.cpp core/save_test.cpp core/safe_write_test.cpp)
vq_add_test(core_write_notice_test LABEL fast core/write_notice_test.cpp)
vq_add_test(core_score_test LABEL fast core/score_test.cpp)
