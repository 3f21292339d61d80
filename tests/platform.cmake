# Tests of the platform area.
vq_add_test(sdl_backend_test ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl_backend_test.cpp)
target_link_libraries(sdl_backend_test PRIVATE SDL2::SDL2 PkgConfig::EPOXY)
vq_add_test(model3d_test ${CMAKE_CURRENT_SOURCE_DIR}/platform/model3d_test.cpp)
target_compile_definitions(model3d_test PRIVATE VQ_FUZZ_REGRESSIONS_DIR="${PROJECT_SOURCE_DIR}/fuzz/regressions")
vq_add_test(text_test platform/text_test.cpp)
vq_add_test(scene3d_test ${CMAKE_CURRENT_SOURCE_DIR}/platform/scene3d_test.cpp)
target_compile_definitions(scene3d_test PRIVATE VQ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
vq_add_test(images_test platform/images_test.cpp)
