#pragma once
// The OpenGL API the SDL backend draws with, chosen at build time: desktop OpenGL 3.3 core
// through libepoxy, or OpenGL ES 3.0 (WebGL 2) in the browser build, where the few desktop
// calls it lacks are supplied by platform/web/gl_web.h. Only src/platform/sdl/ includes this.
#if defined(__EMSCRIPTEN__)
#include "platform/web/gl_web.h"
#else
#include <epoxy/gl.h>
// The first line of every shader the backend compiles (see LinkGlProgram).
#define VQ_GLSL_HEADER "#version 330 core\n"
#endif
