#pragma once
// Collision probes against a model's collision data (all frames), shared by objects
// and the player:
//  - FloorProbe: the segment (x, y + 10, z) to (x, y + dy - 3, z); the hit y is the
//    crossing point nearest to the start.
//  - CeilingProbe: (x, y + 0.1, z) to (x, y + length, z).
//  - SideProbe: (x, y1, z) to (x + reach, y2, z) and, when y1 differs from y2, also
//    (x, y2, z) to (x + reach, y1, z).
#include "object/object_world.h"

namespace vq {

floorHit FloorProbe(int model, float x, float y, float z, float dy);
bool CeilingProbe(int model, float x, float y, float z, float length);
bool SideProbe(int model, float x, float y1, float y2, float z, float reach);

}  // namespace vq
