// Hit detection between the player, objects and friendly objects, damage with its link
// propagation, hit spawns, item effects, and the player's queries against solid objects.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>

#include "core/sintable.h"
#include "object/object.h"
#include "object/object_manager.h"
#include "platform/model.h"
#include "platform/sound.h"

namespace vq {
namespace {

// Lower and upper are y edges; RectsOverlap compares them strictly, so rectangles that only touch
// do not meet.
struct rect {
  int left = 0, lower = 0, right = 0, upper = 0;
};

// A box relative to the object's position, mirrored for an object facing left; the
// position is truncated to whole units first.
rect WorldBox(const CObject& o, int left, int lower, int right, int upper) {
  // Positions are bounded before the conversion: box values are within +-kMaxBoxValue, so
  // every sum below stays inside int.
  constexpr float kMaxPosition = 1.0e9f;
  // The clamped position is truncated toward zero; example at x 12.7 with box -5..8: facing right
  // gives 7..20, facing left 4..17.
  const int x = static_cast<int>(std::clamp(o.x, -kMaxPosition, kMaxPosition));
  const int y = static_cast<int>(std::clamp(o.y, -kMaxPosition, kMaxPosition));
  rect r;
  if (o.facing == 1) {
    r.left = x - right;
    r.right = x - left;
  } else {
    r.left = x + left;
    r.right = x + right;
  }
  r.lower = y + lower;
  r.upper = y + upper;
  return r;
}

rect HitRect(const CObject& o) {
  const objectMotion& m = o.Motion();
  return WorldBox(o, m.hitLeft, m.hitLower, m.hitRight, m.hitUpper);
}

rect PlayerRect(const playerBox& b) { return rect{b.left, b.bottom, b.right, b.top}; }

bool Overlap(const rect& a, const rect& b) {
  return RectsOverlap(a.left, a.lower, a.right, a.upper, b.left, b.lower, b.right, b.upper);
}

// The attack box of an object in world units: a rectangle, or a segment for a line.
struct attackShape {
  bool line = false;
  rect box;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
};

attackShape AttackShape(const CObject& o) {
  const objectMotion& m = o.Motion();
  attackShape a;
  a.line = m.atkLine;
  if (!a.line) {
    a.box = WorldBox(o, m.atkLeft, m.atkLower, m.atkRight, m.atkUpper);
    return a;
  }
  // A line starts lineX and lineY from the untruncated position, not mirrored by facing, and runs
  // lineLength along lineAngle: angle 0 and length 100 end 100 units right of the start.
  a.x1 = o.x + m.lineX;
  a.y1 = o.y + m.lineY;
  float s = 0.0f, c = 0.0f;
  FastSinCos(o.lineAngle, &s, &c);
  a.x2 = a.x1 + c * m.lineLength;
  a.y2 = a.y1 + s * m.lineLength;
  return a;
}

bool AttackMeets(const attackShape& a, const rect& target) {
  if (!a.line) return Overlap(a.box, target);
  return SegmentHitsRect(a.x1, a.y1, a.x2, a.y2, target.left, target.lower, target.right, target.upper);
}

void SpawnHitEffect(CObject& o, float x, float y, int motion) {
  // Nothing is spawned when the player link has no hit effect preset.
  const objectPreset* effect = o.manager->Player().HitEffectPreset();
  if (effect == nullptr) return;
  spawnRecord r;
  r.x = x;
  r.y = y;
  r.z = o.z;
  r.facing = o.facing;
  r.motion = motion;
  o.manager->SpawnObject(r, effect);
}

// atk_hit_call or damage_hit_call; realHit false turns an attack call into a hit spark.
void SpawnHitCall(CObject& o, const spawnEntry& call, bool realHit) {
  if (!call.enabled) return;
  if (realHit) {
    SpawnEntry(o, call, nullptr);
    return;
  }
  // The copy keeps the call's placement fields; only the preset becomes the hit effect and the
  // motion becomes 3.
  spawnEntry spark = call;
  spark.preset = o.manager->Player().HitEffectPreset();
  spark.motion = 3;
  SpawnEntry(o, spark, nullptr);
}

// Cross product sign of (b - a) x (p - a).
float Side(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  const float d1 = Side(cx, cy, dx, dy, ax, ay), d2 = Side(cx, cy, dx, dy, bx, by);
  const float d3 = Side(ax, ay, bx, by, cx, cy), d4 = Side(ax, ay, bx, by, dx, dy);
  // Both pairs of ends must lie strictly on opposite sides; a zero, an end lying on the other
  // line, counts as no crossing.
  return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
         ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

// Refusals set result back to previous, the value TouchItem saw before the item jump, so a refused
// teleport also drops the jump.
void ItemEffect(CObject& o, const objectMotion& m, int& result, int previous) {
  CPlayerLink& player = o.manager->Player();
  CObjectWorld& world = o.manager->World();
  switch (m.itemKind) {
    case ItemKind::Supply:
      switch (static_cast<ItemSupply>(m.itemP1)) {
        case ItemSupply::Ammo1:
          player.AddAmmo(1);
          break;
        case ItemSupply::Ammo5:
          player.AddAmmo(5);
          break;
        case ItemSupply::Ammo20:
          player.AddAmmo(20);
          break;
        case ItemSupply::Ammo100:
          player.AddAmmo(100);
          break;
        case ItemSupply::Health25:
          player.AddHealth(25);
          break;
        case ItemSupply::Health50:
          player.AddHealth(50);
          break;
        case ItemSupply::Health100:
          player.AddHealth(100);
          break;
        case ItemSupply::Magic250:
          player.AddMagic(250);
          break;
        case ItemSupply::Magic500:
          player.AddMagic(500);
          break;
        case ItemSupply::Magic1000:
          player.AddMagic(1000);
          break;
        case ItemSupply::OwnHP8:
          // Heals the item object itself, capped at its preset's HP.
          o.HP = std::min(o.HP + 8, o.preset->HP);
          break;
        case ItemSupply::ExtraLife:
          player.AddLives(1);
          break;
        case ItemSupply::StageGoal:
          world.ClearStage();
          o.manager->EndSlowing();
          break;
        default:
          break;
      }
      break;
    case ItemKind::Teleport:
      if (m.itemP1 == static_cast<int>(TeleportMode::ToPoint)) {
        player.SetPlayerPosition(static_cast<float>(m.itemP2), static_cast<float>(m.itemP3), player.PlayerZ());
      } else if (m.itemP1 == static_cast<int>(TeleportMode::Ahead)) {
        if (player.Invincibility() > 0) {
          result = previous;
          break;
        }
        const float tx = o.facing == 1 ? o.x - m.itemP2 : o.x + m.itemP2;
        const float px = player.PlayerX(), py = player.PlayerY(), pz = player.PlayerZ();
        // A true SideProbe from the player's x across the distance to the target, between 7 and 35
        // units above the player, cancels the teleport.
        if (world.SideProbe(px, py + 7.0f, py + 35.0f, pz, tx - px)) {
          result = previous;
          break;
        }
        player.SetPlayerPosition(tx, o.y + m.itemP3, pz);
      }
      break;
    case ItemKind::Scenario:
      world.StartScenario(m.itemP1, m.itemP2 == 0);
      break;
    case ItemKind::CameraShake:
      // itemP1 is halved with integer division for both amounts: 9 gives 4 and 4.
      world.ShakeCamera(m.itemP1 / 2, m.itemP1 / 2, m.itemP2);
      break;
    default:
      break;
  }
}

// Rescales each positional looping sound by the object's current distance to the player, down to 0
// beyond radius plus fade; other looping sounds keep their volume.
void UpdateLoopingVolumes(CObject& o) {
  const CPlayerLink& player = o.manager->Player();
  const float factor = o.manager->World().SeVolumeFactor();
  for (const loopingSound& s : o.loopingSounds) {
    if (!s.positional) continue;
    const float dx = o.x - player.PlayerX(), dy = o.y - player.PlayerY();
    bool audible = false;
    const float volume = PositionalVolume(s.volume, factor, s.radius, s.fade, std::sqrt(dx * dx + dy * dy), &audible);
    ChangeVolumeSoundMem(static_cast<int>(volume), s.handle);
  }
}

}  // namespace

// Strict: 0..10 and 10..20 share an edge and do not overlap.
bool RectsOverlap(int l1, int b1, int r1, int t1, int l2, int b2, int r2, int t2) {
  return l1 < r2 && l2 < r1 && b1 < t2 && b2 < t1;
}

// Inside means within the closed rectangle; a segment crossing a diagonal strictly
// (end points not on it) also hits.
bool SegmentHitsRect(float x1, float y1, float x2, float y2, int left, int lower, int right, int upper) {
  auto inside = [&](float x, float y) { return x >= left && x <= right && y >= lower && y <= upper; };
  if (inside(x1, y1) || inside(x2, y2)) return true;
  const float l = static_cast<float>(left), r = static_cast<float>(right);
  const float b = static_cast<float>(lower), t = static_cast<float>(upper);
  // With both ends outside, a segment through the rectangle is caught by strictly crossing either
  // diagonal.
  return SegmentsCross(x1, y1, x2, y2, l, b, r, t) || SegmentsCross(x1, y1, x2, y2, l, t, r, b);
}

int ApplyDamage(CObject& o, int delta, bool forcedKill, bool hitStop, bool propagate, bool allowJump) {
  // The delta is added to HP before links are followed or the outcome is decided.
  o.HP += delta;
  // Propagation goes one level only, since the linked calls pass propagate false. Hit stop crosses
  // only links that share it, and the same flag lets the linked object jump, started here with
  // ChangeMotion.
  if (propagate) {
    if (o.parent != nullptr && o.ownLink.shareDamage) {
      const bool share = o.ownLink.shareHitStop;
      const int r = ApplyDamage(*o.parent, delta, false, hitStop && share, false, share);
      if (r != -1) ChangeMotion(*o.parent, r);
    }
    for (const childLink& c : o.links) {
      if (!c.flags.shareDamage) continue;
      const bool share = c.flags.shareHitStop;
      const int r = ApplyDamage(*c.child, delta, false, hitStop && share, false, share);
      if (r != -1) ChangeMotion(*c.child, r);
    }
  }
  const objectMotion& m = o.Motion();
  // Survived: the jump motion only with allowJump and damage_hit_jump, hit stop of hitRockLength
  // when asked, and five flash draws.
  if (o.HP > 0 && !forcedKill) {
    int result = -1;
    if (allowJump && m.damageHitJump) result = m.damageHitMotion;
    if (hitStop) o.hitStop = m.hitRockLength;
    o.damageFlash = 5;
    return result;
  }
  const int result = o.preset->motionDead;
  // RefreshHitTarget follows so the manager's hit target can reflect that HitBoxOf now gives this
  // object no box.
  o.dead = true;
  o.manager->RefreshHitTarget(o);
  // Only a forced kill arriving over a link stops here. A linked object killed by shared damage
  // still passes its death on: a child dying that way kills its death-sharing parent by forced
  // kill, which then stops here.
  if (forcedKill && !propagate) return result;
  if (o.parent != nullptr && o.ownLink.shareDeath) {
    const bool share = o.ownLink.shareHitStop;
    const int r = ApplyDamage(*o.parent, 0, true, hitStop && share, false, share);
    if (r != -1) ChangeMotion(*o.parent, r);
  }
  for (const childLink& c : o.links) {
    if (!c.flags.shareDeath) continue;
    const bool share = c.flags.shareHitStop;
    const int r = ApplyDamage(*c.child, 0, true, hitStop && share, false, share);
    if (r != -1) ChangeMotion(*c.child, r);
  }
  return result;
}

namespace {

// The x range of an attack, units, for the hit grid.
void AttackXRange(const attackShape& attack, std::int64_t* x0, std::int64_t* x1) {
  // A box attack spans its own left and right edges.
  if (!attack.line) {
    *x0 = attack.box.left;
    *x1 = attack.box.right;
    return;
  }
  // Bounded first (a NaN end widens the range to everything).
  constexpr float kFar = 4.0e9f;
  // Example: ends at 10.4 and -3.2 give the range -4..11; the clamp keeps the casts within int64.
  const float lo = std::min(attack.x1, attack.x2), hi = std::max(attack.x1, attack.x2);
  *x0 = static_cast<std::int64_t>(std::floor(lo > -kFar ? lo : -kFar));
  *x1 = static_cast<std::int64_t>(std::ceil(hi < kFar ? hi : kFar));
}

// The player's attack strikes the object: a hit spark or damage by its damage_enable,
// once per attack serial, and the dive kick bounces off.
void StruckByPlayer(CObject& o, const objectMotion& m, int& result) {
  CPlayerLink& player = o.manager->Player();
  // One hit per attack: lastStruckBy holds the serial of the player's last attack that struck this
  // object; attack type -1 is skipped.
  if (!m.hitEnable || o.dead || player.AttackType() == -1 || player.AttackSerial() == o.lastStruckBy) return;
  const rect hit = HitRect(o);
  const rect atk = PlayerRect(player.AttackBox());
  if (!Overlap(hit, atk)) return;
  // The spark sits at the centre of the overlap: hit 0..20 and attack 10..40 in x give 15.
  const int ix = (std::max(hit.left, atk.left) + std::min(hit.right, atk.right)) / 2;
  const int iy = (std::min(hit.upper, atk.upper) + std::max(hit.lower, atk.lower)) / 2;
  const float fx = static_cast<float>(ix), fy = static_cast<float>(iy);
  // Attack type 3 uses effect motion 2, others motion 0; damage_enable 0 only sparks, with motion
  // 3.
  const int effectMotion = player.AttackType() == 3 ? 2 : 0;
  switch (m.damageEnable) {
    case 0:
      SpawnHitEffect(o, fx, fy, 3);
      break;
    case 1: {
      SpawnHitEffect(o, fx, fy, effectMotion);
      const int r = ApplyDamage(o, player.AttackPower(), false, true, true, true);
      if (r != -1) result = r;
      break;
    }
    case 2: {
      // damage_enable 2 runs the damage path with 0, so hit stop, flash, links and the jump happen
      // without HP loss.
      const int r = ApplyDamage(o, 0, false, true, true, true);
      if (r != -1) result = r;
      SpawnHitEffect(o, fx, fy, effectMotion);
      break;
    }
    default:
      break;
  }
  // Once the boxes overlapped, every damage_enable value records the serial and spawns the damage
  // hit call.
  o.lastStruckBy = player.AttackSerial();
  if (player.AttackType() == 3) player.Bounce();
  SpawnHitCall(o, m.damageHitCall, true);
}

// A friendly object's attack strikes the non-friendly objects it meets, in list order
// (spawns during the walk, by hit calls, are not struck), each once while on its hit list.
void StrikeObjects(CObject& o, const objectMotion& m, int& result) {
  // PrepareHitTargets runs before the targets and the grid are read.
  CObjectManager& manager = *o.manager;
  const attackShape attack = AttackShape(o);
  manager.PrepareHitTargets();
  // Read again on each use: a strike may spawn, and so move the array.
  const std::vector<CObjectManager::hitTarget>& targets = manager.HitTargets();
  CHitGrid& grid = manager.HitGrid();
  using lanes = int __attribute__((vector_size(16)));
  // Per the grid's layout, a box (left, lower, -right, -upper) meets the attack when each lane is
  // below this one; a box without one has left kNoBox, which is below nothing.
  const lanes limit = {attack.box.right, attack.box.upper, -attack.box.left, -attack.box.lower};
  auto meets = [&](const CHitGrid::box& b) {
    if (attack.line) {
      // The segment test reads raw edges, so entries without a box are ruled out first.
      return b.left != CHitGrid::kNoBox &&
             SegmentHitsRect(attack.x1, attack.y1, attack.x2, attack.y2, b.left, b.lower, -b.negRight, -b.negUpper);
    }
    lanes v;
    std::memcpy(&v, &b, sizeof v);
    const lanes c = v < limit;
    return (c[0] & c[1] & c[2] & c[3]) != 0;
  };
  auto strike = [&](std::size_t i) {
    CObject& other = *targets[i].object;
    // A slot whose object's id no longer matches the recorded one holds another object now, or
    // none, and is skipped.
    if (other.id != targets[i].id) return;
    // A target stays immune to this attacker while its id remains in hitList.
    if (std::find(o.hitList.begin(), o.hitList.end(), other.id) != o.hitList.end()) return;
    const objectMotion& om = other.Motion();
    int r = -1;
    // Only damage_enable 1 takes HP, by atkDamage; 2 takes none, and other values skip ApplyDamage
    // yet still count as struck.
    if (om.damageEnable == 1) {
      r = ApplyDamage(other, -m.atkDamage, false, false, true, true);
    } else if (om.damageEnable == 2) {
      r = ApplyDamage(other, 0, false, false, true, true);
    }
    if (r != -1) ChangeMotion(other, r);
    o.hitList.push_back(other.id);
    if (m.atkHitJump) result = m.atkHitMotion;
    // Read after ChangeMotion, so the target's new motion decides whether the attacker's call is
    // real or a spark.
    SpawnHitCall(o, m.atkHitCall, other.Motion().damageEnable != 0);
    SpawnHitCall(other, other.Motion().damageHitCall, true);
  };
  std::int64_t x0 = 0, x1 = 0;
  AttackXRange(attack, &x0, &x1);
  // The grid yields every box that may reach the attack's x range; meets does the exact test.
  grid.ForEachCandidate(x0, x1, [&](std::size_t i) {
    if (meets(grid.Box(i))) strike(i);
  });
}

// A non-friendly object's attack meets the player's hit box: damage, knock-back, the hit
// call, and a camera shake and voice by the damage.
void AttackPlayer(CObject& o, const objectMotion& m, int& result) {
  CPlayerLink& player = o.manager->Player();
  // Attacks of 1000 damage or more ignore invincibility.
  if (player.Invincibility() != 0 && m.atkDamage < 1000) return;
  if (!AttackMeets(AttackShape(o), PlayerRect(player.HitBox()))) return;
  player.AddHealth(-m.atkDamage);
  if (m.atkMode == 0) {
    // atkMode 0 uses a fixed stun, invincibility and knock-back set instead of the motion's own.
    player.Damage(20, -1, 65, -6.8f, 5.2f, 0.18f, -0.24f, true);
  } else {
    // atkMode 1 passes -1; any other mode passes 1 when the attacker faces right and 0 when it
    // faces left.
    const int facing = m.atkMode == 1 ? -1 : (o.facing == 0 ? 1 : 0);
    player.Damage(m.atkStun, facing, m.atkInvincible, m.knockVx, m.knockVy, m.knockAx, m.knockAy, m.atkSound);
  }
  if (m.atkHitJump) result = m.atkHitMotion;
  SpawnHitCall(o, m.atkHitCall, true);
  const int d = m.atkDamage;
  // Damage of 40 or more shakes 8, 8, 14 and plays voice 14 only if the player survives; 30 to 39
  // shakes 6, 6, 5 with voice 14; less plays voice 4.
  if (d >= 40) {
    o.manager->World().ShakeCamera(8, 8, 14);
    if (player.Health() > 0) player.PlayVoice(14);
  } else if (d >= 30) {
    o.manager->World().ShakeCamera(6, 6, 5);
    player.PlayVoice(14);
  } else {
    player.PlayVoice(4);
  }
}

// The player touches the item box: its jump (unless the object is dead) and its effect.
void TouchItem(CObject& o, const objectMotion& m, int& result) {
  const rect item = WorldBox(o, m.itemLeft, m.itemLower, m.itemRight, m.itemUpper);
  if (!Overlap(item, PlayerRect(o.manager->Player().HitBox()))) return;
  // previous lets ItemEffect undo the jump when it refuses the teleport.
  const int previous = result;
  // A dead object still applies its item effect; only the jump is withheld.
  if (m.itemHitJump && !o.dead) result = m.itemHitMotion;
  ItemEffect(o, m, result, previous);
}

}  // namespace

int CheckObjectHits(CObject& o) {
  const objectMotion& m = o.Motion();
  // Hit stop is read before the checks, so only a freeze already running holds the motion; one
  // begun by a hit this frame does not.
  const int h0 = o.hitStop;
  int result = -1;
  StruckByPlayer(o, m, result);
  // The object's own attack acts from atkFirstFrame: a friendly one strikes objects, any other the
  // player.
  if (m.atkEnabled && o.motionFrame >= m.atkFirstFrame) {
    if (o.friendly) {
      StrikeObjects(o, m, result);
    } else {
      AttackPlayer(o, m, result);
    }
  }
  if (m.itemEnabled) TouchItem(o, m, result);
  UpdateLoopingVolumes(o);
  // A frozen object keeps its motion; what the hits did to it and to others stands.
  if (h0 > 0 && !o.dead) return -1;
  return result;
}

CHitGrid::box CObjectManager::HitBoxOf(const CObject& o) {
  // Removed (id 0), dead or hit-disabled objects get the default box, whose left is kNoBox.
  if (o.id == 0 || o.dead || !o.Motion().hitEnable) return CHitGrid::box{};
  const rect r = HitRect(o);
  return {r.left, r.lower, -r.right, -r.upper};
}

objectFloorHit CObjectManager::FindObjectFloor(float x, float y, float z, float dy) const {
  objectFloorHit out;
  for (const CObject& o : list_) {
    if (!o.preset->collisionFloor || o.collisionModel == -1) continue;
    // The probe runs down from 10 above y to 3 past y + dy.
    const MV1_COLL_RESULT_POLY hit =
        MV1CollCheck_Line(o.collisionModel, -1, VGet(x, y + 10.0f, z), VGet(x, y + dy - 3.0f, z));
    if (hit.HitFlag == 0) continue;
    out.hit = true;
    out.y = hit.HitPosition.y;
    // The first object in list order whose floor the probe meets wins, not the nearest; carry is
    // its motion's slide, mirrored when it faces left.
    out.carry = o.facing == 1 ? -o.Motion().slide : o.Motion().slide;
    return out;
  }
  return out;
}

bool CObjectManager::HitObjectWall(float x, float y1, float y2, float z, float reach) const {
  for (const CObject& o : list_) {
    if (!o.preset->collisionWall || o.collisionModel == -1) continue;
    // The wall probe runs from (x, y1) to (x + reach, y2).
    if (MV1CollCheck_Line(o.collisionModel, -1, VGet(x, y1, z), VGet(x + reach, y2, z)).HitFlag != 0) return true;
  }
  return false;
}

bool CObjectManager::HitObjectCeiling(float x, float y, float z, float length) const {
  for (const CObject& o : list_) {
    if (!o.preset->collisionCeiling || o.collisionModel == -1) continue;
    // The ceiling probe runs up from 0.1 above y to y + length.
    if (MV1CollCheck_Line(o.collisionModel, -1, VGet(x, y + 0.1f, z), VGet(x, y + length, z)).HitFlag != 0) return true;
  }
  return false;
}

}  // namespace vq
