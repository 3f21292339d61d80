/*
 * Reads a map's jump zones from its "arrangement" section and finds the zone holding a point. Each
 * entry of 14 fields gives the target map, arrival position, a rectangle, a camera point and the
 * arrival facing. Entries that are empty or name an invalid map are reported and skipped, so
 * record indices can differ from entry numbers. FindJump returns the first record whose rectangle
 * holds the point, or nullptr.
 */
#include "stage/jump_point.h"

#include <algorithm>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/log.h"
#include "stage/map.h"

namespace vq {

bool FacingFromField(int field, int* facing) {
  // Field values 0, 1, 2 become -1, 0, 1; any other value stores -1 and returns false.
  if (field >= 0 && field <= 2) {
    *facing = field - 1;
    return true;
  }
  *facing = -1;
  return false;
}

CJumpPoint::CJumpPoint(const CDefineFile& file) {
  int total = file.GetInt("arrangement", "jump_map_point_total");
  // A total of -2 becomes 0; one above kMaxJumpPoints becomes kMaxJumpPoints.
  if (total < 0 || total > kMaxJumpPoints) {
    ReportContentProblem(file.Place("arrangement", "jump_map_point_total"), problemSeverity::Warning,
                         placeJoin::KeyThenText, "%d is outside 0..%d; clamped", total, kMaxJumpPoints);
    total = std::clamp(total, 0, kMaxJumpPoints);
  }
  for (int i = 0; i < total; ++i) {
    const std::string key = "jump_map_point_" + std::to_string(i);
    const std::string_view value = file.GetValue("arrangement", key);
    if (value.empty()) {
      // The missing key has no line, so the total's line is given instead.
      ReportContentProblem({file.Path(), file.LineOf("arrangement", "jump_map_point_total"), "arrangement", key},
                           problemSeverity::Warning, placeJoin::KeyThenText,
                           "is missing (jump_map_point_total %d); no jump zone", total);
      continue;
    }
    // Fields 6 and 9 are not read; the zone is tested in x and y only.
    const CFieldList fields(file, "arrangement", key, 14);
    if (!CMap::IsValidMapName(fields.Text(0))) {
      ReportContentProblem(file.Place("arrangement", key), problemSeverity::Warning, placeJoin::Colons,
                           "target map \"%s\" is not a map name; no jump zone", fields.Text(0).c_str());
      continue;
    }
    jumpRecord r;
    r.targetMap = fields.Text(0);
    r.arrivalX = fields.Float(1);
    r.arrivalY = fields.Float(2);
    r.arrivalZ = fields.Float(3);
    r.zoneMinX = fields.Float(4);
    r.zoneMinY = fields.Float(5);
    r.zoneMaxX = fields.Float(7);
    r.zoneMaxY = fields.Float(8);
    r.cameraX = fields.Float(10);
    r.cameraY = fields.Float(11);
    r.cameraZ = fields.Float(12);
    const int facing = fields.Int(13);
    // On failure FacingFromField has already stored -1 in arrivalFacing.
    if (!FacingFromField(facing, &r.arrivalFacing)) {
      ReportContentProblem(file.Place("arrangement", key), problemSeverity::Warning, placeJoin::Colons,
                           "arrival facing %d is not 0, 1 or 2; the facing is kept", facing);
    }
    records_.push_back(std::move(r));
  }
}

const jumpRecord* CJumpPoint::FindJump(float x, float y) const {
  for (const jumpRecord& r : records_) {
    // Bounds are inclusive; the returned pointer points into records_ and stays valid while this
    // object and its list are unchanged.
    if (r.zoneMinX <= x && x <= r.zoneMaxX && r.zoneMinY <= y && y <= r.zoneMaxY) return &r;
  }
  return nullptr;
}

}  // namespace vq
