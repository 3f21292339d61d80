list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/content_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pause_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_tally.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_names.cpp
)
