#pragma once
// 3D drawing state and billboards.
//
// World coordinates: x to the right, y upwards, z into the screen (a left-handed
// world); one unit is one pixel of the 2D art. The camera is placed with a position
// and a target, y up; the projection is a perspective one with a vertical field of
// view (radians), near and far distances, a screen centre (pixels of the 800 x 480
// picture) and a pixel aspect (1 windowed, 0.8 on the 800 x 600 full-screen mode).
//
// Functions return 0 on success and -1 on failure, like the 2D operations.
#include <cstdint>

namespace vq {

struct VECTOR {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline VECTOR VGet(float x, float y, float z) { return VECTOR{x, y, z}; }
inline VECTOR VAdd(VECTOR a, VECTOR b) { return VECTOR{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR VSub(VECTOR a, VECTOR b) { return VECTOR{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR VScale(VECTOR a, float s) { return VECTOR{a.x * s, a.y * s, a.z * s}; }

// A colour with components 0.0..1.0.
struct COLOR_F {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
inline COLOR_F GetColorF(float r, float g, float b, float a) { return COLOR_F{r, g, b, a}; }

// Camera.
int SetCameraPositionAndTarget_UpVecY(VECTOR position, VECTOR target);
int SetCameraNearFar(float nearDistance, float farDistance);
// Vertical field of view in radians.
int SetupCamera_Perspective(float fov);
// Where the camera's axis meets the screen, in pixels (default 400, 240).
int SetCameraScreenCenter(float x, float y);
// Height of a pixel relative to its width on the display (default 1.0).
int SetCameraDotAspect(float aspect);
VECTOR GetCameraPosition();
VECTOR GetCameraTarget();
// Projects a world point to screen pixels (z: 0..1 depth, outside when < 0 or > 1).
VECTOR ConvWorldPosToScreenPos(VECTOR world);

// Depth buffer use (test) and write for 3D drawing; both on by default.
int SetUseZBuffer3D(bool use);
int SetWriteZBuffer3D(bool write);

// Lighting switch for models (billboards are never lit). On by default.
int SetLightEnable(bool enable);
// The default directional light: direction it shines in, diffuse colour.
int SetLightDirection(VECTOR direction);
int SetLightDifColor(COLOR_F colour);
// Point lights: handles >= 0, -1 on failure. Attenuation at distance d is
// 1 / (atten0 + atten1 * d + atten2 * d * d); beyond range a light gives nothing.
// A new light is on, with a white diffuse colour.
int CreatePointLightHandle(VECTOR position, float range, float atten0, float atten1, float atten2);
int SetLightDifColorHandle(int handle, COLOR_F colour);
int SetLightEnableHandle(int handle, bool enable);
int GetLightEnableHandle(int handle);  // 1 on, 0 off, -1 bad handle
int SetLightPositionHandle(int handle, VECTOR position);
int DeleteLightHandle(int handle);
int DeleteLightHandleAll();
// Number of point lights that shaders evaluate at once; further lights that are on are ignored.
constexpr int kMaxActivePointLights = 8;

// Linear distance fog (distance from the camera along its view axis).
int SetFogEnable(bool enable);
int SetFogColor(int r, int g, int b);  // 0..255
int SetFogStartEnd(float start, float end);

// A picture facing the camera, standing at `position`. (cx, cy) is the anchor in the
// picture: cx 0 = left edge .. 1 = right edge, cy 0 = bottom edge .. 1 = top edge; the
// anchor point is placed at `position`, so cy 0 puts the picture's bottom edge there.
// size is the width in world units; the height follows the picture's aspect. angle
// (radians) turns the picture about the anchor, clockwise on screen like DrawRotaGraphF.
// turn mirrors the picture left to right. Uses the 2D blend mode and draw bright.
int DrawBillboard3D(VECTOR position, float cx, float cy, float size, float angle, int handle, bool transparent,
                    bool turn = false);
// A picture through four corner points, given in the billboard plane relative to
// `position` (x right, y up, world units): top left, top right, bottom right, bottom left.
int DrawModiBillboard3D(VECTOR position, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        int handle, bool transparent);

}  // namespace vq
