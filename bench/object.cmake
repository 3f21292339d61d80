# Benchmarks of the object area.
vq_add_bench(object_bench ${CMAKE_CURRENT_LIST_DIR}/object/object_bench.cpp)
target_include_directories(object_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
