# Installing the game on Linux (cmake --install, and a .deb with CPack):
#   lib/quellvarinostrade/   the game, its data.dat, vqarc, vqlint and the marker "installed-game.txt"
#   games/                   links to the game, and to the tools under prefixed names that cannot
#                            clash with other programs (the game finds data.dat beside the file
#                            the link points to)
#   share/man/               manual pages of the game and the tools
#   share/applications/      quellvarinostrade.desktop
#   share/icons/hicolor/     the menu icon at 16 to 256 pixels and as SVG
#   share/doc/quellvarinostrade/  copyright and changelog
# The marker makes the game keep config.ini, the save file and screenshots in the user's data
# folder ($XDG_DATA_HOME/quellvarinostrade, else ~/.local/share/quellvarinostrade).
set(VQ_INSTALL_GAME_DIR lib/quellvarinostrade)
set(VQ_INSTALL_STAGING ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS quellvarinostrade vqarc RUNTIME DESTINATION ${VQ_INSTALL_GAME_DIR})
if(TARGET vqlint)
  install(TARGETS vqlint RUNTIME DESTINATION ${VQ_INSTALL_GAME_DIR})
endif()
install(FILES ${CMAKE_BINARY_DIR}/game/data.dat DESTINATION ${VQ_INSTALL_GAME_DIR})

file(WRITE ${VQ_INSTALL_STAGING}/installed-game.txt
     "This game is installed: config.ini, the save file and screenshots are kept in\n"
     "$XDG_DATA_HOME/quellvarinostrade (else ~/.local/share/quellvarinostrade).\n")
install(FILES ${VQ_INSTALL_STAGING}/installed-game.txt DESTINATION ${VQ_INSTALL_GAME_DIR})

# Relative links, so the installed tree can be moved (and a DESTDIR staging works). The tools'
# links carry the game's name: /usr/bin/vqarc could belong to anything.
set(VQ_LINKED_PROGRAMS quellvarinostrade vqarc)
if(TARGET vqlint)
  list(APPEND VQ_LINKED_PROGRAMS vqlint)
endif()
# The links are in games/, where Debian puts a game's programs (it is on the usual PATH).
file(MAKE_DIRECTORY ${VQ_INSTALL_STAGING}/games)
foreach(program ${VQ_LINKED_PROGRAMS})
  set(link ${program})
  if(NOT program STREQUAL "quellvarinostrade")
    set(link quellvarinostrade-${program})
  endif()
  file(CREATE_LINK ../${VQ_INSTALL_GAME_DIR}/${program} ${VQ_INSTALL_STAGING}/games/${link} SYMBOLIC)
  install(FILES ${VQ_INSTALL_STAGING}/games/${link} DESTINATION games)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/cmake/quellvarinostrade.desktop DESTINATION share/applications)

# The menu icon, drawn at each size desktops look for and as SVG.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VQ_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VQ_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VQ_ICON_FILES ${VQ_ICON_DIR}/scalable.svg)
foreach(size ${VQ_ICON_SIZES})
  list(APPEND VQ_ICON_FILES ${VQ_ICON_DIR}/${size}x${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${VQ_ICON_FILES}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/package/make-icons.py ${VQ_ICON_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/package/make-icons.py
  COMMENT "Drawing the menu icon"
  VERBATIM)
add_custom_target(package_icons ALL DEPENDS ${VQ_ICON_FILES})
foreach(size ${VQ_ICON_SIZES})
  install(FILES ${VQ_ICON_DIR}/${size}x${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME quellvarinostrade.png)
endforeach()
install(FILES ${VQ_ICON_DIR}/scalable.svg DESTINATION share/icons/hicolor/scalable/apps RENAME quellvarinostrade.svg)

# What a distribution expects beside every package: who holds the rights, and what changed.
set(VQ_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/package-doc/changelog.gz)
add_custom_command(
  OUTPUT ${VQ_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package-doc
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/cmake/package/changelog ${VQ_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/package/changelog
  VERBATIM)
set(VQ_MANUAL_PAGES quellvarinostrade.6 quellvarinostrade-vqarc.1 quellvarinostrade-vqlint.1)
set(VQ_PACKAGE_DOCS ${VQ_CHANGELOG_GZ})
foreach(page ${VQ_MANUAL_PAGES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/package-doc/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package-doc
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/cmake/package/${page}
            ${CMAKE_BINARY_DIR}/package-doc/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/package/${page}
    VERBATIM)
  list(APPEND VQ_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-doc/${page}.gz)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/package-doc/${page}.gz DESTINATION share/man/man${section})
endforeach()
add_custom_target(package_doc ALL DEPENDS ${VQ_PACKAGE_DOCS})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/copyright ${VQ_CHANGELOG_GZ} DESTINATION share/doc/quellvarinostrade)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellvarinostrade)
set(CPACK_PACKAGE_VERSION 1.0.1)
set(CPACK_PACKAGE_VENDOR "Quellvarinostrade developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2.5D side-scrolling action game with its demo content")
set(CPACK_PACKAGE_DESCRIPTION "VellmoraII Quellvarinostrade is a 2.5D side-scrolling action
game in which a heroine fights her way through nine stages and their bosses.
This package holds the engine, its complete demo game, the content checker
and the archive tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The maintainer: set VQ_PACKAGE_MAINTAINER, else the author of the checked-out commit.
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%an\ <%ae>
                OUTPUT_VARIABLE VQ_COMMIT_AUTHOR OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VQ_COMMIT_AUTHOR)
  set(VQ_COMMIT_AUTHOR "Quellvarinostrade developers <maintainers@users.noreply.c-seed-e870ce96.example>")
endif()
set(VQ_PACKAGE_MAINTAINER "${VQ_COMMIT_AUTHOR}" CACHE STRING "Maintainer field of the .deb package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VQ_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)  # the installed programs carry no debugging symbols
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # library packages found by dpkg-shlibdeps
# Text is drawn with the VL Gothic font, which also has the Japanese glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-vlgothic")
# FFmpeg's libraries are opened at run time for the opening movie (the game runs without
# them), so dpkg-shlibdeps does not see them: they are recommended by their Debian names,
# lib<name><major version>, of the versions built against.
set(VQ_FFMPEG_PACKAGES "")
foreach(library libavformat libavcodec libswscale libswresample libavutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_${library}_VERSION}")
  if(major)
    list(APPEND VQ_FFMPEG_PACKAGES "${library}${major}")
  endif()
endforeach()
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${VQ_FFMPEG_PACKAGES}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
