// The motion interpreter: starting motions, one frame of an object, movement with the
// map probes, the animation and its end rule, and spawning of child objects.
#include <algorithm>
#include <cmath>

#include "core/sintable.h"
#include "object/object.h"
#include "object/object_manager.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace vq {
namespace {

constexpr float kPi = 3.1415927f;

// std::remainder against 2π brings the angle into -π..π; for example, 4.0 becomes 4.0 - 6.283 ≈
// -2.28.
float WrapAngle(float a) { return std::remainder(a, 2.0f * kPi); }

// The angle is counter-clockwise from +x, so an angle of π/2 with speed 3 gives a velocity of
// about (0, 3).
void Velocity(float angle, float speed, float* vx, float* vy) {
  float s = 0.0f, c = 0.0f;
  FastSinCos(angle, &s, &c);
  *vx = c * speed;
  *vy = s * speed;
}

// Line angle of a line-shaped attack box that follows the movement angle.
float FollowingLineAngle(const CObject& o, const objectMotion& m) {
  float a = m.lineTurn + o.moveAngle;
  // An object facing left (1) mirrors the line about the vertical. For example, a move angle of
  // 0.5 with a line turn of 0.1 gives π - 0.6 ≈ 2.54.
  return o.facing == 1 ? kPi - a : a;
}

// Turns the movement angle towards (tx, ty) and sets the velocity from it.
void Steer(CObject& o, const objectMotion& m, float tx, float ty, float speed, bool dirX, float dir, bool add) {
  // With dirX set, the horizontal distance is multiplied by the direction factor, so the target is
  // seen in the object's own facing frame.
  const float ddx = dirX ? dir * (tx - o.x) : tx - o.x;
  const float wanted = std::atan2(ty - o.y, ddx);
  float turn = wanted - o.moveAngle;
  // The wanted turn is folded into -π..π so the object turns the short way. For example, wanted
  // 3.0 against a move angle of -3.0 is 6.0, folded to about -0.28.
  if (turn > kPi) turn -= 2.0f * kPi;
  if (turn < -kPi) turn += 2.0f * kPi;
  // The limit is stored as a negated angle; its size is what bounds the turn.
  const float limit = std::fabs(m.turnLimit);
  if (turn > limit) turn = limit;
  if (turn < -limit) turn = -limit;
  o.moveAngle += turn;
  // The initial angle is an offset kept on every steering step. The random initial angle
  // (1000, stored as -17.453293) only chose the start direction in SetMotion; adding its
  // marker value would throw the object about 1000 degrees off its target every step.
  if (!IsSpecialAngle(m.initialAngle)) o.moveAngle += m.initialAngle;
  float vx = 0.0f, vy = 0.0f;
  Velocity(o.moveAngle, speed, &vx, &vy);
  // Only mode 6 adds: each frame's steered velocity piles onto the last, so the object gathers
  // speed towards the player instead of flying at a set speed.
  if (add) {
    o.vectorVx += vx;
    o.vectorVy += vy;
  } else {
    o.vectorVx = vx;
    o.vectorVy = vy;
  }
}

// Steering towards a point, or straight onto it when it is less than 5 units away.
void SteerToPoint(CObject& o, const objectMotion& m, float tx, float ty, float speed, float dir) {
  // Inside the 5-unit box, the vector velocity becomes the remaining gap, so the vector part of
  // the next move covers it exactly instead of orbiting the point.
  if (std::fabs(tx - o.x) < 5.0f && std::fabs(ty - o.y) < 5.0f) {
    o.vectorVx = tx - o.x;
    o.vectorVy = ty - o.y;
    return;
  }
  Steer(o, m, tx, ty, speed, false, dir, false);
}

void VectorMovement(CObject& o, const objectMotion& m, float dir) {
  // The countdown decides how often steering runs. With an interval of 1 it stays 0 and steering
  // runs every frame. With 3 it steers, skips three frames, then steers on the fourth. With 0 it
  // is set to -1 and only falls further, so steering happens once per motion start or loop, and
  // that velocity is kept.
  if (o.retargetCountdown != 0) {
    --o.retargetCountdown;
    return;
  }
  // Acceleration runs until extra speed equals the limit, clamped from the side the limit's sign
  // gives. With acceleration 0.5 and limit 2: 0.5, 1, 1.5, 2, then stop. A limit of 0 never
  // accelerates, as extra speed starts at 0.
  if (m.acceleration != 0.0f && o.extraSpeed != m.speedLimit) {
    o.extraSpeed += m.acceleration;
    if (m.speedLimit > 0.0f) {
      if (o.extraSpeed > m.speedLimit) o.extraSpeed = m.speedLimit;
    } else if (o.extraSpeed < m.speedLimit) {
      o.extraSpeed = m.speedLimit;
    }
  }
  const float speed = m.baseSpeed + o.extraSpeed;
  const CPlayerLink& player = o.manager->Player();
  switch (m.vectorMode) {
    case 1: {
      const float tx = player.PlayerX(), ty = player.PlayerY() + 28.0f;
      // Only friendly objects snap onto the player point; others keep steering through it.
      if (o.friendly && std::fabs(tx - o.x) < 5.0f && std::fabs(ty - o.y) < 5.0f) {
        o.vectorVx = tx - o.x;
        o.vectorVy = ty - o.y;
      } else {
        Steer(o, m, tx, ty, speed, m.retargetInterval == 0, dir, false);
      }
      break;
    }
    case 2:
      // Spinning ignores targets: the angle grows by the turn rate each frame, and the x velocity
      // is mirrored by the direction factor.
      o.moveAngle = WrapAngle(o.moveAngle + m.turnRate);
      Velocity(o.moveAngle, speed, &o.vectorVx, &o.vectorVy);
      o.vectorVx *= dir;
      break;
    case 3:
      SteerToPoint(o, m, static_cast<float>(m.targetX), static_cast<float>(m.targetY), speed, dir);
      break;
    case 4:
      SteerToPoint(o, m, player.PlayerX() + m.targetX, player.PlayerY() + m.targetY, speed, dir);
      break;
    case 5:
      // Without a parent the vector velocity keeps its last value.
      if (o.parent != nullptr) {
        // The x offset is mirrored only when the child follows facing and its parent faces left.
        const bool mirrored = o.followFacing && o.parent->facing == 1;
        const float tx = mirrored ? o.parent->x - m.targetX : o.parent->x + m.targetX;
        SteerToPoint(o, m, tx, o.parent->y + m.targetY, speed, dir);
      }
      break;
    case 6:
      Steer(o, m, player.PlayerX(), player.PlayerY() + 28.0f, speed, false, dir, true);
      break;
    default:
      break;
  }
  // The countdown is rearmed here, after steering, so the skipped frames follow this one.
  if (m.retargetInterval == 0) {
    o.retargetCountdown = -1;
  } else if (m.retargetInterval != 1) {
    o.retargetCountdown = m.retargetInterval;
  }
}

// The conversion drops the fraction towards zero: 47.9 gives 47 and -0.5 gives 0.
int Truncate(float v) { return static_cast<int>(v); }

void PlaySounds(CObject& o, const objectMotion& m) {
  const CPlayerLink& player = o.manager->Player();
  const float factor = o.manager->World().SeVolumeFactor();
  for (int k = 0; k < m.soundTotal; ++k) {
    const soundEntry& e = m.sounds[k];
    // Entries fire on the frame number of the motion they name; motionFrame is advanced by
    // StepObject after this call.
    if (e.frame != o.motionFrame) continue;
    const bool looping = e.playType == 3;
    // Deliberate change: a looping motion fires its frame 0 again on every loop, which
    // would start one more copy of a looping sound each time (120 after 10 s). A looping
    // sound keeps playing from the first start until the motion changes instead.
    if (looping && std::any_of(o.loopingSounds.begin(), o.loopingSounds.end(),
                               [k](const loopingSound& s) { return s.entry == k; })) {
      continue;
    }
    int handle = e.handle;
    // A looping entry plays its own duplicate handle so DeleteLoopingSounds can stop and free that
    // copy when the motion changes. A one-shot plays the shared handle.
    if (looping) {
      handle = DuplicateSoundMem(e.handle, 3);
      o.loopingSounds.push_back({k, handle, e.positional, e.volume, e.radius, e.fade});
    }
    float volume = e.volume * factor;
    if (e.positional) {
      const float dx = o.x - player.PlayerX(), dy = o.y - player.PlayerY();
      bool audible = false;
      volume = PositionalVolume(e.volume, factor, e.radius, e.fade, std::sqrt(dx * dx + dy * dy), &audible);
      // An out-of-range one-shot is skipped. A looping sound still starts, at the volume of 0 that
      // PositionalVolume returns.
      if (!audible && !looping) continue;
    }
    ChangeNextPlayVolumeSoundMem(Truncate(volume), handle);
    // playType is 3 for looping entries and 1 otherwise, as ReadSounds sets it.
    PlaySoundMem(handle, e.playType, true);
  }
}

void PlayMotionVoice(CObject& o, const objectMotion& m) {
  if (!m.voiceEnabled || m.voiceFrame != o.motionFrame) return;
  // voiceSkip acts as a skip percentage: g is 0..99 and the voice plays when g >= voiceSkip. With
  // 30, values 30..99 play, 70 times in 100; 0 always plays and 100 never does.
  const int g = GetRand(99);
  if (m.voiceSkip < g + 1) {
    if (m.voiceCount <= 0) return;
    const int handle = m.voices[GetRand(m.voiceCount - 1)];
    ChangeNextPlayVolumeSoundMem(Truncate(m.voiceVolume * o.manager->World().VoiceVolumeFactor()), handle);
    // A voice still sounding from an earlier start is stopped so it restarts from its beginning.
    if (CheckSoundMem(handle) == 1) StopSoundMem(handle);
    PlaySoundMem(handle, 1, true);
  }
}

// Pushes this object's facing and movement into the rings of the children that follow it.
void FeedChildren(CObject& o, float dx, float dy) {
  // Only children with follow rules get entries. Their rings were sized to delay + 1 when they
  // were spawned.
  for (const childLink& c : o.links) {
    CObject& child = *c.child;
    if (child.followFacing) child.facingRing.push_back(o.facing);
    if (child.followX || child.followY) child.movementRing.push_back({dx, dy});
  }
}

}  // namespace

float PositionalVolume(float volume, float factor, float radius, float fade, float distance, bool* audible) {
  // Full volume within radius, fading linearly over fade beyond it. With radius 100, fade 50 and
  // volume 80: distance 40 gives 80, 120 gives 80 × 30/50 = 48, and 160 gives 0 and inaudible. A
  // fade of 0 never divides, since t > 0 then means t > fade.
  const float t = radius + fade - distance;
  *audible = t > 0.0f;
  if (t <= 0.0f) return 0.0f;
  if (t > fade) return volume * factor;
  return volume * factor * t / fade;
}

void DeleteLoopingSounds(CObject& o) {
  // The handles are the duplicates made in PlaySounds, so deleting them leaves the preset's shared
  // handles intact.
  for (const loopingSound& s : o.loopingSounds) DeleteSoundMem(s.handle);
  o.loopingSounds.clear();
}

void PlaceModels(CObject& o) {
  const VECTOR pos = VGet(o.x, o.y, o.z);
  if (o.model != -1) MV1SetPosition(o.model, pos);
  if (o.collisionModel != -1) {
    MV1SetPosition(o.collisionModel, pos);
    // The collision data is refreshed after the move so the player's probes against this model see
    // its new place.
    MV1RefreshCollInfo(o.collisionModel, -1);
  }
}

float PictureAngle(const CObject& o) {
  const objectMotion& m = o.Motion();
  if (!m.rotatePicture) return o.rotation;
  // Deliberate change: the movement angle is counter-clockwise with y up (velocity
  // (cos a, sin a)), the picture angle clockwise, so the turn is subtracted; adding it
  // drew a rocket flying up nose-down. A picture facing left is mirrored, its nose
  // pointing at pi, so it turns by a - pi; spinning (mode 2) mirrors the x velocity of
  // an object facing left, so it flies towards pi - a and turns by -a.
  float turn = o.moveAngle;
  if (o.facing == 1) turn = m.vectorMode == 2 ? -o.moveAngle : o.moveAngle - kPi;
  return o.rotation - turn;
}

void BuildTransform(CObject& o) {
  const objectMotion& m = o.Motion();
  // A squared flag draws the scale's square: a scale of 1.5 draws at 2.25.
  const float sx = m.scaleXSquared != 0 ? o.scaleX * o.scaleX : o.scaleX;
  const float sy = m.scaleYSquared != 0 ? o.scaleY * o.scaleY : o.scaleY;
  const float angle = PictureAngle(o);
  float s = 0.0f, c = 0.0f;
  FastSinCos(angle, &s, &c);
  // Scale, then rotate; a positive angle turns clockwise on screen, as billboards do.
  o.transform.xx = sx * c;
  o.transform.yx = sy * s;
  o.transform.xy = -sx * s;
  o.transform.yy = sy * c;
}

void SetMotion(CObject& o, int motion) {
  o.motion = motion;
  o.motionRecord = &MotionRecord(*o.preset, motion);
  const objectMotion& m = o.Motion();
  // All the per-motion state below is reset together; a motion change during hit stop therefore
  // also ends the stop.
  o.cellCountdown = m.animeInterval;
  o.motionFrame = 0;
  o.hitStop = 0;
  o.retargetCountdown = 0;
  o.gravityVx = o.gravityVy = 0.0f;
  o.vectorVx = o.vectorVy = 0.0f;
  o.extraSpeed = 0.0f;
  o.effectValue = m.effectStart;
  // The multi-hit countdown starts full, so the first clearing of the hit list comes after
  // atkInvincible + 1 steps.
  o.multiHitCountdown = m.atkInvincible;
  if (o.preset->is3D) {
    o.animTime = m.animStart;
    if (o.model != -1) MV1SetAttachAnimTime(o.model, o.animAttach, o.animTime);
  } else {
    o.cellIndex = 0;
  }
  if (m.randomMove) {
    // GetRand(max - min) + min spans min..max, in hundredths of a unit per frame. For example,
    // -50..50 gives -0.5..0.5.
    o.randomVx = (GetRand(m.randomXMax - m.randomXMin) + m.randomXMin) / 100.0f;
    o.randomVy = (GetRand(m.randomYMax - m.randomYMin) + m.randomYMin) / 100.0f;
  } else {
    o.randomVx = o.randomVy = 0.0f;
  }
  // The object turns to face the player: left (1) when it stands to the player's right.
  if (m.watchTarget) o.facing = o.x > o.manager->Player().PlayerX() ? 1 : 0;
  o.moveAngle = m.initialAngle;
  // The random-angle marker draws a start direction of 0..360 degrees; Steer later leaves the
  // marker out.
  if (IsSpecialAngle(m.initialAngle)) o.moveAngle = DefinitionAngle(static_cast<float>(GetRand(360)));
  if (m.rotationContinue) {
    o.rotation = o.facing == 0 ? o.rotation - m.rotationStep : o.rotation + m.rotationStep;
  } else {
    o.rotation = o.facing == 0 ? m.rotationStart - m.rotationStep : m.rotationStep - m.rotationStart;
  }
  if (m.scaleEnabled) {
    // The scale starts one step back because StepObject adds the step before the first draw, so
    // the first frame shows the start scale.
    o.scaleX = m.scaleXStart - m.scaleXStep;
    o.scaleY = m.scaleYStart - m.scaleYStep;
    if (!o.preset->is3D) BuildTransform(o);
  }
  // A new attack of a friendly object may strike again the objects the previous one already hit.
  if (o.friendly && m.atkEnabled) o.hitList.clear();
  if (m.atkLine) {
    if (IsSpecialAngle(m.lineStart)) {
      o.lineAngle = FollowingLineAngle(o, m);
    } else {
      o.lineAngle = o.facing == 1 ? kPi - m.lineStart : m.lineStart;
    }
  }
  o.manager->RefreshHitTarget(o);  // the new motion's hit box, and watch_target's facing
}

bool ChangeMotion(CObject& o, int motion) {
  // An out-of-range jump leaves the current motion running. The warning is given once per preset.
  if (motion < 0 || motion >= o.preset->motionTotal) {
    if (!o.preset->warnedBadMotion) {
      LogWarning("data\\object\\%s.srb: jump to motion %d outside 0..%d refused (motion_total %d)",
                 o.preset->name.c_str(), motion, o.preset->motionTotal - 1, o.preset->motionTotal);
      o.preset->warnedBadMotion = true;
    }
    return false;
  }
  // The old motion's looping sounds stop before its record is replaced.
  DeleteLoopingSounds(o);
  SetMotion(o, motion);
  return true;
}

// Returns the motion a collision asks for, or -1. Side, then ceiling, then floor are tested, so a
// later jump overrides an earlier one.
int MoveObject(CObject& o, float dir) {
  const objectMotion& m = o.Motion();
  CObjectWorld& world = o.manager->World();
  int result = -1;
  const float x0 = o.x, y0 = o.y;

  // Gravity accumulates into a velocity that the collisions below zero on contact.
  o.gravityVx += m.gravityX * dir;
  o.gravityVy += m.gravityY;
  if (m.vectorMode != 0) VectorMovement(o, m, dir);

  // The random x part is mirrored by the direction factor; the vector part already holds its
  // mirroring.
  const float dx = m.moveX * dir + o.gravityVx + o.randomVx * dir + o.vectorVx;
  float dy = m.moveY + o.gravityVy + o.randomVy + o.vectorVy;

  bool wall = false;
  if (m.collisionSide) {
    // The probe reaches 1.2 times the step ahead; a step of 0 probes a reach of 0.
    const float reach = dx * 1.2f;
    wall = world.SideProbe(o.x, o.y + o.preset->probeLow, o.y + o.preset->probeHigh, o.z, reach);
    if (!wall && o.preset->fulcrum == 1) wall = world.SideProbe(o.x, o.y + 5.0f, o.y + 5.0f, o.z, reach);
  }
  // On a wall only the x step is dropped and the x gravity zeroed; the other velocities carry on.
  if (wall) {
    o.gravityVx = 0.0f;
    if (m.jumpOnSide) result = m.sideMotion;
  } else {
    o.x += dx;
  }

  // The ceiling is probed only while rising, 10 units past the step and, for fulcrum 1, half the
  // height further.
  if (m.collisionTop && dy > 0.0f) {
    float length = dy + 10.0f;
    if (o.preset->fulcrum == 1) length += o.preset->halfHeight;
    if (world.CeilingProbe(o.x, o.y, o.z, length)) {
      dy = 0.0f;
      if (o.gravityVy > 0.0f) o.gravityVy = 0.0f;
      if (m.jumpOnTop) result = m.topMotion;
    }
  }

  bool landed = false;
  // The floor is probed only when not rising. A hit places the object on the floor height instead
  // of applying dy.
  if (m.collisionBottom && dy <= 0.0f) {
    const floorHit hit = world.FloorProbe(o.x, o.y, o.z, dy);
    if (hit.hit) {
      landed = true;
      o.y = hit.y;
      if (o.gravityVy < 0.0f) o.gravityVy = 0.0f;
      if (m.jumpOnGround) result = m.groundMotion;
    }
  }
  if (!landed) o.y += dy;

  if (dx != 0.0f || dy != 0.0f) PlaceModels(o);

  // Children receive the displacement that actually happened after collisions, not the planned dx
  // and dy.
  FeedChildren(o, o.x - x0, o.y - y0);

  if (o.parent != nullptr) {
    // A ring is read once it is full: the child repeats what the parent did
    // (delay) frames earlier and waits until then.
    if (o.followFacing && !o.facingRing.empty() && o.facingRing.full()) o.facing = o.facingRing.front();
    if ((o.followX || o.followY) && !o.movementRing.empty() && o.movementRing.full()) {
      const movementStep step = o.movementRing.front();
      if (o.followX) o.x += step.dx;
      if (o.followY) o.y += step.dy;
      PlaceModels(o);
    }
  }
  return result;
}

void StepObject(CObject& o) {
  // Hit stop counts down before movement, so a stop of 3 freezes the object for two frames and it
  // moves again on the third.
  if (o.hitStop > 0) --o.hitStop;
  int next = -1;
  if (o.hitStop == 0) next = MoveObject(o, o.Dir());
  // Hits are checked even while stopped, and a hit's jump overrides one from movement.
  const int hit = CheckObjectHits(o);
  if (hit != -1) next = hit;

  if (o.hitStop >= 1) {
    if (next != -1) ChangeMotion(o, next);
    // While frozen, children are fed zero movement so their rings keep pace with the parent's
    // frames.
    FeedChildren(o, 0.0f, 0.0f);
    return;
  }

  const objectMotion& m = o.Motion();
  const float dir = o.Dir();
  if (m.effectEnabled) o.effectValue += m.effectStep;
  if (m.atkLine) {
    if (IsSpecialAngle(m.lineStart)) {
      o.lineAngle = FollowingLineAngle(o, m);
    } else {
      o.lineAngle += m.lineTurn * dir;
    }
  }
  if (o.friendly && m.atkMode == 1) {
    --o.multiHitCountdown;
    // Mode 1 clears the hit list every atkInvincible + 1 frames: with 2, the countdown runs 1, 0,
    // -1, then clears and refills.
    if (o.multiHitCountdown < 0) {
      o.hitList.clear();
      o.multiHitCountdown = m.atkInvincible;
    }
  }
  o.rotation += m.rotationStep * dir;
  if (m.scaleEnabled) {
    o.scaleX += m.scaleXStep;
    o.scaleY += m.scaleYStep;
    if (!o.preset->is3D) BuildTransform(o);
  }
  PlaySounds(o, m);
  PlayMotionVoice(o, m);
  for (const spawnCall& c : m.calls) {
    if (c.entry.frame == o.motionFrame) SpawnEntry(o, c.entry, &c.link);
  }
  // The frame advances after sounds, voices and spawns, so frame-0 entries fire on the first step
  // of a motion.
  ++o.motionFrame;
  // The jump comes last, so this frame's effects belong to the old motion and the new one starts
  // at frame 0 next step.
  if (next != -1) ChangeMotion(o, next);
}

int AdvanceAnimation(CObject& o) {
  // Hit stop freezes the animation as well as the movement.
  if (o.hitStop > 0) return 0;
  const objectMotion& m = o.Motion();
  const bool is3D = o.preset->is3D;
  bool ended = false;
  if (is3D) {
    o.animTime += m.animSpeed;
    ended = o.animTime > m.animEnd;
  } else if (o.cellCountdown == 0) {
    ++o.cellIndex;
    if (o.cellIndex >= m.animeTotal) {
      ended = true;
    } else {
      o.cellCountdown = m.animeInterval;
    }
  }
  if (ended) {
    // The end flips facing before the loop rule applies, so a jump or loop starts with the new
    // facing.
    if (m.turn) o.facing = 1 - o.facing;
    switch (m.loopstate) {
      case 0:
        ChangeMotion(o, m.motionjump);
        break;
      case 1:
        if (is3D) {
          o.animTime = m.animStart;
        } else {
          o.cellIndex = 0;
          o.cellCountdown = m.animeInterval;
        }
        // Restarting the frame and steering countdowns replays the frame-0 sounds and spawns and
        // steers anew on each loop.
        o.motionFrame = 0;
        o.retargetCountdown = 0;
        break;
      case 2:
        ChangeMotion(o, o.motion + 1);
        break;
      case 9:
        // Loop state 9 changes no motion; it reports the end to the caller as 2 if the object is
        // dead and 1 otherwise.
        return o.dead ? 2 : 1;
      default:
        break;
    }
  }
  if (is3D) {
    if (o.model != -1) MV1SetAttachAnimTime(o.model, o.animAttach, o.animTime);
  } else {
    --o.cellCountdown;
  }
  return 0;
}

CObject* SpawnEntry(CObject& spawner, const spawnEntry& e, const linkEntry* link) {
  if (e.preset == nullptr) return nullptr;
  spawnRecord r;
  // Facing mode 1 faces left, 2 copies the spawner, and any other value faces right (0).
  switch (e.facingMode) {
    case 1:
      r.facing = 1;
      break;
    case 2:
      r.facing = spawner.facing;
      break;
    default:
      r.facing = 0;
      break;
  }
  // Mode 0 is an absolute place, 1 is relative to the spawner with x mirrored when it faces left,
  // 2 is twice the camera point, and any other mode spawns nothing.
  switch (e.positionMode) {
    case 0:
      r.x = e.offsetX;
      r.y = e.offsetY;
      r.z = e.offsetZ;
      break;
    case 1:
      r.x = spawner.facing == 1 ? spawner.x - e.offsetX : spawner.x + e.offsetX;
      r.y = spawner.y + e.offsetY;
      r.z = spawner.z + e.offsetZ;
      break;
    case 2: {
      float cx = 0.0f, cy = 0.0f, cz = 0.0f;
      spawner.manager->World().CameraPoint(&cx, &cy, &cz);
      r.x = cx * 2.0f;
      r.y = cy * 2.0f;
      r.z = cz * 2.0f;
      break;
    }
    default:
      return nullptr;
  }
  const bool linked = link != nullptr && link->linked;
  r.motion = e.motion;
  r.lifetime = e.lifetime;
  r.keepAlive = e.keepAlive;
  r.friendly = spawner.friendly;
  // Only a linked child gets a parent; unlinked children are independent.
  r.parent = linked ? &spawner : nullptr;
  CObject* child = spawner.manager->SpawnObject(r, e.preset);
  if (child == nullptr) return nullptr;

  if (linked) {
    child->followFacing = link->followFacing;
    if (child->followFacing) child->facingRing.set_capacity(link->facingDelay + 1);
    // Rule 1 applies to the parent's side, 2 to the child's, and 3 to both: hitStopRule 3 sets the
    // flag on each.
    child->ownLink.shareHitStop = link->hitStopRule == 2 || link->hitStopRule == 3;
    child->ownLink.shareDamage = link->damageRule == 2 || link->damageRule == 3;
    child->ownLink.shareDeath = link->deathRule == 2 || link->deathRule == 3;
    child->followX = link->followX;
    child->followY = link->followY;
    if (child->followX || child->followY) child->movementRing.set_capacity(link->movementDelay + 1);
    linkFlags parentSide;
    parentSide.shareHitStop = link->hitStopRule == 1 || link->hitStopRule == 3;
    parentSide.shareDamage = link->damageRule == 1 || link->damageRule == 3;
    parentSide.shareDeath = link->deathRule == 1 || link->deathRule == 3;
    spawner.links.push_back({child, parentSide});
  }

  // The marker angle inherits the spawner's movement angle. The offset is added to the angle the
  // child already has and wrapped into -π..π.
  const float angle = IsSpecialAngle(e.angle) ? spawner.moveAngle : e.angle;
  child->moveAngle = WrapAngle(child->moveAngle + angle);
  const objectMotion& cm = child->Motion();
  // The picture turns with the movement angle, which just changed, so its transform is rebuilt.
  if (cm.scaleEnabled && cm.rotatePicture && !child->preset->is3D) BuildTransform(*child);
  if (cm.atkLine && IsSpecialAngle(cm.lineStart)) child->lineAngle = FollowingLineAngle(*child, cm);
  return child;
}

}  // namespace vq
