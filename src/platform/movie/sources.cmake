list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_player.cpp
)
