# Tests of the platform area.
vq_add_test(sdl_backend_test ${CMAKE_CURRENT_SOURCE_DIR}/platform/sdl_backend_test.cpp)
target_link_libraries(sdl_backend_test PRIVATE SDL2::SDL2)
