/*
 * Holds the fixed key lists of an object file's [setting] and [motion_N] sections, and a table of
 * ranges for whole-number fields. ObjectMotionSection parses a section name into a motion number.
 * ObjectKeysOf uses that number to pick the key list, which IsKnownObjectKey and
 * FindObjectKeyProblems match keys against. Keys whose pattern holds '#' match through KeyShape;
 * other keys must be spelt exactly. FindObjectValueLimit looks up a key and field in the range
 * table, and FindObjectKeyProblems walks a loaded file's entries in order to list what the loader
 * never reads.
 */
#include "object/object_keys.h"

#include <algorithm>
#include <cstring>

#include "define/definition_keys.h"
#include "object/object_preset.h"

namespace vq {
namespace {

// Motion numbers are 0-based, so a field naming a motion tops out one below kMaxMotions, while
// motion_total, a count, may reach kMaxMotions itself.
constexpr int kLastMotion = kMaxMotions - 1;
constexpr int kMaxPercent = 100000;  // 1000 times, for speeds and scales in percent
constexpr int kMaxHitPoints = 999999999;
constexpr int kMaxStun = 3600;  // frames an object or the player stays stunned or frozen

// Ranges of whole-number fields. Fields not listed take any value the type holds (reals,
// flags where any nonzero value is true, codes whose other values are documented).
constexpr bool kKeep = true;
// FindObjectValueLimit returns the first row whose key and field match, so a row with field -1 (as
// for "anime") covers every field of its key unless an earlier row for that key and field is found
// first.
const objectValueLimit kLimits[] = {
    {"HP", 0, 0, kMaxHitPoints},
    {"fulcrum", 0, 0, 1, kKeep},
    {"3D_model", 2, 0, kMaxPercent},
    {"tex", 1, 0, kMaxCells, kKeep},
    {"tex", 2, 0, kMaxCells, kKeep},
    {"model_height", 0, 0, kMaxCellSide},
    {"motion_dead", 0, 0, kLastMotion, kKeep},
    {"motion_total", 0, 0, kMaxMotions},
    {"motionjump", 0, 0, kLastMotion, kKeep},
    // A negative interval never counts down to the next cell: the animation stands still.
    {"anime_interval", 0, 0, kMaxObjectFrames},
    {"anime_total", 0, 0, kMaxAnimeCells},
    {"anime", -1, 0, kMaxCells - 1, kKeep},
    // A negative speed never reaches the end frame.
    {"anime3D_frame", 2, 0, kMaxPercent},
    {"move_vector_target", 0, 0, 6, kKeep},
    {"move_vector_target", 3, 0, kMaxObjectFrames},
    {"motionjump_on_ground", 1, 0, kLastMotion, kKeep},
    {"motionjump_on_top", 1, 0, kLastMotion, kKeep},
    {"motionjump_on_side", 1, 0, kLastMotion, kKeep},
    {"detection_atk_state", 1, 0, kMaxStun},
    {"detection_atk_state", 2, 0, kMaxStun},
    {"atk_hitjump", 1, 0, kLastMotion, kKeep},
    {"atk_hit_call", 2, 0, kLastMotion, kKeep},
    {"atk_hit_call", 3, 0, 2, kKeep},
    {"atk_hit_call", 7, 0, kMaxObjectFrames, kKeep},
    {"atk_hit_call", 8, 0, 2, kKeep},
    {"damage_enable", 0, 0, 2, kKeep},
    {"hit_rock_length", 0, 0, kMaxStun},
    {"damage_hitjump", 1, 0, kLastMotion, kKeep},
    {"damage_hit_call", 2, 0, kLastMotion, kKeep},
    {"damage_hit_call", 3, 0, 2, kKeep},
    {"damage_hit_call", 7, 0, kMaxObjectFrames, kKeep},
    {"damage_hit_call", 8, 0, 2, kKeep},
    {"item_hitjump", 1, 0, kLastMotion, kKeep},
    {"callobject_total", 0, 0, kMaxSpawnEntries},
    {"callobject_#", 0, 0, kMaxObjectFrames, kKeep},
    {"callobject_#", 2, 0, kLastMotion, kKeep},
    {"callobject_#", 3, 0, 2, kKeep},
    {"callobject_#", 7, 0, kMaxObjectFrames, kKeep},
    {"callobject_#", 8, 0, 2, kKeep},
    {"callobject_state_#", 2, 0, kMaxLinkDelay},
    {"callobject_state_#", 3, 0, 3, kKeep},
    {"callobject_state_#", 4, 0, 3, kKeep},
    {"callobject_state_#", 5, 0, 3, kKeep},
    {"callobject_state_#", 10, 0, kMaxLinkDelay},
    {"ieffect", 1, 0, 255},
    {"playsound_total", 0, 0, kMaxSounds},
    {"playsound_#", 1, 0, 255},
    {"playsound_#", 2, 0, kMaxObjectFrames, kKeep},
    {"playvoice", 1, 0, 255},
    {"playvoice", 2, 0, 100},
    {"playvoice", 3, 0, kMaxObjectFrames, kKeep},
};

// Matches a table or list pattern against a key from a file.
bool SameKey(std::string_view pattern, std::string_view key) {
  // A pattern holding '#' matches any key whose KeyShape equals the pattern; any other pattern
  // must equal the key exactly.
  return pattern.find('#') == std::string_view::npos ? pattern == key : KeyShape(key) == pattern;
}

}  // namespace

const std::vector<std::string>& ObjectSettingKeys() {
  // Built once on first call, so callers may keep the returned reference.
  static const std::vector<std::string> keys = {
      "HP",        "SCORE",          "fulcrum",           "3D_model",    "tex",         "model_height",
      "collision", "collisionstate", "slow_magic_resist", "motion_dead", "motion_total"};
  return keys;
}

const std::vector<std::string>& ObjectMotionKeys() {
  static const std::vector<std::string> keys = {"loopstate",
                                                "motionjump",
                                                "anime3D_frame",
                                                "anime_interval",
                                                "anime_total",
                                                "anime",
                                                "watch_target",
                                                "turn",
                                                "scale_x",
                                                "scale_y",
                                                "rotation_z",
                                                "move_xyz",
                                                "gravity_xyz",
                                                "move_xyz_random",
                                                "move_vector_target",
                                                "collision_bottom",
                                                "collision_top",
                                                "collision_side",
                                                "motionjump_on_ground",
                                                "motionjump_on_top",
                                                "motionjump_on_side",
                                                "slide_on_collision",
                                                "detection_atk",
                                                "detection_atk_state",
                                                "atk_hitjump",
                                                "atk_hit_call",
                                                "hit_enable",
                                                "damage_enable",
                                                "hit_rock_length",
                                                "damage_hitjump",
                                                "damage_hit_call",
                                                "detection_hit",
                                                "detection_itemget",
                                                "item_hitjump",
                                                "detection_itemget_state",
                                                "callobject_total",
                                                "callobject_#",
                                                "callobject_state_#",
                                                "ieffect_enable",
                                                "ieffect",
                                                "playsound_total",
                                                "playsound_#",
                                                "playvoice"};
  return keys;
}

int ObjectMotionSection(std::string_view section) {
  constexpr std::string_view prefix = "motion_";
  // Rejects "motion_" with nothing after it and any name not starting with the prefix.
  if (section.size() <= prefix.size() || section.substr(0, prefix.size()) != prefix) return -1;
  const std::string_view digits = section.substr(prefix.size());
  // Numbers as the loader writes them: decimal without leading zeros.
  if (digits.size() > 2 || (digits.size() > 1 && digits[0] == '0')) return -1;
  int n = 0;
  // Any non-digit gives -1; "motion_12" builds n = 1, then 1 * 10 + 2 = 12.
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

const std::vector<std::string>& ObjectKeysOf(std::string_view section) {
  // A static empty list, so the reference returned for an unknown section stays valid after the
  // call.
  static const std::vector<std::string> none;
  if (section == "setting") return ObjectSettingKeys();
  // Every valid [motion_N] shares one key list, whatever N is; the check against motionTotal is
  // made in FindObjectKeyProblems.
  return ObjectMotionSection(section) >= 0 ? ObjectMotionKeys() : none;
}

bool IsKnownObjectKey(std::string_view section, std::string_view key) {
  const auto& keys = ObjectKeysOf(section);
  // False for any key of a section that ObjectKeysOf does not know, since its list is empty.
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameKey(k, key); });
}

const objectValueLimit* FindObjectValueLimit(std::string_view key, int field) {
  for (const objectValueLimit& l : kLimits) {
    if ((l.field == field || l.field == -1) && SameKey(l.key, key)) return &l;
  }
  // Null means the field takes any value its type holds.
  return nullptr;
}

std::vector<objectKeyProblem> FindObjectKeyProblems(const CDefineFile& file, int motionTotal) {
  std::vector<objectKeyProblem> out;
  // Holds the last unread section reported, so a run of consecutive entries under it gives one
  // problem; if the same section reappears after another one, it is reported again.
  std::string lastUnread;
  for (const CDefineFile::entryLine& e : file.Entries()) {
    // A section name holding a line break comes from a malformed header, and its entries yield no
    // problem at all.
    if (e.section.find_first_of("\r\n\f") != std::string::npos) continue;  // under a malformed header
    const int motion = ObjectMotionSection(e.section);
    // A section other than [setting] is unread when it is no motion section or its number is not
    // below motionTotal: with motionTotal 3, [motion_3] is unread.
    if (e.section != "setting" && (motion < 0 || motion >= motionTotal)) {
      if (e.section != lastUnread) {
        lastUnread = e.section;
        // The problem points at the section's header line, not at the entry's line.
        out.push_back({file.SectionLine(e.section), "[" + e.section + "]", kSectionNeverReadText, false});
      }
      continue;
    }
    // A line with no key under a read section is reported as not being an entry.
    if (e.key.empty()) {
      out.push_back({e.line, "", kNotAnEntryText, false});
      continue;
    }
    if (IsKnownObjectKey(e.section, e.key)) continue;
    std::size_t distance = 0;
    // Suggestions come only from the keys of this section, so a [setting] key is never offered for
    // a motion line.
    const std::string suggestion = SuggestKey(e.key, ObjectKeysOf(e.section), &distance);
    // Counts as misspelt only when a suggestion exists and lies within kMisspeltKeyDistance of the
    // written key.
    out.push_back({e.line, e.key, UnknownKeyText(suggestion), !suggestion.empty() && distance <= kMisspeltKeyDistance});
  }
  // Problems are in the order of file.Entries().
  return out;
}

}  // namespace vq
