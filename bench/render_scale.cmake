# What the render scale costs: stage frames at scales 1 to 3, the copy pass, window resizes.
vq_add_bench(render_scale_bench ${CMAKE_CURRENT_SOURCE_DIR}/render_scale_bench.cpp)
target_include_directories(render_scale_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(render_scale_bench PRIVATE SDL2::SDL2)
target_compile_definitions(render_scale_bench PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
