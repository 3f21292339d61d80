# Tests of the content checker (vqlint).
# The fixture is the assembled demo (clean) with broken content written by the test.
vq_add_test(lint_content_test LABEL demo lint/content_lint_test.cpp)
target_link_libraries(lint_content_test PRIVATE vq_lint)
target_compile_definitions(lint_content_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(lint_content_test demo_content)
# The demo passes the tool itself, strict, as a folder with its archive and as the archive alone.
add_test(NAME demo_vqlint COMMAND vqlint --strict ${CMAKE_BINARY_DIR}/game)
add_test(NAME demo_vqlint_archive COMMAND vqlint --strict ${CMAKE_BINARY_DIR}/game/data.dat)
# The example of the README and docs/content: the assembled data folder (demo/data alone lacks
# the generated pictures and sounds).
add_test(NAME demo_vqlint_folder COMMAND vqlint --strict ${CMAKE_BINARY_DIR}/game/data)
set_tests_properties(demo_vqlint demo_vqlint_archive demo_vqlint_folder PROPERTIES LABELS demo)
add_dependencies(lint_content_test vqlint)
