list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/log.cpp ${CMAKE_CURRENT_LIST_DIR}/content_problem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file.cpp ${CMAKE_CURRENT_LIST_DIR}/file_archive_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform.cpp ${CMAKE_CURRENT_LIST_DIR}/covered_draws.cpp
  ${CMAKE_CURRENT_LIST_DIR}/images.cpp ${CMAKE_CURRENT_LIST_DIR}/memory_use.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_resample.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics2d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp ${CMAKE_CURRENT_LIST_DIR}/glyph_atlas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render3d_state.cpp ${CMAKE_CURRENT_LIST_DIR}/billboard_fit.cpp ${CMAKE_CURRENT_LIST_DIR}/light_reach.cpp ${CMAKE_CURRENT_LIST_DIR}/model/model.cpp ${CMAKE_CURRENT_LIST_DIR}/model/model_loader.cpp ${CMAKE_CURRENT_LIST_DIR}/model/model_limits.cpp ${CMAKE_CURRENT_LIST_DIR}/model/collision_grid.cpp
)
