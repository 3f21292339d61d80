# The browser build's platform code (linked into vq_platform_sdl when building with Emscripten).
list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gl_web.cpp
  ${CMAKE_CURRENT_LIST_DIR}/browser.cpp
)
