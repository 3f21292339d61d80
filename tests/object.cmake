# Tests of the object area.
vq_add_test(object_tests
  ${CMAKE_CURRENT_LIST_DIR}/object/object_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/preset_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/motion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/hits_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/draw_test.cpp
)
