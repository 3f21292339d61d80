# Tests of the stage area.
vq_add_test(scenery_test LABEL fast stage/scenery_test.cpp)
vq_add_test(camera_test LABEL fast stage/camera_test.cpp)
# Maps: loading, zones, slots, the boss gauge, music and collision.
vq_add_test(map_test LABEL demo stage/map_test.cpp object/object_fixture.cpp)
target_include_directories(map_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/object)
target_compile_definitions(map_test PRIVATE VQ_DEMO_GAME_DIR="${CMAKE_BINARY_DIR}/game")
add_dependencies(map_test demo_content)
