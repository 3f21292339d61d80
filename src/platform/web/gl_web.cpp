/*
 * Supplies, from WebGL 2 calls alone, the desktop GL entry points the shared backend uses. A
 * base-vertex draw records each enabled attribute array, moves every pointer baseVertex vertices
 * on, draws, then restores the pointers and the array-buffer binding. A write mapping hands out a
 * staging vector kept in the file-level `current` record, and the matching unmap uploads it with
 * glBufferSubData, so calls must go map then unmap on one target. Fence waits always pass a
 * timeout of 0, and 64-bit query reads widen the 32-bit result.
 */
#include "platform/web/gl_web.h"

#include <cstdint>
#include <vector>

#include "platform/log.h"

// This file defines the replacements: the names below are the real WebGL 2 calls here.
#undef glDrawElementsBaseVertex
#undef glMapBufferRange
#undef glUnmapBuffer
#undef glClientWaitSync
#undef glGetQueryObjectui64v

namespace vq::platform::web {
namespace {

constexpr GLuint kMaxAttributes = 16;  // the attribute locations looked at (the backend uses 0..3)

// The one open write mapping: the staged bytes plus the target and byte offset UnmapBuffer uploads
// them to. open is true from a successful MapBufferRange until the matching UnmapBuffer.
struct mapping {
  std::vector<std::uint8_t> bytes;
  GLenum target = 0;
  GLintptr offset = 0;
  bool open = false;
};
mapping current;

GLint AttributeInt(GLuint index, GLenum name) {
  GLint value = 0;
  glGetVertexAttribiv(index, name, &value);
  return value;
}

// Used only to work out the stride of a tightly packed array; every type not listed, float, int
// and unsigned int among them, counts as 4.
GLint ComponentBytes(GLenum type) {
  switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
      return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
      return 2;
    default:
      return 4;
  }
}

// One enabled array: where it reads from, so that it can be moved and put back.
struct attributeArray {
  GLuint index = 0;
  GLint buffer = 0, size = 0, stride = 0;
  GLenum type = 0;
  GLboolean normalized = GL_FALSE, integer = GL_FALSE;
  void* pointer = nullptr;
};

// Binds the array's own buffer first, because the pointer call records whichever buffer is bound
// to GL_ARRAY_BUFFER at that moment. Integer arrays go through glVertexAttribIPointer so they stay
// integers in the shader. offset is a byte offset into that buffer.
void PointArray(const attributeArray& array, std::uintptr_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array.buffer));
  const void* at = reinterpret_cast<const void*>(offset);
  if (array.integer) {
    glVertexAttribIPointer(array.index, array.size, array.type, array.stride, at);
  } else {
    glVertexAttribPointer(array.index, array.size, array.type, array.normalized, array.stride, at);
  }
}

}  // namespace

void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex) {
  // A zero base vertex is an ordinary indexed draw, and no attribute state is read or changed.
  if (baseVertex == 0) {
    glDrawElements(mode, count, type, indices);
    return;
  }
  GLint boundBuffer = 0;
  // Saved because PointArray rebinds GL_ARRAY_BUFFER for every array; it is put back at the end.
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundBuffer);
  attributeArray arrays[kMaxAttributes];
  GLuint arrayCount = 0;
  for (GLuint i = 0; i < kMaxAttributes; ++i) {
    if (!AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED)) continue;
    attributeArray& array = arrays[arrayCount++];
    array.index = i;
    array.buffer = AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING);
    array.size = AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_SIZE);
    array.type = static_cast<GLenum>(AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_TYPE));
    array.stride = AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE);
    array.normalized = static_cast<GLboolean>(AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED));
    array.integer = static_cast<GLboolean>(AttributeInt(i, GL_VERTEX_ATTRIB_ARRAY_INTEGER));
    glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &array.pointer);
  }
  for (GLuint a = 0; a < arrayCount; ++a) {
    const attributeArray& array = arrays[a];
    // A stride of 0 means tightly packed, so the step is size times component bytes: 3 floats give
    // 12, and a base vertex of 100 moves the pointer 1200 bytes on.
    const GLint stride = array.stride ? array.stride : array.size * ComponentBytes(array.type);
    PointArray(array, reinterpret_cast<std::uintptr_t>(array.pointer) +
                          static_cast<std::uintptr_t>(baseVertex) * static_cast<std::uintptr_t>(stride));
  }
  // The indices are unchanged; index n now reads vertex n + baseVertex because every array starts
  // that many vertices later.
  glDrawElements(mode, count, type, indices);
  // Restores each recorded offset so later draws read from where they did before.
  for (GLuint a = 0; a < arrayCount; ++a) PointArray(arrays[a], reinterpret_cast<std::uintptr_t>(arrays[a].pointer));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(boundBuffer));
}

void* MapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
  // Refused: a second mapping while one is open, any read access (the staging bytes are never
  // filled from the buffer) and a length of 0 or less.
  if (current.open || (access & GL_MAP_READ_BIT) != 0 || length <= 0) {
    LogError("a buffer mapping the browser build cannot do (access 0x%x, %ld bytes)", access,
             static_cast<long>(length));
    return nullptr;
  }
  // All `length` bytes are uploaded at unmap, so the caller writes the whole range.
  current.bytes.resize(static_cast<std::size_t>(length));
  current.target = target;
  current.offset = offset;
  current.open = true;
  return current.bytes.data();
}

GLboolean UnmapBuffer(GLenum target) {
  // The upload goes to whatever buffer is bound to target now, so that binding must not change
  // between map and unmap. With no open mapping or another target it returns GL_FALSE and keeps
  // the bytes.
  if (!current.open || current.target != target) return GL_FALSE;
  glBufferSubData(target, current.offset, static_cast<GLsizeiptr>(current.bytes.size()), current.bytes.data());
  current.open = false;
  return GL_TRUE;
}

// The timeout is dropped and 0 passed, so the call only reports whether the fence has already
// signalled.
GLenum ClientWaitSync(GLsync sync, GLbitfield flags, GLuint64) { return ::glClientWaitSync(sync, flags, 0); }

void GetQueryObjectui64v(GLuint query, GLenum name, GLuint64* value) {
  GLuint narrow = 0;
  glGetQueryObjectuiv(query, name, &narrow);
  *value = narrow;
}

}  // namespace vq::platform::web
