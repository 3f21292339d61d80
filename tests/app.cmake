# Tests of the application frame.
vq_add_test(app_frame_test app/frame_test.cpp app/input_test.cpp app/replay_test.cpp app/logo_test.cpp)
