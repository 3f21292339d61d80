#pragma once
// Map jumps: rectangles of a map that send the player to another map, and the arrival
// data the next map places the player and the camera with. A scenario's forced jump
// builds the same record without a zone.
#include <string>
#include <vector>

namespace vq {

class CDefineFile;

// Most jump zones one map may hold; `jump_map_point_total` beyond it is cut with a warning.
inline constexpr int kMaxJumpPoints = 256;

struct jumpRecord {
  std::string targetMap;
  float arrivalX = 0.0f, arrivalY = 0.0f, arrivalZ = 0.0f;
  float zoneMinX = 0.0f, zoneMinY = 0.0f, zoneMaxX = 0.0f, zoneMaxY = 0.0f;  // inclusive
  float cameraX = 0.0f, cameraY = 0.0f, cameraZ = 0.0f;                      // arrival camera point
  int arrivalFacing = -1;  // -1 keeps the facing, 0 faces right, 1 faces left
};

// Converts a facing field of a map file (0 keep, 1 right, 2 left) into a facing
// (-1, 0, 1). Other values are refused: false, and the facing is kept (-1).
bool FacingFromField(int field, int* facing);

class CJumpPoint {
 public:
  // Section "arrangement": `jump_map_point_total` and `jump_map_point_` + index, 14
  // fields each (target, arrival x, y, z, zone min x, y, z, zone max x, y, z, camera
  // x, y, z, facing); the zone's z fields are not read. An entry that is missing or
  // whose target is not a valid map name is skipped with a warning: it would otherwise
  // be a zone at the origin that sends the player to an empty map.
  explicit CJumpPoint(const CDefineFile& file);
  CJumpPoint() = default;

  // The first record, in file order, whose closed zone holds (x, y); null when none.
  const jumpRecord* FindJump(float x, float y) const;

  const std::vector<jumpRecord>& Records() const { return records_; }

 private:
  std::vector<jumpRecord> records_;
};

}  // namespace vq
