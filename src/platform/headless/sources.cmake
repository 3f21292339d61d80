list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/headless_backend.cpp
)
