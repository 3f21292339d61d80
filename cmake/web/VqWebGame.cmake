# The browser build of the game: quellvarinostrade.js and .wasm, the page, and a package of
# the files the game reads at start (data.dat, the font, the marker that sends its writable
# files to the user folder), which the page fetches with a progress bar.
set(VQ_WEB_DATA "" CACHE FILEPATH "The data.dat the browser build packs (from a native build)")
if(NOT EXISTS "${VQ_WEB_DATA}")
  message(FATAL_ERROR "VQ_WEB_DATA (${VQ_WEB_DATA}) is not a file: run scripts/build-web.sh")
endif()
set(VQ_WEB_FONT /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf)
if(NOT EXISTS ${VQ_WEB_FONT})
  message(FATAL_ERROR "${VQ_WEB_FONT} is missing: run scripts/install-deps.sh")
endif()
set(VQ_WEB_OUT ${CMAKE_BINARY_DIR}/web)
set(VQ_WEB_PAGE_SOURCE ${PROJECT_SOURCE_DIR}/web)

# An installed game keeps config.ini, the save and screenshots in the user's data folder,
# which the page keeps in IndexedDB.
file(WRITE ${CMAKE_BINARY_DIR}/installed-game.txt "The browser build: user files live in IndexedDB.\n")

# Emscripten leaves C++ exceptions out unless asked (a throw aborts). The one place the game
# catches one is the INI reader of config.ini (Boost throws on a malformed file); catching
# costs a little on every call in the files compiled for it, so only that file is.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/core/config.cpp TARGET_DIRECTORY vq_core
                            PROPERTIES COMPILE_OPTIONS -fexceptions)

set_target_properties(quellvarinostrade PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VQ_WEB_OUT} SUFFIX ".js")
target_link_options(quellvarinostrade PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
  # The scene loop blocks: each frame's wait unwinds to the browser and resumes (browser.h).
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
  -fexceptions -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  # SDL's Web Audio code calls these from JavaScript (resuming sound on the first click, and
  # the audio callback).
  # (listed in a file: a dollar sign does not pass through the build tool and the shell intact)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/sdl-library-functions.json
  "SHELL:--pre-js ${VQ_WEB_PAGE_SOURCE}/quellvarinostrade-pre.js"
  "SHELL:--preload-file ${VQ_WEB_DATA}@/game/data.dat"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/installed-game.txt@/game/installed-game.txt"
  "SHELL:--preload-file ${VQ_WEB_FONT}@${VQ_WEB_FONT}")
set_property(TARGET quellvarinostrade APPEND PROPERTY LINK_DEPENDS ${VQ_WEB_PAGE_SOURCE}/quellvarinostrade-pre.js
                                                                   ${VQ_WEB_DATA})
add_custom_command(
  OUTPUT ${VQ_WEB_OUT}/quellvarinostrade.html
  COMMAND ${CMAKE_COMMAND} -E copy ${VQ_WEB_PAGE_SOURCE}/quellvarinostrade.html ${VQ_WEB_OUT}/quellvarinostrade.html
  DEPENDS ${VQ_WEB_PAGE_SOURCE}/quellvarinostrade.html
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${VQ_WEB_OUT}/quellvarinostrade.html)
