/*
 * Reads a map's spawn points and effect zones from its definition file and answers, for a player
 * position, which spawn fires or which effect value applies. CAppearPoint parses one difficulty
 * section into entries, each with a square trigger zone centred on its position;
 * FindAppearingEntry hands out and removes the first entry whose zone holds the player, so each
 * entry fires at most once per CAppearPoint. CEffectPoint parses rectangles with a value from
 * "arrangement". Totals outside their limits are clamped with a warning.
 */
#include "stage/appear_point.h"

#include <algorithm>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/log.h"

namespace vq {

std::string CAppearPoint::SectionFor(int difficulty) {
  // Difficulties 0 and 1 share the normal section.
  if (difficulty == 0 || difficulty == 1) return "object_normal";
  if (difficulty == 2) return "object_hard";
  return "";
}

CAppearPoint::CAppearPoint(const CDefineFile& file, const std::string& section) {
  // An empty section name gives an empty list without reading the file.
  if (section.empty()) return;
  int total = file.GetInt(section, "object_total");
  // A total of 1200 becomes 1000; -3 becomes 0.
  if (total < 0 || total > kMaxAppearPoints) {
    ReportContentProblem(file.Place(section, "object_total"), problemSeverity::Warning, placeJoin::KeyThenText,
                         "%d is outside 0..%d; clamped", total, kMaxAppearPoints);
    total = std::clamp(total, 0, kMaxAppearPoints);
  }
  for (int k = 0; k < total; ++k) {
    const std::string key = "object_" + std::to_string(k);
    // Seven comma fields: name, motion, x, y, z, facing, keep flag.
    auto f = SplitFields(file.GetString(section, key), 7);
    appearEntry e;
    e.line = file.LineOf(section, key);
    e.slot = k;
    e.name = f[0];
    e.motion = ParseInt(f[1]);
    e.x = ParseFloat(f[2]);
    e.y = ParseFloat(f[3]);
    e.z = ParseFloat(f[4]);
    // The zone reaches 400 units each way from x, y: for x 1000, y 200 it spans 600..1400 by
    // -200..600.
    e.zoneLeft = e.x - 400.0f;
    e.zoneLower = e.y - 400.0f;
    e.zoneRight = e.x + 400.0f;
    e.zoneUpper = e.y + 400.0f;
    const int facing = ParseInt(f[5]);
    // Field values 0, 1, 2 become -1, 0, 1; any other value also becomes -1.
    if (facing < 0 || facing > 2) {
      ReportContentProblem({file.Path(), e.line, section, key}, problemSeverity::Warning, placeJoin::Colons,
                           "facing %d is not 0, 1 or 2; the object faces the player", facing);
      e.facing = -1;
    } else {
      e.facing = facing - 1;
    }
    // Only a field value of 0 sets keepAlive.
    e.keepAlive = ParseInt(f[6]) == 0;
    entries_.push_back(std::move(e));
  }
}

bool CAppearPoint::FindAppearingEntry(float px, float py, appearEntry* out) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (px < it->zoneLeft || px > it->zoneRight || py < it->zoneLower || py > it->zoneUpper) continue;
    *out = std::move(*it);
    // The function returns right after the erase, so the invalidated iterator is never used again.
    entries_.erase(it);
    if (out->facing == -1) out->facing = px < out->x ? 1 : 0;
    return true;
  }
  return false;
}

CEffectPoint::CEffectPoint(const CDefineFile& file) {
  int total = file.GetInt("arrangement", "effect_total");
  if (total < 0 || total > kMaxEffectZones) {
    ReportContentProblem(file.Place("arrangement", "effect_total"), problemSeverity::Warning, placeJoin::KeyThenText,
                         "%d is outside 0..%d; clamped", total, kMaxEffectZones);
    total = std::clamp(total, 0, kMaxEffectZones);
  }
  for (int k = 0; k < total; ++k) {
    auto f = SplitFields(file.GetString("arrangement", "effect_" + std::to_string(k)), 5);
    // Fields in the order x1, y1, x2, y2, value, matching effectZone's members.
    zones_.push_back({ParseFloat(f[0]), ParseFloat(f[1]), ParseFloat(f[2]), ParseFloat(f[3]), ParseInt(f[4])});
  }
}

int CEffectPoint::FindEffectValue(float px, float py) const {
  // For a zone with y1 100 and y2 200, a player at y 80 matches (106) but one at y 180 does not
  // (206). A zone with x1 above x2 never matches.
  const float fy = py + 26.0f;
  for (const effectZone& z : zones_) {
    if (z.x1 <= px && px <= z.x2 && z.y1 <= fy && fy <= z.y2) return z.value;
  }
  return -1;
}

}  // namespace vq
