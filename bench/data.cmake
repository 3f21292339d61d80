# Benchmarks of the data area.
vq_add_bench(data_bench data_bench.cpp)
target_compile_definitions(data_bench PRIVATE VQ_DEMO_CONTENT="${CMAKE_BINARY_DIR}/game/data")
target_include_directories(data_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
