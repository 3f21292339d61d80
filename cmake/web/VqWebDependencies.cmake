# The browser build's libraries: static WebAssembly libraries that scripts/build-web.sh compiled
# from Debian's sources into VQ_WEB_PREFIX, under the target names the native build finds them
# by, plus the header-only libraries (glm, Boost, stb) taken from the host's packages.
set(VQ_WEB_PREFIX "" CACHE PATH "Folder holding the WebAssembly builds of the game's libraries")
if(NOT EXISTS "${VQ_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "VQ_WEB_PREFIX (${VQ_WEB_PREFIX}) holds no libSDL2.a: run scripts/build-web.sh")
endif()

# Host headers through a folder of their own: /usr/include itself would bring the host's C
# library headers in front of Emscripten's.
set(VQ_WEB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${VQ_WEB_HOST_INCLUDE})
foreach(folder glm boost stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps.sh")
  endif()
  if(NOT EXISTS ${VQ_WEB_HOST_INCLUDE}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${VQ_WEB_HOST_INCLUDE}/${folder} SYMBOLIC)
  endif()
endforeach()

# vq_web_library(target include-dirs... LIBS names...)
function(vq_web_library target)
  cmake_parse_arguments(PARSE_ARGV 1 WEB "" "" "INCLUDES;LIBS")
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(name ${WEB_LIBS})
    list(APPEND files ${VQ_WEB_PREFIX}/lib/lib${name}.a)
  endforeach()
  target_include_directories(${target} SYSTEM INTERFACE ${WEB_INCLUDES})
  target_link_libraries(${target} INTERFACE ${files})
endfunction()

vq_web_library(SDL2::SDL2 INCLUDES ${VQ_WEB_PREFIX}/include ${VQ_WEB_PREFIX}/include/SDL2 LIBS SDL2)
vq_web_library(PkgConfig::ASSIMP INCLUDES ${VQ_WEB_PREFIX}/include LIBS assimp z)
vq_web_library(PkgConfig::VORBISFILE INCLUDES ${VQ_WEB_PREFIX}/include LIBS vorbisfile vorbis ogg)
vq_web_library(PkgConfig::FFMPEG INCLUDES ${VQ_WEB_PREFIX}/include LIBS avformat avcodec swscale swresample avutil)
vq_web_library(PkgConfig::FREETYPE INCLUDES ${VQ_WEB_PREFIX}/include/freetype2 LIBS freetype)
vq_web_library(glm::glm INCLUDES ${VQ_WEB_HOST_INCLUDE})
vq_web_library(Boost::boost INCLUDES ${VQ_WEB_HOST_INCLUDE})
# Neither is used in the browser: SDL_image is not needed, and GL comes from Emscripten.
vq_web_library(PkgConfig::SDL2_IMAGE)
vq_web_library(PkgConfig::EPOXY)
# The game starts no threads; the browser build has none (no shared memory needed).
vq_web_library(Threads::Threads)

# The stb image reader and writer, which the native build takes from Debian's libstb.
add_library(vq_web_stb STATIC ${PROJECT_SOURCE_DIR}/src/platform/web/stb_image_code.c)
target_include_directories(vq_web_stb SYSTEM PRIVATE ${VQ_WEB_HOST_INCLUDE})
set(STB_LIBRARY vq_web_stb)
