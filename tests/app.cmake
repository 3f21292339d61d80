# Tests of the application frame.
vq_add_test(app_frame_test app/frame_test.cpp)
