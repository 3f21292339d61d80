# Tests of the scenario area.
vq_add_test(scenario_tests LABEL fast
  ${CMAKE_CURRENT_LIST_DIR}/object/object_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario/scenario_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario/scenario_draw_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario/scenario_screenshot_test.cpp
)
# Every demo script played through by an autopilot.
vq_add_test(scenario_demo_scripts_test LABEL demo ${CMAKE_CURRENT_LIST_DIR}/scenario/demo_scripts_test.cpp)
target_compile_definitions(scenario_demo_scripts_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(scenario_demo_scripts_test demo_content)
