list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sdl_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_pad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_batch2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/present_rect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_renderer3d.cpp
)
