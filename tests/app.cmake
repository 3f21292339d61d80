# Tests of start-up and the game executable as a whole.
vq_add_test(game_e2e_test LABEL slow app/game_e2e_test.cpp)
target_compile_definitions(game_e2e_test PRIVATE VQ_GAME_EXECUTABLE="$<TARGET_FILE:quellvarinostrade>"
                                                 VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(game_e2e_test quellvarinostrade)
add_dependencies(game_e2e_test demo_content)
vq_add_test(app_options_test LABEL fast app/options_test.cpp)
# Installs the game into a temporary prefix and plays the installed copy.
vq_add_test(app_install_test LABEL slow app/install_test.cpp)
target_compile_definitions(app_install_test PRIVATE VQ_CMAKE_COMMAND="${CMAKE_COMMAND}" VQ_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(app_install_test quellvarinostrade vqarc vqlint demo_content package_icons package_doc)
# The game at render scales 1 and 2 on the demo content (real backend off-screen).
vq_add_test(render_scale_e2e_test LABEL demo app/render_scale_e2e_test.cpp)
target_compile_definitions(render_scale_e2e_test PRIVATE VQ_GAME_EXECUTABLE="$<TARGET_FILE:quellvarinostrade>"
                                                         VQ_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(render_scale_e2e_test quellvarinostrade)
add_dependencies(render_scale_e2e_test demo_content)
