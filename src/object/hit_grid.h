#pragma once
// The hit boxes of the struck side of friendly attacks (the manager's non-friendly
// objects), one entry per slot, filed by column so that an attack visits the entries
// near it without testing every box.
//
// An entry is filed under the column of the lesser of its box's two x edges (a box whose
// left lies right of its right edge spans from its right edge), in columns of kColumn
// units hashed into a table of buckets; the widest box filed since the last Reset bounds
// how far left of an attack a box that reaches it can begin.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vq {

class CHitGrid {
 public:
  static constexpr int kColumn = 32;  // units
  // A box is kept as (left, lower, -right, -upper), so that "meets the rectangle a" is
  // four "less than" comparisons against (a.right, a.upper, -a.left, -a.lower); an entry
  // without a box has left = kNoBox and meets nothing.
  static constexpr int kNoBox = std::numeric_limits<int>::max();
  struct box {
    int left = kNoBox, lower = 0, negRight = 0, negUpper = 0;
  };

  CHitGrid() : heads_(16, -1) {}

  // Starts over with count entries, none with a box yet; the table gets about two entries
  // per bucket.
  void Reset(std::size_t count);
  // Appends an entry without a box; returns its slot.
  std::size_t Add();
  std::size_t Size() const { return boxes_.size(); }
  const box& Box(std::size_t slot) const { return boxes_[slot]; }
  // Sets the box of an entry while the entries are placed after Reset.
  void Place(std::size_t slot, const box& b);
  // Sets the box of an entry that changed (moved, turned, new motion, died or removed).
  // During ForEachCandidate an entry below the one being visited is visited again.
  void Update(std::size_t slot, const box& b) {
    Place(slot, b);
    if (walking_) changed_.push_back(slot);
  }

  // Calls visit(slot) for every entry that exists when the walk starts and whose box may
  // reach the x range x0..x1 (units, inclusive): every entry that can meet it and some
  // more, so visit tests the box. The walk goes from the highest slot down. When a visit
  // updates entries below the visited one, they are visited again, so an entry that moved
  // into reach is not missed; entries that stand where they were are visited once, and
  // entries appended during the walk are never visited. One walk at a time: a visit must
  // not start another.
  template <class Visit>
  void ForEachCandidate(std::int64_t x0, std::int64_t x1, Visit&& visit);

 private:
  struct node {
    int bucket = -1;  // -1: not filed
    int prev = -1, next = -1;
  };
  struct markedWords {
    std::size_t lowest = 1, highest = 0;
  };

  // Sets bit i (word i / 64 of marks_) for every filed entry i below end in the columns
  // that may reach x0..x1. Returns the lowest and highest words it may have set (lowest >
  // highest when none).
  markedWords Mark(std::int64_t x0, std::int64_t x1, std::size_t end);
  void Refile(std::size_t slot, int bucket);
  void Unfile(std::size_t slot);
  // The column of an x (units), rounded towards minus infinity.
  static std::int64_t ColumnOf(std::int64_t x) {
    constexpr std::int64_t w = kColumn;
    return x >= 0 ? x / w : -((-x + w - 1) / w);
  }
  std::size_t BucketOfColumn(std::int64_t column) const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(column) & (heads_.size() - 1));
  }

  std::vector<box> boxes_;
  std::vector<node> nodes_;           // beside boxes_: a doubly linked list per bucket
  std::vector<int> heads_;            // first entry of each bucket, -1 none; a power of two in size
  std::int64_t maxWidth_ = 0;         // widest box filed since the last Reset, units
  std::vector<std::uint64_t> marks_;  // the walk's entries still to visit; all zero between walks
  std::vector<std::size_t> changed_;  // entries updated since the last visit ended (may repeat)
  bool walking_ = false;
};

template <class Visit>
void CHitGrid::ForEachCandidate(std::int64_t x0, std::int64_t x1, Visit&& visit) {
  const std::size_t total = Size();
  if (marks_.size() * 64 < total) marks_.resize((total + 63) / 64);
  markedWords words = Mark(x0, x1, total);
  walking_ = true;
  changed_.clear();
  for (std::size_t w = words.highest; words.lowest <= words.highest && w + 1 > words.lowest; --w) {
    while (marks_[w] != 0) {
      const std::size_t bit = 63 - static_cast<std::size_t>(std::countl_zero(marks_[w]));
      marks_[w] &= ~(std::uint64_t{1} << bit);
      const std::size_t i = w * 64 + bit;
      visit(i);
      for (const std::size_t slot : changed_) {
        if (slot >= i) continue;  // passed already, or appended during this walk
        marks_[slot / 64] |= std::uint64_t{1} << (slot % 64);
        words.lowest = std::min(words.lowest, slot / 64);
      }
      changed_.clear();
    }
  }
  walking_ = false;
  changed_.clear();
}

}  // namespace vq
