// The suggestion the game's load log and vqlint both give for a key no loader reads.
#include "define/definition_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq {
namespace {

TEST(DefinitionKeys, EditDistanceCountsASwapOfNeighboursAsOneEdit) {
  struct distanceCase {
    const char* a;
    const char* b;
    std::size_t edits;
  };
  const distanceCase cases[] = {
      {"move_xyz", "move_xyz", 0},
      {"mvoe_xyz", "move_xyz", 1},               // swapped neighbours
      {"anime_intervall", "anime_interval", 1},  // one byte too many
      {"anme_total", "anime_total", 1},          // one byte missing
      {"fulcrun", "fulcrum", 1},                 // one byte replaced
      {"omve_xzy", "move_xyz", 2},
      {"", "HP", 2},
      {"ab", "ba", 1},
      {"abc", "ca", 3},  // no swap across a third byte
  };
  for (const distanceCase& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.edits) << c.a << " -> " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.edits) << c.b << " -> " << c.a;
  }
}

TEST(DefinitionKeys, SuggestsTheClosestKnownKeyWithinReach) {
  const std::vector<std::string> known = {
      "move_xyz", "move_xyz_random", "gravity_xyz", "callobject_#", "callobject_state_#", "HP", "anime_total", "anime"};
  struct suggestCase {
    const char* key;
    const char* suggestion;  // "" for none
    std::size_t edits;
  };
  const suggestCase cases[] = {
      {"mvoe_xyz", "move_xyz", 1},
      {"move_xyz_randon", "move_xyz_random", 1},
      {"callobjct_12", "callobject_12", 1},  // a family takes the key's own number
      {"callobject_stat_3", "callobject_state_3", 1},
      {"anime_totl", "anime_total", 1},
      {"anim", "anime", 1},
      {"H", "HP", 1},
      {"sparkle", "", 0},             // nothing within reach
      {"gravity", "", 0},             // 4 edits from gravity_xyz: too far
      {"mooove_xyz", "move_xyz", 2},  // two edits: still a suggestion, not a slip
  };
  for (const suggestCase& c : cases) {
    std::size_t edits = 99;
    EXPECT_EQ(SuggestKey(c.key, known, &edits), c.suggestion) << c.key;
    EXPECT_EQ(edits, c.edits) << c.key;
  }
  EXPECT_EQ(UnknownKeyText("move_xyz"), "unknown key; it is never read (did you mean move_xyz?)");
  EXPECT_EQ(UnknownKeyText(""), "unknown key; it is never read");
}

}  // namespace
}  // namespace vq
