# Benchmarks of the app area.
vq_add_bench(soak_bench ${CMAKE_CURRENT_LIST_DIR}/app/soak_bench.cpp)
target_compile_definitions(soak_bench PRIVATE VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(soak_bench quellvarinostrade demo_content)
vq_add_bench(footprint_bench ${CMAKE_CURRENT_LIST_DIR}/app/footprint_bench.cpp)
target_compile_definitions(footprint_bench PRIVATE VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game"
  VQ_GAME_EXE="$<TARGET_FILE:quellvarinostrade>")
add_dependencies(footprint_bench quellvarinostrade demo_content)
vq_add_bench(startup_bench ${CMAKE_CURRENT_LIST_DIR}/app/startup_bench.cpp)
target_compile_definitions(startup_bench PRIVATE VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game"
  VQ_BARE_GL="$<TARGET_FILE:bare_gl>")
add_dependencies(startup_bench bare_gl quellvarinostrade demo_content)
vq_add_bench(play_stall_bench ${CMAKE_CURRENT_LIST_DIR}/app/play_stall_bench.cpp)
target_compile_definitions(play_stall_bench PRIVATE VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(play_stall_bench quellvarinostrade demo_content)
