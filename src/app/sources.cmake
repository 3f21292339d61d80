list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/autopilot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
)
