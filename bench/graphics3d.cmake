# Benchmarks of the 3D side: segment tests and frame time of the real backend.
vq_add_bench(graphics3d_bench ${CMAKE_CURRENT_SOURCE_DIR}/graphics3d_bench.cpp)
target_include_directories(graphics3d_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(graphics3d_bench PRIVATE VQ_BARE_GL="$<TARGET_FILE:bare_gl>")
add_dependencies(graphics3d_bench bare_gl)
vq_add_bench(stage_frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/stage_frame_bench.cpp)
target_include_directories(stage_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(stage_frame_bench PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game"
  VQ_BARE_GL="$<TARGET_FILE:bare_gl>")
add_dependencies(stage_frame_bench bare_gl quellvarinostrade demo_content)
