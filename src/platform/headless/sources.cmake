list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/headless_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless_renderer3d.cpp
)
