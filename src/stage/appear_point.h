#pragma once
// The two kinds of map points that belong to objects: spawn points (CAppearPoint) and
// effect zones (CEffectPoint), both read from a map's definition file.
#include <string>
#include <vector>

namespace vq {

class CDefineFile;

// Most spawn points of one difficulty section and most effect zones of one map;
// `object_total` and `effect_total` beyond them are cut with a warning.
inline constexpr int kMaxAppearPoints = 1000;
inline constexpr int kMaxEffectZones = 256;

struct appearEntry {
  int slot = 0;  // entry number: slot of the map's object slots
  std::string name;
  int motion = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float zoneLeft = 0.0f, zoneLower = 0.0f, zoneRight = 0.0f, zoneUpper = 0.0f;  // inclusive
  int facing = 0;                                                               // 0 right, 1 left, -1 face the player
  bool keepAlive = false;
  int line = 0;  // line of the entry in the map file, for messages
};

class CAppearPoint {
 public:
  // Section "object_normal" (difficulty 0 or 1) or "object_hard" (2); any other
  // difficulty gives the empty name, which finds nothing.
  static std::string SectionFor(int difficulty);

  CAppearPoint(const CDefineFile& file, const std::string& section);

  // The first entry whose zone contains the player, removed from the list so that it
  // spawns once per map visit; a facing of -1 becomes 1 when the player is left of the
  // entry, else 0. False when no zone contains the player.
  bool FindAppearingEntry(float playerX, float playerY, appearEntry* out);

  const std::vector<appearEntry>& Entries() const { return entries_; }

 private:
  std::vector<appearEntry> entries_;
};

struct effectZone {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  int value = 0;
};

class CEffectPoint {
 public:
  // Section "arrangement": effect_total and effect_k = x1, y1, x2, y2, value.
  explicit CEffectPoint(const CDefineFile& file);

  // The value of the first zone with x1 <= x <= x2 and y1 <= y + 26 <= y2; -1 when none.
  int FindEffectValue(float playerX, float playerY) const;

  const std::vector<effectZone>& Zones() const { return zones_; }

 private:
  std::vector<effectZone> zones_;
};

}  // namespace vq
