#pragma once
// Platform-internal: the current 3D state (camera, projection, lights, fog, depth
// switches) as the renderers receive it, and the renderer of the running backend.
#include "platform/renderer3d.h"

namespace vq::platform {

// The state that 3D draws are made with; its version changes with every setter.
const Scene3DState& Current3DState();
// The running backend's renderer, or nullptr (logged once) when it has none.
CRenderer3D* ActiveRenderer3D();
// Back to the start-up defaults (camera, lights, fog, depth switches); deletes every point light.
void Reset3DState();
// Height of the screen mode the picture is shown on (480 windowed, 600 full screen).
// The picture is always rendered at 800 x 480, so the projection's aspect is
// 800 / (mode height x pixel aspect): 0.8 on the 600-line mode gives an undistorted picture.
void SetScreenModeHeight3D(int height);

// The picture size that 3D drawing projects to.
constexpr int kScreenWidth3D = 800;
constexpr int kScreenHeight3D = 480;

}  // namespace vq::platform
