# Tests of the object area.
vq_add_test(object_tests LABEL fast
  ${CMAKE_CURRENT_LIST_DIR}/object/object_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/preset_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/motion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/hits_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/hit_grid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/draw_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/sound_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object/solid_test.cpp
)
# A long run on the assembled demo content.
vq_add_test(object_soak_test LABEL demo ${CMAKE_CURRENT_LIST_DIR}/object/soak_test.cpp)
target_compile_definitions(object_soak_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(object_soak_test demo_content)
