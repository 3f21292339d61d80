#pragma once
// The live objects of one map: storage, spawning, the per-frame update with its
// removal rules and time-slowing, depth sorting and the two drawing passes.
#include <boost/intrusive/slist.hpp>
#include <algorithm>
#include <boost/pool/object_pool.hpp>
#include <cstdint>
#include <limits>
#include <vector>

#include "object/hit_grid.h"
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
  // each with its hit box in world units in the hit grid under the same slot: entry i is
  // the (size - 1 - i)-th object from the list head, so walking from the last index down
  // to 0 walks the list from its head; objects spawned during that walk are appended and
  // lie past the index the walk started from, as they lie before the head in the list.
  // The walk reads the boxes of the entries the grid names near the attack, and an
  // object's storage only when its box meets the attack.
  //
  // During UpdateObjects an entry follows its object: the entries are rebuilt when the
  // pass starts (objects may have been moved between frames), and an object's entry is
  // refreshed after its own turn (its motion step moves it), whenever a motion starts
  // (SetMotion, also on objects struck by others) and when it dies (ApplyDamage).
  // Outside a pass, PrepareHitTargets rebuilds them.
  struct hitTarget {
    CObject* object = nullptr;
    std::uint32_t id = 0;
  };
  const std::vector<hitTarget>& HitTargets() const { return targets_; }
  CHitGrid& HitGrid() { return grid_; }
  void PrepareHitTargets() {
    if (!inPass_) RebuildHitTargets();
  }
  // Brings the object's entry up to date after a change of position, facing, motion or
  // death (nothing for friendly objects).
  void RefreshHitTarget(CObject& object) {
    if (object.hitSlot < 0) return;
    grid_.Update(static_cast<std::size_t>(object.hitSlot), HitBoxOf(object));
  }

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
  // Rebuilds targets_ and the grid from the list (drops removed entries, follows a new order).
  void RebuildHitTargets();
  // Sorts depthKeys_ by z, greatest first, keeping the order of equal keys.
  void SortDepthKeys();
  static CHitGrid::box HitBoxOf(const CObject& object);

  // Storage: the first block holds 32 objects, each further block twice as many.
  boost::object_pool<CObject> pool_;
  int slowLevel_ = 0;
  int slowPhase_ = 0;
  int count_ = 0;
  std::uint32_t nextId_ = 1;  // identity of the next spawn (see CObject::id)
  objectList list_;
  objectList recycled_;             // removed objects whose storage waits for the next spawn
  std::vector<hitTarget> targets_;  // see HitTargets
  CHitGrid grid_;                   // beside targets_
  int targetCount_ = 0;             // live non-friendly objects
  bool inPass_ = false;             // UpdateObjects is running: targets_ follows the objects
  CObject* updateStart_ = nullptr;
  struct depthKey {
    float z;
    CObject* object;
  };
  std::vector<depthKey> depthKeys_;     // the list's order at the last sort
  std::vector<depthKey> previousKeys_;  // the order before it; scratch of the merge sort
  CPlayerLink* player_;
  CObjectWorld* world_;
};

// Draws one object with the current camera.
void DrawObject(CObject& object);

}  // namespace vq
