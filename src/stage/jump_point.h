#pragma once
// Map jumps: rectangles of a map that send the player to another map, and the arrival
// data the next map places the player and the camera with. A scenario's forced jump
// builds the same record without a zone.
#include <string>

namespace vq {

struct jumpRecord {
  std::string targetMap;
  float arrivalX = 0.0f, arrivalY = 0.0f, arrivalZ = 0.0f;
  float zoneMinX = 0.0f, zoneMinY = 0.0f, zoneMaxX = 0.0f, zoneMaxY = 0.0f;  // inclusive
  float cameraX = 0.0f, cameraY = 0.0f, cameraZ = 0.0f;                      // arrival camera point
  int arrivalFacing = -1;  // -1 keeps the facing, 0 faces right, 1 faces left
};

}  // namespace vq
