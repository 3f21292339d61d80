/*
 * Builds each probe as one or two line segments tested against every frame of the model's
 * collision data, reporting only whether a segment hits and, for the floor, the hit height.
 */
#include "object/probes.h"

#include "platform/model.h"

namespace vq {

floorHit FloorProbe(int model, float x, float y, float z, float dy) {
  const MV1_COLL_RESULT_POLY r = MV1CollCheck_Line(model, -1, VGet(x, y + 10.0f, z), VGet(x, y + dy - 3.0f, z));
  floorHit out;
  out.hit = r.HitFlag != 0;
  if (out.hit) out.y = r.HitPosition.y;
  return out;
}

bool CeilingProbe(int model, float x, float y, float z, float length) {
  return MV1CollCheck_Line(model, -1, VGet(x, y + 0.1f, z), VGet(x, y + length, z)).HitFlag != 0;
}

bool SideProbe(int model, float x, float y1, float y2, float z, float reach) {
  if (MV1CollCheck_Line(model, -1, VGet(x, y1, z), VGet(x + reach, y2, z)).HitFlag != 0) return true;
  // Level segments would test the same line twice, so the crossed second segment is skipped.
  if (y1 == y2) return false;
  return MV1CollCheck_Line(model, -1, VGet(x, y2, z), VGet(x + reach, y1, z)).HitFlag != 0;
}

}  // namespace vq
