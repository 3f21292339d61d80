list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/logo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opening.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_select.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weapon_select.cpp
  ${CMAKE_CURRENT_LIST_DIR}/omake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_over.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_scenario.cpp
)
