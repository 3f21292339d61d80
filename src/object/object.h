#pragma once
// One live object of the current map. Owned by the map's CObjectManager; everything
// else refers to it without owning it.
#include <boost/circular_buffer.hpp>
#include <boost/intrusive/slist_hook.hpp>
#include <cstdint>
#include <vector>

#include "object/object_preset.h"

namespace vq {

class CObject;
class CObjectManager;

// Link behaviour between a parent and one linked child (rule values 1 or 3 seen from
// the parent, 2 or 3 seen from the child).
struct linkFlags {
  bool shareHitStop = false;
  bool shareDamage = false;
  bool shareDeath = false;
};

struct childLink {
  CObject* child = nullptr;
  linkFlags flags;
};

struct loopingSound {
  int entry = -1;  // the motion's sound entry that started it
  int handle = -1;
  bool positional = false;
  int volume = 0;
  float radius = 0.0f;
  float fade = 0.0f;
};

struct movementStep {
  float dx = 0.0f, dy = 0.0f;
};

// 2D picture transform (the x and y rows of a scale-then-rotate matrix):
// x' = xx * x + yx * y, y' = xy * x + yy * y.
struct pictureTransform {
  float xx = 1.0f, xy = 0.0f, yx = 0.0f, yy = 1.0f;
};

inline constexpr int kHitListSize = 5;

// The plain state of an object; reset as a whole when its storage is reused.
struct objectFields {
  const objectPreset* preset = nullptr;
  CObjectManager* manager = nullptr;
  const objectMotion* motionRecord = nullptr;  // the record of `motion` (see CObject::Motion)
  // The fields the hit tests of friendly attacks read of every other object share this
  // first cache line with motionRecord.
  // Identity within the owning manager: unique per spawn, counted from 1; 0 once the
  // object is removed. References held across frames compare it (object_ref.h).
  std::uint32_t id = 0;
  // Index of the object's entry in its manager's hit targets (non-friendly objects), or -1.
  int hitSlot = -1;
  bool dead = false;
  bool friendly = false;
  int facing = 0;  // 0 right, 1 left
  float x = 0.0f, y = 0.0f, z = 0.0f;

  int HP = 0;
  int motionFrame = 0;
  int collisionModel = -1;
  int cellIndex = 0;
  int cellCountdown = 0;
  int model = -1;
  int animAttach = -1;
  float animTime = 0.0f;
  float gravityVx = 0.0f, gravityVy = 0.0f;
  float randomVx = 0.0f, randomVy = 0.0f;
  float moveAngle = 0.0f;  // radians
  float vectorVx = 0.0f, vectorVy = 0.0f;
  float extraSpeed = 0.0f;
  int retargetCountdown = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  float rotation = 0.0f;  // radians
  pictureTransform transform;
  int multiHitCountdown = 0;
  float lineAngle = 0.0f;
  int lastStruckBy = 0;
  int hitStop = 0;
  int effectValue = 0;
  int damageFlash = 0;
  bool keepAlive = false;
  CObject* parent = nullptr;
  bool followFacing = false;
  linkFlags ownLink;  // this object's rules towards its parent
  bool followX = false, followY = false;
  int motion = 0;
  bool hasLifetime = false;
  int lifetime = 0;
};

// The containers keep their storage when an object's storage is reused for the next
// object, so a steady state of spawning and removing allocates nothing.
class CObject : public objectFields {
 public:
  CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // Makes the storage a fresh object of preset (containers emptied, capacity kept).
  void Reset(const objectPreset* preset, CObjectManager* manager);

  // The motion record the object runs (an empty record when the preset has none).
  const objectMotion& Motion() const { return *motionRecord; }
  // +1 facing right, -1 facing left.
  float Dir() const { return facing == 0 ? 1.0f : -1.0f; }
  bool IsFrozen() const { return hitStop > 0; }

  boost::intrusive::slist_member_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>> link;

  // Ids (CObject::id) of the last kHitListSize objects struck. Ids, not addresses: a
  // removed object's storage goes to the next spawn at once, which must not inherit it.
  boost::circular_buffer<std::uint32_t> hitList;
  std::vector<loopingSound> loopingSounds;
  std::vector<childLink> links;
  boost::circular_buffer<movementStep> movementRing;
  boost::circular_buffer<int> facingRing;
};

// The record of motion m of a preset, or an empty record outside its motions.
const objectMotion& MotionRecord(const objectPreset& preset, int motion);

// Parameters of SpawnObject.
struct spawnRecord {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  int facing = 0;
  int motion = 0;
  int lifetime = 0;  // frames; 0 = unlimited
  bool keepAlive = false;
  bool friendly = false;
  CObject* parent = nullptr;
};

// Motion interpreter (one frame and its parts).
void SetMotion(CObject& object, int motion);
// Deletes the looping sounds and starts the motion. A motion outside
// 0..motion_total - 1 is refused with a warning; the object keeps its motion.
bool ChangeMotion(CObject& object, int motion);
void StepObject(CObject& object);
// Returns the motion to jump to, or -1.
int MoveObject(CObject& object, float dir);
// 0 keep, 1 remove, 2 remove and award the score.
int AdvanceAnimation(CObject& object);
// Spawns one spawn entry of `spawner` (position, facing and angle rules); `link` may be null.
CObject* SpawnEntry(CObject& spawner, const spawnEntry& entry, const linkEntry* link);
// Angle of the 2D picture in radians, clockwise on screen like billboards: the rotation,
// and with the vector movement's rotate-picture flag the turn that makes the picture
// point the way the movement angle moves it.
float PictureAngle(const CObject& object);
// Rebuilds the 2D picture transform from scale and PictureAngle.
void BuildTransform(CObject& object);
// Moves the object's models to its position and refreshes its collision model.
void PlaceModels(CObject& object);
void DeleteLoopingSounds(CObject& object);

// Volume of a positional sound `distance` units from the player (x and y): full up to
// the radius, falling linearly to 0 over the fade length, 0 beyond. `audible` is false
// when the sound lies beyond radius + fade (a one-shot sound is then not played).
float PositionalVolume(float volume, float factor, float radius, float fade, float distance, bool* audible);

// Hits.
int CheckObjectHits(CObject& object);
int ApplyDamage(CObject& object, int delta, bool forcedKill, bool hitStop, bool propagate, bool allowJump);
// True when two rectangles overlap (strict: touching edges do not).
bool RectsOverlap(int l1, int b1, int r1, int t1, int l2, int b2, int r2, int t2);
// True when the segment (x1, y1)-(x2, y2) meets the rectangle.
bool SegmentHitsRect(float x1, float y1, float x2, float y2, int left, int lower, int right, int upper);

}  // namespace vq
