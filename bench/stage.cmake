# Benchmarks of stage play on the demo content.
vq_add_bench(stage_bench ${CMAKE_CURRENT_SOURCE_DIR}/stage_bench.cpp)
target_compile_definitions(stage_bench PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(stage_bench demo_content)
