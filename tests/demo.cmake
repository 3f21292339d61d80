# Tests of the demo area.
# The content check reads the assembled game folder (game/data and game/data.dat).
vq_add_test(demo_content_check_test LABEL demo demo/content_check_test.cpp)
target_link_libraries(demo_content_check_test PRIVATE vq_lint)
target_compile_definitions(demo_content_check_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(demo_content_check_test demo_content)
vq_add_test(demo_options_panel_test LABEL demo demo/options_panel_test.cpp)
target_compile_definitions(demo_options_panel_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(demo_options_panel_test demo_content)
