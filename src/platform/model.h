#pragma once
// 3D models: loading, frames, drawing, animation, materials and segment collision.
//
// Models are int handles, -1 for none. Files are glTF 2.0 (.gltf, .glb) and DirectX
// (.x) and are read, with their textures, through the content file layer, so models
// inside archives work. Geometry is brought into the engine's world coordinates at
// load (x right, y up, z into the screen). A duplicate shares the loaded geometry and
// textures with its source; its position, scale, materials, culling, animation and
// collision state are its own. Operations on a bad handle return -1 (or 0 / an empty
// result) and do nothing.
#include "platform/graphics3d.h"

namespace vq {

int MV1LoadModel(const char* path);
int MV1DuplicateModel(int srcHandle);
int MV1DeleteModel(int handle);
int MV1InitModel();  // deletes every model
bool MV1IsValidModel(int handle);

// Frames are the model's named nodes, in file order (depth first). Positions are the
// frame origins in world coordinates with the model's current position, scale and animation.
int MV1GetFrameNum(int handle);
// The frame's name; "" for a bad handle or index. The pointer lives as long as the model data.
const char* MV1GetFrameName(int handle, int frameIndex);
int MV1SearchFrame(int handle, const char* name);  // index, or -1
VECTOR MV1GetFramePosition(int handle, int frameIndex);
int MV1GetFrameMeshNum(int handle, int frameIndex);
// Corners of the box around every triangle of the model in world coordinates (current
// position, scale and pose); false, leaving both untouched, when it has no triangles.
bool MV1GetModelBounds(int handle, VECTOR* min, VECTOR* max);

// Drawing with the current camera, lights and fog. MV1DrawFrame draws the meshes of
// one frame (not of its children); MV1DrawModel draws every frame.
int MV1DrawFrame(int handle, int frameIndex);
int MV1DrawModel(int handle);

// Placement: the model matrix is scale, then translation. A negative x scale mirrors
// the model (its culling is not swapped by itself: set the culling mode for that).
int MV1SetPosition(int handle, VECTOR position);
VECTOR MV1GetPosition(int handle);
int MV1SetScale(int handle, VECTOR scale);
VECTOR MV1GetScale(int handle);

// Animation. MV1AttachAnim attaches animation animIndex of srcHandle (-1: the model's
// own) and returns an attach index >= 0, or -1. nameCheck matches the animated nodes by
// name (always done). Times are in the animation's own key units, clamped to 0..total
// time: the file's ticks for DirectX files, milliseconds for glTF (whose keys are seconds).
int MV1GetAnimNum(int handle);
int MV1AttachAnim(int handle, int animIndex, int srcHandle = -1, bool nameCheck = true);
int MV1DetachAnim(int handle, int attachIndex);
int MV1SetAttachAnimTime(int handle, int attachIndex, float time);
float MV1GetAttachAnimTime(int handle, int attachIndex);
float MV1GetAttachAnimTotalTime(int handle, int attachIndex);

// Materials: blend mode (the DX_BLENDMODE_* values of graphics.h) and blend value
// (0..255, clamped). The default is alpha blending with 255.
int MV1GetMaterialNum(int handle);
int MV1SetMaterialDrawBlendMode(int handle, int materialIndex, int blendMode);
int MV1SetMaterialDrawBlendParam(int handle, int materialIndex, int blendParam);
int MV1GetMaterialDrawBlendMode(int handle, int materialIndex);
int MV1GetMaterialDrawBlendParam(int handle, int materialIndex);

// Meshes and back-face culling.
enum : int {
  DX_CULLING_NONE = 0,   // both sides drawn
  DX_CULLING_LEFT = 1,   // the back faces of the model as loaded are not drawn
  DX_CULLING_RIGHT = 2,  // the front faces are not drawn: the setting for a mirrored model
};
int MV1GetMeshNum(int handle);
int MV1GetMeshBackCulling(int handle, int meshIndex);  // DX_CULLING_*, -1 bad handle
int MV1SetMeshBackCulling(int handle, int meshIndex, int cullingMode);

// Textures of the model, in the order of the file's materials.
enum : int {
  DX_TEXADDRESS_WRAP = 1,  // repeat: what scrolling textures need
  DX_TEXADDRESS_MIRROR = 2,
  DX_TEXADDRESS_CLAMP = 3,
};
int MV1GetTextureNum(int handle);
// Texture coordinate addressing of one texture (wrap by default).
int MV1SetTextureAddressMode(int handle, int texIndex, int modeU, int modeV);
// Texture coordinate transform of every mesh that uses texture texIndex:
// uv' = rotate(uv * scale - centre, rotation) + centre + translation.
int MV1SetTextureAddressTransform(int handle, int texIndex, float transU, float transV, float scaleU, float scaleV,
                                  float rotCenterU, float rotCenterV, float rotation);
int MV1ResetTextureAddressTransform(int handle, int texIndex);

// Colour scales multiply the materials' colours: diffuse (with alpha) while drawing,
// specular kept for completeness (the renderer draws no specular highlight).
int MV1SetDifColorScale(int handle, COLOR_F scale);
COLOR_F MV1GetDifColorScale(int handle);
int MV1SetSpcColorScale(int handle, COLOR_F scale);
COLOR_F MV1GetSpcColorScale(int handle);

// Collision. MV1SetupCollInfo builds a grid of xDiv x yDiv x zDiv cells over the
// triangles of one frame (frameIndex -1: over every frame) as the model stands now;
// MV1RefreshCollInfo takes the model's current position, scale and animation.
// Queries see the model as it stood at the last set-up or refresh.
int MV1SetupCollInfo(int handle, int frameIndex = -1, int xDivNum = 32, int yDivNum = 8, int zDivNum = 32);
int MV1RefreshCollInfo(int handle, int frameIndex = -1);
int MV1TerminateCollInfo(int handle, int frameIndex = -1);
// Cells per axis of the grid MV1SetupCollInfo built for that frame (for benchmarks and
// diagnostics); -1 when the frame has none.
int MV1GetCollInfoDivisions(int handle, int frameIndex, int* xDiv, int* yDiv, int* zDiv);

struct MV1_COLL_RESULT_POLY {
  int HitFlag = 0;        // 1 when the segment touches a triangle
  VECTOR HitPosition;     // the touching point nearest to the segment's start
  int FrameIndex = -1;    // frame of the triangle hit
  int PolygonIndex = -1;  // triangle index within that frame's collision data
  VECTOR Normal;          // unit normal of the triangle hit (as wound in the model)
};
// Tests the segment start..end against the collision data of frameIndex (-1: of
// every frame that has set-up data). Both faces of a triangle count; a segment
// through an edge or a vertex shared by several triangles always hits.
MV1_COLL_RESULT_POLY MV1CollCheck_Line(int handle, int frameIndex, VECTOR start, VECTOR end);

}  // namespace vq
