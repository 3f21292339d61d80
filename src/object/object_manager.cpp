#include "object/object_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/model.h"

namespace vq {
namespace {

// The record objects run when their preset has no motions at all.
const objectMotion& EmptyMotion() {
  static const objectMotion empty;
  return empty;
}

constexpr float kDespawnDistance = 600.0f;

// Requests the storage of an object: the update walk asks for the next object's. In a crowd the list order
// (depth) has nothing to do with the order of the storage, so each object's first touch
// would wait for memory; an object's turn takes far longer than a fetch, so one object of
// look-ahead hides it.
void Prefetch(const CObject& o) {
  const char* p = reinterpret_cast<const char*>(&o);
  for (std::size_t at = 0; at < sizeof(CObject); at += 64) __builtin_prefetch(p + at);
}

}  // namespace

CObject::CObject() : hitList(kHitListSize) {}

void CObject::Reset(const objectPreset* p, CObjectManager* m) {
  static_cast<objectFields&>(*this) = objectFields{};
  preset = p;
  manager = m;
  motionRecord = &MotionRecord(*p, 0);
  hitList.clear();
  loopingSounds.clear();
  links.clear();
  movementRing.clear();
  facingRing.clear();
}

const objectMotion& MotionRecord(const objectPreset& preset, int motion) {
  if (motion < 0 || motion >= static_cast<int>(preset.motions.size())) return EmptyMotion();
  return preset.motions[motion];
}

CObjectManager::CObjectManager(CPlayerLink* player, CObjectWorld* world) : pool_(32), player_(player), world_(world) {}

CObjectManager::~CObjectManager() {
  while (!list_.empty()) {
    CObject* o = &list_.front();
    list_.pop_front();
    Destroy(o);
  }
  // The pool destroys every object it made, recycled ones included.
  recycled_.clear();
  targets_.clear();
}

CObject* CObjectManager::SpawnObject(const spawnRecord& r, const objectPreset* preset) {
  if (preset == nullptr) return nullptr;
  CObject* o = nullptr;
  if (!recycled_.empty()) {
    o = &recycled_.front();
    recycled_.pop_front();
  } else {
    o = pool_.construct();
    if (o == nullptr) {
      LogError("object pool: out of memory");
      return nullptr;
    }
  }
  o->Reset(preset, this);
  o->id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;  // 0 means removed
  if (preset->model != -1) {
    o->model = MV1DuplicateModel(preset->model);
    if (MV1GetAnimNum(o->model) > 0) o->animAttach = MV1AttachAnim(o->model, 0, -1, true);
    const float s = preset->modelScale;
    MV1SetScale(o->model, VGet(s, s, s));
    MV1SetSpcColorScale(o->model, GetColorF(0.0f, 0.0f, 0.0f, 0.0f));
  }
  if (preset->collisionModel != -1) {
    o->collisionModel = MV1DuplicateModel(preset->collisionModel);
    MV1SetupCollInfo(o->collisionModel, -1, 2, 2, 1);
  }
  int motion = r.motion;
  if (motion < 0 || (motion >= preset->motionTotal && preset->motionTotal > 0)) {
    LogWarning("data\\object\\%s.srb: start motion %d outside 0..%d; motion 0 is used", preset->name.c_str(), motion,
               preset->motionTotal - 1);
    motion = 0;
  }
  // Facing and position are set before the start motion: watch_target turns the object
  // towards the player from them, and the rotation is set up for the facing it ends with.
  o->facing = r.facing;
  o->x = r.x;
  o->y = r.y;
  o->z = r.z;
  SetMotion(*o, motion);
  o->HP = preset->HP;
  o->lastStruckBy = 0;
  o->damageFlash = 0;
  o->keepAlive = r.keepAlive;
  o->hasLifetime = r.lifetime > 0;
  o->lifetime = r.lifetime;
  o->friendly = r.friendly;
  o->parent = r.parent;
  PlaceModels(*o);
  list_.push_front(*o);
  ++count_;
  if (!o->friendly) {
    ++targetCount_;
    // Each pass starts with a rebuild; removed entries pile up only while no pass runs
    // (a paused stage that still spawns), so a spawn then drops them now and again.
    if (!inPass_ && targets_.size() >= 2 * static_cast<std::size_t>(count_) + 32) RebuildHitTargets();
    if (o->hitSlot < 0) {
      o->hitSlot = static_cast<int>(targets_.size());
      targets_.push_back({o, o->id});
      grid_.Add();
      RefreshHitTarget(*o);
    }
  }
  return o;
}

void CObjectManager::Destroy(CObject* o) {
  if (o->model != -1) MV1DeleteModel(o->model);
  if (o->collisionModel != -1) MV1DeleteModel(o->collisionModel);
  for (const childLink& c : o->links) c.child->parent = nullptr;
  if (o->parent != nullptr) {
    auto& siblings = o->parent->links;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [o](const childLink& c) { return c.child == o; }),
                   siblings.end());
  }
  DeleteLoopingSounds(*o);
  if (!o->friendly) --targetCount_;
  if (o->hitSlot >= 0) grid_.Update(static_cast<std::size_t>(o->hitSlot), CHitGrid::box{});
  o->hitSlot = -1;
  o->parent = nullptr;
  o->links.clear();
  o->id = 0;
  recycled_.push_front(*o);
}

void CObjectManager::UpdateObjects() {
  if (slowLevel_ > 0) {
    if (slowPhase_ > 0) {
      --slowPhase_;
    } else {
      slowPhase_ = slowLevel_;
    }
  }
  if (updateStart_ == nullptr) return;
  RebuildHitTargets();
  inPass_ = true;

  const float px = player_->PlayerX(), py = player_->PlayerY();
  auto prev = list_.before_begin();
  while (&*std::next(prev) != updateStart_) ++prev;
  auto it = std::next(prev);
  while (it != list_.end()) {
    CObject& o = *it;
    if (std::next(it) != list_.end()) Prefetch(*std::next(it));
    bool remove = false;
    const int resist = o.preset->slowMagicResist;
    if (slowLevel_ > 0 && (resist == 0 || (resist == 2 && slowPhase_ == slowLevel_))) {
      const int r = CheckObjectHits(o);
      if (r != -1) ChangeMotion(o, r);
      RefreshHitTarget(o);
    } else {
      if (!o.keepAlive && (std::fabs(o.x - px) > kDespawnDistance || std::fabs(o.y - py) > kDespawnDistance)) {
        remove = true;
      } else if (o.hasLifetime && o.hitStop <= 0 && o.lifetime == 0) {
        remove = true;
      } else {
        if (o.hasLifetime && o.hitStop <= 0) --o.lifetime;
        StepObject(o);
        const int end = AdvanceAnimation(o);
        if (end == 2) world_->AddScore(o.preset->SCORE);
        remove = end != 0;
        if (!remove) RefreshHitTarget(o);
      }
    }
    // Objects spawned during this step went to the front; find this one's predecessor again.
    while (std::next(prev) != it) ++prev;
    if (remove) {
      if (updateStart_ == &o) updateStart_ = std::next(it) == list_.end() ? nullptr : &*std::next(it);
      it = list_.erase_after(prev);
      --count_;
      Destroy(&o);
    } else {
      prev = it;
      ++it;
    }
  }
  inPass_ = false;
}

void CObjectManager::SortObjectsByDepth() {
  // The order is that of a stable sort by z, greatest first (slist::sort, a merge sort
  // of the links, gave it before). Merging the links themselves jumps between objects
  // scattered in memory log n times per object; instead the list is read once into an
  // array of keys, which is sorted and then relinked. Between frames the order barely
  // changes (spawns go to the front, a few objects step in depth), so the array is
  // repaired by insertion and relinked only when something moved.
  std::swap(depthKeys_, previousKeys_);
  depthKeys_.clear();
  bool inOrder = true, comparable = true;
  float last = std::numeric_limits<float>::infinity();
  // The walk follows the list through scattered storage; last frame's order names the
  // objects about to come, requested kAhead objects early (a wrong guess costs a fetch).
  constexpr std::size_t kAhead = 8;
  for (CObject& o : list_) {
    const std::size_t i = depthKeys_.size();
    if (i + kAhead < previousKeys_.size()) {
      const CObject* ahead = previousKeys_[i + kAhead].object;
      __builtin_prefetch(&ahead->z);
      __builtin_prefetch(&ahead->link);
    }
    if (std::isnan(o.z)) comparable = false;
    if (o.z > last) inOrder = false;
    last = o.z;
    depthKeys_.push_back({o.z, &o});
  }
  if (!comparable) {
    // A NaN depth compares with nothing: where it ends up is whatever the merge does.
    list_.sort([](const CObject& a, const CObject& b) { return a.z > b.z; });
  } else if (!inOrder) {
    SortDepthKeys();
    list_.clear();  // normal links: forgets the nodes without touching them
    for (std::size_t i = depthKeys_.size(); i-- > 0;) {
      if (i >= kAhead) __builtin_prefetch(&depthKeys_[i - kAhead].object->link, 1);
      list_.push_front(*depthKeys_[i].object);
    }
  }
  updateStart_ = list_.empty() ? nullptr : &list_.front();
}

void CObjectManager::SortDepthKeys() {
  // Insertion while the moves stay few (the usual frame), else a merge sort; both stable.
  const std::size_t n = depthKeys_.size();
  std::size_t budget = 8 * n + 64;
  std::size_t i = 1;
  for (; i < n && budget > 0; ++i) {
    const depthKey key = depthKeys_[i];
    std::size_t j = i;
    for (; j > 0 && key.z > depthKeys_[j - 1].z && budget > 0; --j, --budget) depthKeys_[j] = depthKeys_[j - 1];
    depthKeys_[j] = key;
    if (j > 0 && key.z > depthKeys_[j - 1].z) break;  // budget spent mid-move: the merge finishes
  }
  if (i >= n && budget > 0) return;
  // Bottom-up merge sort between the keys and a scratch array kept across frames.
  previousKeys_.resize(n);
  std::vector<depthKey>* from = &depthKeys_;
  std::vector<depthKey>* to = &previousKeys_;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) (*to)[out++] = (*from)[b].z > (*from)[a].z ? (*from)[b++] : (*from)[a++];
      while (a < mid) (*to)[out++] = (*from)[a++];
      while (b < hi) (*to)[out++] = (*from)[b++];
    }
    std::swap(from, to);
  }
  if (from != &depthKeys_) depthKeys_.swap(previousKeys_);
}

void CObjectManager::RebuildHitTargets() {
  // Filled from the back, so that the list head ends up last.
  std::size_t n = static_cast<std::size_t>(targetCount_);
  targets_.resize(n);
  // Objects spawned during the pass join the same table.
  grid_.Reset(n);
  // The walk follows the list through storage scattered in memory. The order changes
  // little from one frame to the next, so the entries of the previous rebuild (still in
  // the array below the slot being written) name the objects about to come: they are
  // requested kAhead objects early. A wrong guess costs only a needless fetch.
  constexpr std::size_t kAhead = 8;
  for (CObject& o : list_) {
    if (o.friendly) continue;
    if (n > kAhead) {
      const char* ahead = reinterpret_cast<const char*>(targets_[n - 1 - kAhead].object);
      __builtin_prefetch(ahead);
      __builtin_prefetch(reinterpret_cast<const char*>(&o.link) - reinterpret_cast<const char*>(&o) + ahead);
    }
    o.hitSlot = static_cast<int>(--n);
    targets_[n] = {&o, o.id};
    grid_.Place(n, HitBoxOf(o));
  }
}

void CObjectManager::DrawObjectsBehind(float z) {
  for (CObject& o : list_) {
    if (!(o.z > z)) break;
    DrawObject(o);
  }
}

void CObjectManager::DrawAllObjects() {
  for (CObject& o : list_) DrawObject(o);
}

}  // namespace vq
