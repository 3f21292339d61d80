/*
 * Keeps CHitGrid's entries filed in per-bucket doubly linked lists threaded through nodes_, with
 * heads_ holding each bucket's first slot. Place turns a box into a bucket and calls Refile only
 * when the bucket differs. Refile unfiles first, so an entry sits in at most one list. Mark, run
 * by ForEachCandidate, walks the buckets an x range may reach and sets a bit in marks_ per filed
 * slot, leaving exact box tests to the caller.
 */
#include "object/hit_grid.h"

namespace vq {

void CHitGrid::Reset(std::size_t count) {
  boxes_.resize(count);
  // At least 16 buckets, rounded up to a power of two so BucketOfColumn can mask: 100 entries give
  // 50, then 64 buckets.
  const std::size_t buckets = std::bit_ceil(std::max<std::size_t>(count / 2, 16));
  heads_.assign(buckets, -1);
  nodes_.assign(count, node{});
  maxWidth_ = 0;
}

std::size_t CHitGrid::Add() {
  boxes_.emplace_back();
  nodes_.emplace_back();
  return boxes_.size() - 1;
}

// Most updates leave the column as it was and end without refiling.
void CHitGrid::Place(std::size_t slot, const box& b) {
  boxes_[slot] = b;
  int bucket = -1;
  if (b.left != kNoBox) {
    // Right is recovered from negRight in 64 bits, so negating and subtracting cannot overflow
    // int.
    const std::int64_t left = b.left, right = -static_cast<std::int64_t>(b.negRight);
    maxWidth_ = std::max(maxWidth_, left < right ? right - left : left - right);
    // Example: left 40, right 10 files under column 0; an x of -5 is column -1, which masks to
    // bucket 15 of 16.
    bucket = static_cast<int>(BucketOfColumn(ColumnOf(std::min(left, right))));
  }
  if (nodes_[slot].bucket != bucket) Refile(slot, bucket);
}

void CHitGrid::Refile(std::size_t slot, int bucket) {
  Unfile(slot);
  if (bucket < 0) return;
  node& n = nodes_[slot];
  n.bucket = bucket;
  n.prev = -1;
  n.next = heads_[static_cast<std::size_t>(bucket)];
  if (n.next >= 0) nodes_[static_cast<std::size_t>(n.next)].prev = static_cast<int>(slot);
  heads_[static_cast<std::size_t>(bucket)] = static_cast<int>(slot);
}

void CHitGrid::Unfile(std::size_t slot) {
  node& n = nodes_[slot];
  if (n.bucket < 0) return;
  if (n.prev >= 0) {
    nodes_[static_cast<std::size_t>(n.prev)].next = n.next;
  } else {
    heads_[static_cast<std::size_t>(n.bucket)] = n.next;
  }
  if (n.next >= 0) nodes_[static_cast<std::size_t>(n.next)].prev = n.prev;
  n = node{};
}

CHitGrid::markedWords CHitGrid::Mark(std::int64_t x0, std::int64_t x1, std::size_t end) {
  // A box that reaches x0..x1 begins at most its width left of x0 and at most at x1.
  const std::int64_t lowColumn = ColumnOf(x0 - maxWidth_), highColumn = ColumnOf(x1);
  std::size_t lowest = std::numeric_limits<std::size_t>::max(), highest = 0;
  auto markBucket = [&](std::size_t bucket) {
    for (int i = heads_[bucket]; i >= 0; i = nodes_[static_cast<std::size_t>(i)].next) {
      const std::size_t slot = static_cast<std::size_t>(i);
      // Slots at or past end, appended after the walk began, are left unmarked.
      if (slot >= end) continue;
      const std::size_t word = slot / 64;
      marks_[word] |= std::uint64_t{1} << (slot % 64);
      lowest = std::min(lowest, word);
      highest = std::max(highest, word);
    }
  };
  if (highColumn < lowColumn) return {};
  // When the columns span at least as many as there are buckets, every bucket is reached, so each
  // is scanned once instead of some twice.
  if (static_cast<std::uint64_t>(highColumn - lowColumn) >= heads_.size() - 1) {
    for (std::size_t b = 0; b < heads_.size(); ++b) markBucket(b);
  } else {
    for (std::int64_t c = lowColumn; c <= highColumn; ++c) markBucket(BucketOfColumn(c));
  }
  if (lowest > highest) return {};
  return {lowest, highest};
}

}  // namespace vq
