# Benchmarks of the app area.
vq_add_bench(soak_bench ${CMAKE_CURRENT_LIST_DIR}/app/soak_bench.cpp)
target_compile_definitions(soak_bench PRIVATE VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(soak_bench quellvarinostrade demo_content)
