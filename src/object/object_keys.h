#pragma once
// The keys of an object file ("data\object\NAME.srb") and the range of each whole-number
// field the loader accepts. The loader reads through this table (a value outside its range
// is said at its line and the nearest accepted value used) and checks every entry of the
// file against it (a key it does not hold is said with the key probably meant); vqlint
// checks object files against the same table.
#include <string>
#include <string_view>
#include <vector>

#include "define/define_file.h"

namespace vq {

// Longest count of frames a value means (a day at 60 frames per second).
inline constexpr int kMaxObjectFrames = 60 * 60 * 60 * 24;

// A whole-number field of a key and the values that make sense for it.
struct objectValueLimit {
  const char* key;  // "#" stands for the number of a family ("callobject_#")
  int field;        // 0-based field of the comma list (0 for a single value); -1 every field
  int least;
  int most;
  // What the loader does with a value outside: use the nearest one inside (a quantity),
  // or keep it as written (a code, frame or motion number whose other values already have
  // a meaning the engine keeps: a spawn of position mode 3 spawns nothing, a trigger frame
  // of -1 never comes); either way it is said.
  bool keep = false;
};

// Keys of [setting] and of every [motion_N], as the engine spells them ("#": a number).
const std::vector<std::string>& ObjectSettingKeys();
const std::vector<std::string>& ObjectMotionKeys();
// "motion_12" -> 12; -1 for any other section name.
int ObjectMotionSection(std::string_view section);
// The keys of a section of an object file ([setting], [motion_N]); empty for any other.
const std::vector<std::string>& ObjectKeysOf(std::string_view section);
bool IsKnownObjectKey(std::string_view section, std::string_view key);

// The range of field `field` of `key`, or null when the engine takes any value there.
const objectValueLimit* FindObjectValueLimit(std::string_view key, int field);

// What a loaded object file holds that the loader never reads: lines of [setting] and of
// the motions below motionTotal that are no entries or whose key is unknown (with the key
// probably meant), and sections never read. In file order.
struct objectKeyProblem {
  int line = 0;
  std::string key;  // the key, "[section]", or empty for a line that is no entry
  std::string text;
  bool misspelt = false;  // an unknown key kMisspeltKeyDistance away from a known one
};
std::vector<objectKeyProblem> FindObjectKeyProblems(const CDefineFile& file, int motionTotal);

}  // namespace vq
