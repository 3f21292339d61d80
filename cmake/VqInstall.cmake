# Installing the game on Linux (cmake --install, and a .deb with CPack):
#   lib/quellvarinostrade/   the game, its data.dat, vqarc, vqlint and the marker "installed-game.txt"
#   bin/                     links to the game and the tools (the game finds data.dat beside the
#                            file the link points to)
#   share/applications/      quellvarinostrade.desktop
#   share/icons/hicolor/32x32/apps/quellvarinostrade.png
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

# Relative links, so the installed tree can be moved (and a DESTDIR staging works).
set(VQ_LINKED_PROGRAMS quellvarinostrade vqarc)
if(TARGET vqlint)
  list(APPEND VQ_LINKED_PROGRAMS vqlint)
endif()
foreach(program ${VQ_LINKED_PROGRAMS})
  file(MAKE_DIRECTORY ${VQ_INSTALL_STAGING}/bin)
  file(CREATE_LINK ../${VQ_INSTALL_GAME_DIR}/${program} ${VQ_INSTALL_STAGING}/bin/${program} SYMBOLIC)
  install(FILES ${VQ_INSTALL_STAGING}/bin/${program} DESTINATION bin)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/cmake/quellvarinostrade.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/game/data/system/icon.png DESTINATION share/icons/hicolor/32x32/apps
        RENAME quellvarinostrade.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quellvarinostrade)
set(CPACK_PACKAGE_VERSION 1.0.1)
set(CPACK_PACKAGE_VENDOR "Quellvarinostrade developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2.5D side-scrolling action game with its demo content")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quellvarinostrade developers <nobody@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # library packages found by dpkg-shlibdeps
# Text is drawn with the VL Gothic font, which also has the Japanese glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-vlgothic")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
