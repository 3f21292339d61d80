list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hud.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_attack.cpp
)
