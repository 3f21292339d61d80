// Stand-in until the OpenGL 3D renderer exists: the SDL backend offers no 3D drawing.
// The 3D renderer's own source replaces this file and defines both functions.
#include "platform/sdl/gl_context.h"

namespace vq::platform {

Renderer3DPtr CreateGlRenderer3D() { return nullptr; }

// Never called with a renderer, since none is ever created here.
void Renderer3DDeleter::operator()(CRenderer3D*) const {}

}  // namespace vq::platform
