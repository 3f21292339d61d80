// Drawing of one object: 2D objects as billboards, 3D objects frame by frame.
#include "object/object_manager.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/model.h"

namespace vq {
namespace {

// Blend mode goes on every material, the blend parameter only when setValue, so the flash passes
// leave each material's parameter as it was.
void SetAllMaterials(int model, int mode, int value, bool setValue) {
  const int n = MV1GetMaterialNum(model);
  for (int i = 0; i < n; ++i) {
    MV1SetMaterialDrawBlendMode(model, i, mode);
    if (setValue) MV1SetMaterialDrawBlendParam(model, i, value);
  }
}

void DrawFrames(const CObject& o) {
  for (const frameOrder& f : o.preset->frameDrawOrder) MV1DrawFrame(o.model, f.frame);
}

void Draw3D(CObject& o) {
  const objectPreset& p = *o.preset;
  const objectMotion& m = o.Motion();
  SetLightEnable(false);
  // A negative x scale mirrors the model; the culled side is swapped with it.
  const int culling = o.facing == 0 ? DX_CULLING_LEFT : DX_CULLING_RIGHT;
  // Only meshes that cull at all get the side for this facing; double-sided meshes stay
  // double-sided.
  const int meshes = MV1GetMeshNum(o.model);
  for (int i = 0; i < meshes; ++i) {
    if (MV1GetMeshBackCulling(o.model, i) != DX_CULLING_NONE) MV1SetMeshBackCulling(o.model, i, culling);
  }
  const float s = p.modelScale;
  MV1SetScale(o.model, VGet(o.facing == 0 ? s : -s, s, s));
  if (m.effectEnabled) SetAllMaterials(o.model, m.blendMode, o.effectValue, true);
  // A damage flash draws each frame twice, alpha then additive, and counts down once per draw, so
  // the 5 that ApplyDamage sets lasts five draws.
  if (o.damageFlash > 0) {
    --o.damageFlash;
    for (const frameOrder& f : p.frameDrawOrder) {
      SetAllMaterials(o.model, DX_BLENDMODE_ALPHA, 0, false);
      MV1DrawFrame(o.model, f.frame);
      SetAllMaterials(o.model, DX_BLENDMODE_ADD, 0, false);
      MV1DrawFrame(o.model, f.frame);
    }
  } else {
    DrawFrames(o);
  }
  SetLightEnable(true);
  // Leaves every material in alpha mode with parameter 255, whatever the effect or the flash set
  // during this draw.
  SetAllMaterials(o.model, DX_BLENDMODE_ALPHA, 255, true);
}

// The picture of the current animation cell. Once a motion's animation has run out
// without looping or changing the motion, its last cell stays on screen.
int CellHandle(const CObject& o) {
  const objectMotion& m = o.Motion();
  int index = o.cellIndex;
  // Clamps into the motion's cells: past the end shows the last cell, below zero the first.
  if (index >= m.animeTotal) index = m.animeTotal - 1;
  if (index < 0) index = 0;
  const int cell = m.anime[index];
  // A cell number outside 0..kMaxCells-1 yields handle -1.
  if (cell < 0 || cell >= kMaxCells) return -1;
  return o.preset->cells[cell];
}

void Draw2D(CObject& o) {
  const objectPreset& p = *o.preset;
  const objectMotion& m = o.Motion();
  if (m.effectEnabled) {
    SetWriteZBuffer3D(false);
    SetDrawBlendMode(m.blendMode, o.effectValue);
  }
  const int handle = CellHandle(o);
  const VECTOR pos = VGet(o.x, o.y, o.z);
  auto draw = [&]() {
    if (!m.scaleEnabled) {
      // Unscaled motions use a plain billboard; fulcrum 1 moves the vertical centre ratio from 0.5
      // to 0, and the last argument mirrors it for facing 1.
      DrawBillboard3D(pos, 0.5f, 0.5f - 0.5f * p.fulcrum, p.cellWidth, PictureAngle(o), handle, true, o.facing == 1);
      return;
    }
    // Fulcrum 1 spans the quad from the position up to cellHeight; otherwise it is centred,
    // halfHeight up and down.
    const float top = p.fulcrum == 1 ? p.cellHeight : p.halfHeight;
    const float bottom = p.fulcrum == 1 ? 0.0f : -p.halfHeight;
    const float mirror = o.facing == 1 ? -1.0f : 1.0f;
    // Corners run top-left, top-right, bottom-right, bottom-left; facing left swaps the x signs.
    const float cx[4] = {-p.halfWidth * mirror, p.halfWidth * mirror, p.halfWidth * mirror, -p.halfWidth * mirror};
    const float cy[4] = {top, top, bottom, bottom};
    float tx[4], ty[4];
    const pictureTransform& t = o.transform;
    for (int i = 0; i < 4; ++i) {
      tx[i] = t.xx * cx[i] + t.yx * cy[i];
      ty[i] = t.xy * cx[i] + t.yy * cy[i];
    }
    DrawModiBillboard3D(pos, tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], tx[3], ty[3], handle, true);
  };
  draw();
  if (o.damageFlash > 0) {
    --o.damageFlash;
    SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
    draw();
  }
  // Resets blending and z writing even when no effect changed them.
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  SetWriteZBuffer3D(true);
}

}  // namespace

void DrawObject(CObject& o) {
  if (o.preset->is3D) {
    // A 3D object without a model (-1) draws nothing.
    if (o.model != -1) Draw3D(o);
    return;
  }
  Draw2D(o);
}

}  // namespace vq
