# Benchmarks of the graphics area.
vq_add_bench(graphics_bench ${CMAKE_CURRENT_SOURCE_DIR}/graphics_bench.cpp)
vq_add_bench(scene_change_bench ${CMAKE_CURRENT_SOURCE_DIR}/scene_change_bench.cpp)
target_compile_definitions(scene_change_bench PRIVATE VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(scene_change_bench quellvarinostrade demo_content)
vq_add_bench(text_frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/text_frame_bench.cpp)
