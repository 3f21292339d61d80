#pragma once
// Drawing that a later opaque quad covers is never done. A frame's draws (2D quads, the
// backdrop, clip changes, meshes and billboards) wait in order from the clear until
// something needs the picture or changes what they use: a flip, a capture, a texture's or
// a mesh's change or deletion, a full-screen toggle. A quad that is opaque (no blending
// or alpha blending at full strength, of a box or of a picture whose texels all have
// alpha 255), unclipped and covering the whole shown picture forgets everything waiting
// before it: a full-screen scenario picture or a black fade box then costs no drawing of
// the stage under it. What reaches the wrapped backend is the same sequence of calls
// minus what the quad hides, so the picture is the same.
#include <memory>

#include "platform/backend.h"

namespace vq::platform {

// `inner` behind the covered-draw filter (the SDL backend; the headless one records
// every draw as it comes).
std::unique_ptr<CBackend> HideCoveredDraws(std::unique_ptr<CBackend> inner);

// Draws what waits in the running filter, in order (none runs: nothing). Benchmark and
// test hooks that reach the wrapped backend directly call it first.
void ReleaseHeldDraws();

// Whether the quad contains the rectangle [x1, x2) x [y1, y2) (any winding; corners on
// the quad's edges count as inside).
bool QuadContainsRect(const Quad2D& quad, float x1, float y1, float x2, float y2);

}  // namespace vq::platform
