#pragma once
// The live objects of one map: storage, spawning, the per-frame update with its
// removal rules and time-slowing, depth sorting and the two drawing passes.
#include <boost/intrusive/slist.hpp>
#include <algorithm>
#include <boost/pool/object_pool.hpp>
#include <cstdint>
#include <limits>
#include <vector>

#include "object/object.h"
#include "object/object_world.h"
#include "object/player_link.h"

namespace vq {

using objectList =
    boost::intrusive::slist<CObject, boost::intrusive::member_hook<CObject, decltype(CObject::link), &CObject::link>,
                            boost::intrusive::constant_time_size<false>>;

struct objectFloorHit {
  bool hit = false;
  float y = 0.0f;
  float carry = 0.0f;  // slide factor of the object's motion, negated when it faces left
};

class CObjectManager {
 public:
  // Both links must outlive the manager.
  CObjectManager(CPlayerLink* player, CObjectWorld* world);
  ~CObjectManager();
  CObjectManager(const CObjectManager&) = delete;
  CObjectManager& operator=(const CObjectManager&) = delete;

  // Creates an object at the front of the list. The preset must not be null.
  CObject* SpawnObject(const spawnRecord& record, const objectPreset* preset);
  // One frame: time-slowing phase, removal by distance and lifetime, the motion
  // interpreter and the animation of every object from the update start on. The update
  // start is the list head of the last SortObjectsByDepth: objects spawned since then
  // (during this pass, or by the player and the map between frames) wait for the next
  // sort, which the drawing of every stage frame makes.
  void UpdateObjects();

  // Sorts the list by z, greatest first (stable); the update then starts at the new head.
  void SortObjectsByDepth();
  // First drawing pass: objects from the head whose z is greater than z.
  void DrawObjectsBehind(float z);
  // Second pass: every object.
  void DrawAllObjects();

  // Queries of the player against solid objects (their collision models).
  objectFloorHit FindObjectFloor(float x, float y, float z, float dy) const;
  bool HitObjectWall(float x, float y1, float y2, float z, float reach) const;
  bool HitObjectCeiling(float x, float y, float z, float length) const;

  objectList& Objects() { return list_; }
  const objectList& Objects() const { return list_; }
  int Count() const { return count_; }

  // The non-friendly objects in list order, for the attack boxes of friendly objects,
  // each with its hit box in world units: entry i of the result is the (size - 1 - i)-th
  // object from the list head, so walking from the last index down to 0 walks the list
  // from its head; objects spawned during that walk are appended and lie past the index
  // the walk started from, as they lie before the head in the list. The walk reads the
  // boxes of the entries the grid below names near the attack, and an object's storage
  // only when its box meets the attack.
  //
  // During UpdateObjects an entry follows its object: the array is rebuilt when the pass
  // starts (objects may have been moved between frames), and an object's entry is
  // refreshed after its own turn (its motion step moves it), whenever a motion starts
  // (SetMotion, also on objects struck by others) and when it dies (ApplyDamage).
  // Outside a pass, PrepareHitTargets rebuilds it.
  //
  // A box is kept as (left, lower, -right, -upper), so that "meets the rectangle a" is
  // four "less than" comparisons against (a.right, a.upper, -a.left, -a.lower); an
  // object that cannot be struck (removed, dead, or no hit box in its motion) has left =
  // kNoHitBox and meets nothing.
  static constexpr int kNoHitBox = std::numeric_limits<int>::max();
  struct hitBox {
    int left = kNoHitBox, lower = 0, negRight = 0, negUpper = 0;
  };
  struct hitTarget {
    CObject* object = nullptr;
    std::uint32_t id = 0;
  };
  const std::vector<hitBox>& HitBoxes() const { return boxes_; }
  const std::vector<hitTarget>& HitTargets() const { return targets_; }
  void PrepareHitTargets() {
    if (!inPass_) RebuildHitTargets();
  }
  // Brings the object's entry up to date after a change of position, facing, motion or
  // death (nothing for friendly objects).
  void RefreshHitTarget(CObject& object) {
    if (object.hitSlot < 0) return;
    const std::size_t slot = static_cast<std::size_t>(object.hitSlot);
    FillHitBox(object, boxes_[slot]);
    FileInGrid(slot);
    if (recordingChanges_) changedSlots_.push_back(slot);
  }

  // The entries are also filed by the lesser x edge of their box, in columns of
  // kGridColumn units hashed into a table, so that an attack finds the entries near it
  // without testing every box. MarkHitCandidates sets bit i (word i / 64 of marks) for
  // every entry i below end whose box may reach the x range x0..x1 (units, inclusive):
  // every entry that can meet it and some more, so the caller tests each marked box.
  // marks must hold at least end bits. Returns the lowest and highest words it may have
  // set (lowest > highest when none).
  static constexpr int kGridColumn = 32;  // units
  struct markedWords {
    std::size_t lowest = 1, highest = 0;
  };
  markedWords MarkHitCandidates(std::int64_t x0, std::int64_t x1, std::size_t end,
                                std::vector<std::uint64_t>& marks) const;
  // Scratch bits for the walk of a friendly attack (one walk at a time: a strike never
  // starts another walk); all zero between walks.
  std::vector<std::uint64_t>& HitMarks() { return marks_; }
  // While recording is on, the entries whose box changed (refreshes, removals, spawns; an
  // entry may appear more than once): after a strike a walk marks just these again, as
  // the others stand where they were marked. Turning recording on or off empties it.
  void RecordHitBoxChanges(bool on) {
    recordingChanges_ = on;
    changedSlots_.clear();
  }
  std::vector<std::size_t>& ChangedHitBoxes() { return changedSlots_; }

  CPlayerLink& Player() const { return *player_; }
  CObjectWorld& World() const { return *world_; }

  // Time-slowing: the player sets the level; 0 is off. The phase restarts at 0, so the
  // first update after this sets it to the level: slowing starts with the phase at the
  // level on its first frame (level 2 runs 2, 1, 0, 2, ...), and resist-2 objects are
  // held on that first frame already.
  void SetSlowLevel(int level) {
    slowLevel_ = level;
    slowPhase_ = 0;
  }
  int SlowLevel() const { return slowLevel_; }
  int SlowPhase() const { return slowPhase_; }
  void EndSlowing() {
    slowLevel_ = 0;
    slowPhase_ = 0;
  }

 private:
  void Destroy(CObject* object);
  // Rebuilds targets_ from the list (drops removed entries, follows a new order).
  void RebuildHitTargets();
  static void FillHitBox(const CObject& object, hitBox& box);
  // Files entry slot under the column of its box's lesser x edge (out of the grid when it
  // has no box). Most refreshes leave the column as it was and end here.
  void FileInGrid(std::size_t slot) {
    const hitBox& b = boxes_[slot];
    int bucket = -1;
    if (b.left != kNoHitBox) {
      const std::int64_t left = b.left, right = -static_cast<std::int64_t>(b.negRight);
      gridMaxWidth_ = std::max(gridMaxWidth_, left < right ? right - left : left - right);
      bucket = static_cast<int>(BucketOfColumn(ColumnOf(std::min(left, right))));
    }
    if (gridNodes_[slot].bucket != bucket) RefileInGrid(slot, bucket);
  }
  void RefileInGrid(std::size_t slot, int bucket);
  void UnfileFromGrid(std::size_t slot);
  // The column of an x (units), rounded towards minus infinity.
  static std::int64_t ColumnOf(std::int64_t x) {
    constexpr std::int64_t w = kGridColumn;
    return x >= 0 ? x / w : -((-x + w - 1) / w);
  }
  std::size_t BucketOfColumn(std::int64_t column) const {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(column) & (gridHeads_.size() - 1));
  }

  // Storage: the first block holds 32 objects, each further block twice as many.
  boost::object_pool<CObject> pool_;
  int slowLevel_ = 0;
  int slowPhase_ = 0;
  int count_ = 0;
  std::uint32_t nextId_ = 1;  // identity of the next spawn (see CObject::id)
  objectList list_;
  objectList recycled_;             // removed objects whose storage waits for the next spawn
  std::vector<hitTarget> targets_;  // see HitTargets
  std::vector<hitBox> boxes_;       // beside targets_
  // The grid (see MarkHitCandidates): a doubly linked list of entries per bucket.
  struct gridNode {
    int bucket = -1;  // -1: not filed
    int prev = -1, next = -1;
  };
  std::vector<gridNode> gridNodes_;        // beside targets_
  std::vector<int> gridHeads_;             // first entry of each bucket, -1 none; a power of two in size
  std::int64_t gridMaxWidth_ = 0;          // widest box filed since the last rebuild, units
  std::vector<std::uint64_t> marks_;       // see HitMarks
  int targetCount_ = 0;                    // live non-friendly objects
  std::vector<std::size_t> changedSlots_;  // see ChangedHitBoxes
  bool recordingChanges_ = false;
  bool inPass_ = false;  // UpdateObjects is running: targets_ follows the objects
  CObject* updateStart_ = nullptr;
  CPlayerLink* player_;
  CObjectWorld* world_;
};

// Draws one object with the current camera.
void DrawObject(CObject& object);

}  // namespace vq
