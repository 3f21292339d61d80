#pragma once
// OpenGL ES 3.0 as WebGL 2 offers it, plus the desktop OpenGL 3.3 calls the SDL backend
// uses that it lacks, each done with what WebGL 2 has. Included through
// platform/sdl/gl_api.h in the browser build only.
#include <GLES3/gl3.h>

// GLSL ES 3.00 for the shaders written in GLSL 3.30: the same language for what they use,
// with the precisions ES asks for. Both stages declare them alike, so a uniform read in both
// has one precision (which linking requires).
#define VQ_GLSL_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\n"

// Desktop names of what ES spells differently.
#define glClearDepth glClearDepthf
#define glDepthRange glDepthRangef
// WebGL 2 counts whether any sample passed, not how many: the count reads 0 or 1.
#define GL_SAMPLES_PASSED GL_ANY_SAMPLES_PASSED

namespace vq::platform::web {

// glDrawElementsBaseVertex: the enabled arrays of the bound vertex array are pointed
// `baseVertex` vertices further for the draw, and back afterwards.
void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex);
// glMapBufferRange for writing: the bytes go to memory of ours, and glUnmapBuffer hands
// them to the buffer with glBufferSubData. One mapping at a time, as the backend maps.
void* MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access);
GLboolean UnmapBuffer(GLenum target);
// WebGL 2 waits on a fence for no time at all (its longest wait is 0): the browser's
// compositor paces the frames instead.
GLenum ClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout);
// 64-bit query results do not exist in ES 3.0: the 32-bit one, widened.
void GetQueryObjectui64v(GLuint query, GLenum name, GLuint64* value);

}  // namespace vq::platform::web

#define glDrawElementsBaseVertex vq::platform::web::DrawElementsBaseVertex
#define glMapBufferRange vq::platform::web::MapBufferRange
#define glUnmapBuffer vq::platform::web::UnmapBuffer
#define glClientWaitSync vq::platform::web::ClientWaitSync
#define glGetQueryObjectui64v vq::platform::web::GetQueryObjectui64v
