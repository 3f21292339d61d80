list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/object_preset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_motion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_hits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hit_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probes.cpp
)
