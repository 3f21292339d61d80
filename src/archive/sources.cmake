list(APPEND VQ_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/archive_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rc4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_compress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_writer.cpp
)
