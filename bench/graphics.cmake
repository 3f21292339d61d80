# Benchmarks of the graphics area.
vq_add_bench(graphics_bench ${CMAKE_CURRENT_SOURCE_DIR}/graphics_bench.cpp)
