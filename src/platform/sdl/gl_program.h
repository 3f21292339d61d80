#pragma once
// Building the OpenGL programs of the SDL backend.

namespace vq::platform {

// Compiles and links a vertex and a fragment shader. Returns the program name, or 0
// with the compiler's message on the log (prefixed with `what`, e.g. "2D shader").
unsigned LinkGlProgram(const char* what, const char* vertexSource, const char* fragmentSource);

}  // namespace vq::platform
