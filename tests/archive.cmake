# Tests of the archive area.
vq_add_test(archive_test LABEL fast archive/archive_test.cpp archive/compress_test.cpp archive/file_layer_test.cpp)
vq_add_test(archive_demo_test LABEL demo archive/demo_archive_test.cpp)
target_compile_definitions(archive_demo_test PRIVATE VQ_DEMO_CONTENT="${CMAKE_BINARY_DIR}/game/data"
                                                     VQ_ARCHIVE_TOOL="$<TARGET_FILE:vqarc>")
# demo_content is defined later (demo/ is added after tests/); dependencies resolve at generate time.
add_dependencies(archive_demo_test vqarc demo_content)
vq_add_test(vqarc_tool_test LABEL fast archive/vqarc_tool_test.cpp)
target_compile_definitions(vqarc_tool_test PRIVATE VQ_ARCHIVE_TOOL="$<TARGET_FILE:vqarc>")
add_dependencies(vqarc_tool_test vqarc)
