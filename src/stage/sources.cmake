list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/appear_point.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jump_point.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map.cpp
)
