# Tests of the scenario area.
vq_add_test(scenario_tests
  ${CMAKE_CURRENT_LIST_DIR}/object/object_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario/scenario_test.cpp
)
