/*
 * Builds a linked GL program from vertex and fragment source text. Each source's leading GLSL 3.30
 * core line is swapped for the build's header before compiling. LinkGlProgram returns the program
 * name, or 0 after logging the compile or link message, and deletes the shader objects on every
 * path, so the caller owns only the returned program.
 */
#include "platform/sdl/gl_program.h"

#include "platform/sdl/gl_api.h"

#include <cstring>
#include <string>

#include "platform/log.h"

namespace vq::platform {
namespace {

// Shaders are written in GLSL 3.30 and start with its version line; the build's own
// dialect (VQ_GLSL_HEADER: the same line, or GLSL ES 3.00 with precisions) takes its place.
std::string ForThisGl(const char* source) {
  constexpr const char* kWritten = "#version 330 core\n";
  const std::size_t length = std::strlen(kWritten);
  // A source without this exact first line is compiled unchanged.
  if (std::strncmp(source, kWritten, length) != 0) return source;
  return std::string(VQ_GLSL_HEADER) + (source + length);
}

GLuint Compile(const char* what, GLenum type, const char* written) {
  const std::string text = ForThisGl(written);
  const char* source = text.c_str();
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char message[2048] = {};
    // The buffer is zeroed, so an empty info log still logs as an empty string; longer logs are
    // cut to fit.
    glGetShaderInfoLog(shader, sizeof message, nullptr, message);
    LogError("%s does not compile: %s", what, message);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned LinkGlProgram(const char* what, const char* vertexSource, const char* fragmentSource) {
  const GLuint vertex = Compile(what, GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = Compile(what, GL_FRAGMENT_SHADER, fragmentSource);
  // Both stages are compiled even when the first fails, so both messages reach the log.
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only flagged here and are freed when the program is deleted.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char message[2048] = {};
    glGetProgramInfoLog(program, sizeof message, nullptr, message);
    LogError("%s does not link: %s", what, message);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace vq::platform
