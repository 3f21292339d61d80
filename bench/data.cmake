# Benchmarks of the data area.
vq_add_bench(data_bench data_bench.cpp)
target_compile_definitions(data_bench PRIVATE VQ_DEMO_CONTENT="${CMAKE_BINARY_DIR}/game/data")
