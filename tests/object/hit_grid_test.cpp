// The hit grid on its own: which entries a walk visits, in which order, and how updates
// made during a walk are followed. The grid may visit more entries than can meet the
// range (the caller tests each box), so the checks ask for the entries that must be
// visited and for the order, not for an exact list, except where nothing may be visited.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "object/hit_grid.h"

namespace vq {
namespace {

// A box from x left to x right (either order), y 0..10.
CHitGrid::box Box(int left, int right) { return {left, 0, -right, -10}; }

std::vector<std::size_t> Walk(CHitGrid& grid, std::int64_t x0, std::int64_t x1) {
  std::vector<std::size_t> visited;
  grid.ForEachCandidate(x0, x1, [&](std::size_t slot) { visited.push_back(slot); });
  return visited;
}

bool Has(const std::vector<std::size_t>& v, std::size_t slot) { return std::find(v.begin(), v.end(), slot) != v.end(); }

TEST(HitGridTest, VisitsEveryBoxThatReachesTheRangeFromTheHighestSlotDown) {
  struct row {
    const char* name;
    int left, right;  // the box under test, in slot 1
    std::int64_t x0, x1;
  };
  const row rows[] = {
      {"same column", 3, 10, 5, 6},
      {"the box's column left of the range's", 20, 40, 33, 34},
      {"negative x, one column left of 0", -5, -1, -3, -2},
      {"negative x rounds towards minus infinity", -40, -33, -64, -64},
      {"a box wider than a column, beginning three columns left", -100, 10, 5, 6},
      {"left edge right of the right edge", 40, 0, 1, 2},
      {"the range ends on the column boundary", 32, 40, 0, 32},
      {"a range over more columns than buckets", 5000, 5001, -10000, 10000},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CHitGrid grid;
    grid.Reset(3);
    grid.Place(0, Box(r.x0 >= 0 ? -300 : 300, r.x0 >= 0 ? -290 : 310));
    grid.Place(1, Box(r.left, r.right));
    grid.Place(2, Box(r.left, r.right));
    const std::vector<std::size_t> visited = Walk(grid, r.x0, r.x1);
    EXPECT_TRUE(Has(visited, 1) && Has(visited, 2));
    EXPECT_TRUE(std::is_sorted(visited.rbegin(), visited.rend()) &&
                std::adjacent_find(visited.begin(), visited.end()) == visited.end())
        << "from the highest slot down, each once";
  }
}

TEST(HitGridTest, VisitsNothingFarFromEveryBoxOrForEntriesWithoutABox) {
  CHitGrid grid;
  grid.Reset(2);
  grid.Place(0, Box(0, 10));
  grid.Place(1, CHitGrid::box{});
  EXPECT_TRUE(Walk(grid, 200, 300).empty());
  EXPECT_EQ(Walk(grid, 5, 5), std::vector<std::size_t>{0});
  grid.Update(0, CHitGrid::box{});
  EXPECT_TRUE(Walk(grid, -100000, 100000).empty()) << "a removed entry leaves its column";
}

TEST(HitGridTest, AnEntryMovedBetweenWalksIsFoundWhereItIsNow) {
  CHitGrid grid;
  grid.Reset(1);
  grid.Place(0, Box(2000, 2010));
  ASSERT_TRUE(Walk(grid, 0, 5).empty());
  grid.Update(0, Box(0, 10));
  EXPECT_EQ(Walk(grid, 0, 5), std::vector<std::size_t>{0});
  grid.Update(0, Box(2000, 2010));
  EXPECT_TRUE(Walk(grid, 0, 5).empty());
}

TEST(HitGridTest, UpdatesDuringAWalkAreVisitedOnlyBelowTheVisitedEntry) {
  // Slots 0..4; 1 and 3 far away, the others in reach. Visiting slot 4 moves 1 into
  // reach (to be visited) and 3 as well (still to come anyway); visiting 2 moves 4 (passed
  // already) and appends slot 5 in reach (never visited in this walk).
  CHitGrid grid;
  grid.Reset(5);
  for (std::size_t slot : {0u, 2u, 4u}) grid.Place(slot, Box(0, 10));
  for (std::size_t slot : {1u, 3u}) grid.Place(slot, Box(2000, 2010));
  std::vector<std::size_t> visited;
  grid.ForEachCandidate(0, 5, [&](std::size_t slot) {
    visited.push_back(slot);
    if (slot == 4) {
      grid.Update(1, Box(0, 10));
      grid.Update(3, Box(0, 10));
    }
    if (slot == 2) {
      grid.Update(4, Box(1, 11));
      grid.Update(grid.Add(), Box(0, 10));
    }
  });
  EXPECT_EQ(visited, (std::vector<std::size_t>{4, 3, 2, 1, 0}));
  EXPECT_EQ(Walk(grid, 0, 5), (std::vector<std::size_t>{5, 4, 3, 2, 1, 0})) << "the next walk sees them all";
}

TEST(HitGridTest, WalksPastSixtyFourEntriesReachLowWordsAddedDuringTheWalk) {
  // Entries 0..129; only 129 starts in reach. Visiting it brings slot 3 into reach: the
  // walk goes on down to a word it had no mark in when it started.
  CHitGrid grid;
  grid.Reset(130);
  for (std::size_t slot = 0; slot < 130; ++slot) grid.Place(slot, Box(5000, 5010));
  grid.Update(129, Box(0, 10));
  std::vector<std::size_t> visited;
  grid.ForEachCandidate(0, 5, [&](std::size_t slot) {
    visited.push_back(slot);
    if (slot == 129) grid.Update(3, Box(0, 10));
  });
  EXPECT_TRUE(Has(visited, 129) && Has(visited, 3));
  EXPECT_EQ(visited.back(), 3u);
}

}  // namespace
}  // namespace vq
