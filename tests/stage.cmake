# Tests of the stage area.
vq_add_test(scenery_test stage/scenery_test.cpp)
vq_add_test(camera_test stage/camera_test.cpp)
