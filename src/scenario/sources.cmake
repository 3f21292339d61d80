list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scenario_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario_manager.cpp
)
