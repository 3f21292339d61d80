// CPlayer's movement step: stun and knock-back, walking, crouching, the jump with its
// hold and grace window, the back hop, flight, water, ceilings, floors and walls of the
// map model and of solid objects, and turning.
#include <cmath>

#include "core/config.h"
#include "core/input.h"
#include "platform/sound.h"
#include "player/player.h"

namespace vq {
namespace {

constexpr float kWalkSpeed = 2.9f;
constexpr float kFlySpeed = 1.3f;
constexpr float kJumpSpeed = 4.866667f;
constexpr float kJumpHoldBoost = 2.433333f;  // 7.3 - 4.866667, once after 7 held frames
constexpr int kJumpHoldFrames = 6;
constexpr int kGraceFrames = 7;  // airborne frames in which a press still jumps
constexpr int kFlightCost = 3;   // magic per frame of flight and to start it
constexpr float kBackHopVy = 2.5f, kBackHopVx = 5.5f;
constexpr float kGravity = 0.24f, kFallLimit = -6.4f, kDiveSpeed = -8.0f;
constexpr float kWaterGravity = 0.12f, kWaterFallLimit = -4.266667f, kWaterDiveSpeed = -5.333333f;
constexpr float kApexSpeed = 2.8f;  // below it the rise shows the apex motion
constexpr float kCeilingCushion = 0.015f;

// Scales a speed for water; a walk of 2.9 becomes about 1.93.
float TwoThirds(float v) { return v * 2.0f / 3.0f; }

}  // namespace

// Probes upward from y + 30 over the speed plus 10, e.g. 14.87 for a fresh jump of 4.87. The map
// is asked first, and the solid objects only when the map finds nothing.
bool CPlayer::CeilingBlocked(float vy) const {
  const float length = vy + 10.0f;
  return host_.World().CeilingProbe(x_, y_ + 30.0f, z_, length) ||
         host_.Objects().HitObjectCeiling(x_, y_ + 30.0f, z_, length);
}

// The reach is 1.2 times the move, e.g. 3.48 for a walk of 2.9. Each source is probed twice: once
// over the span from y + 7 to y + 35, and once at the single point y + 7.
bool CPlayer::WallBlocked(float dx) const {
  const float reach = dx * 1.2f;
  CObjectWorld& world = host_.World();
  const CObjectManager& objects = host_.Objects();
  return world.SideProbe(x_, y_ + 7.0f, y_ + 35.0f, z_, reach) ||
         world.SideProbe(x_, y_ + 7.0f, y_ + 7.0f, z_, reach) ||
         objects.HitObjectWall(x_, y_ + 7.0f, y_ + 35.0f, z_, reach) ||
         objects.HitObjectWall(x_, y_ + 7.0f, y_ + 7.0f, z_, reach);
}

// A map floor wins and never carries. Only object floors can report a carry speed, which the
// callers add to the horizontal move.
objectFloorHit CPlayer::ProbeFloor(float vy) const {
  const floorHit map = host_.World().FloorProbe(x_, y_, z_, vy);
  if (map.hit) return objectFloorHit{true, map.y, 0.0f};
  return host_.Objects().FindObjectFloor(x_, y_, z_, vy);
}

// On each axis the knock-back speed is a base plus an accumulated acceleration. Positive vertical
// acceleration grows only while rising unblocked, and negative only after an airborne step.
// Horizontal acceleration grows only on frames when the wall test lets the move through.
void CPlayer::KnockBackStep() {
  float speed = knockVx_ + knockAccX_;
  vy_ = knockVy_ + knockAccY_;
  if (vy_ > 0.0f) {
    if (CeilingBlocked(vy_)) {
      vy_ = 0.0f;
    } else if (knockAy_ > 0.0f) {
      knockAccY_ += knockAy_;
    }
  }
  const objectFloorHit floor = ProbeFloor(vy_);
  if (floor.hit) speed += floor.carry;
  if (speed != 0.0f && !WallBlocked(speed)) {
    x_ += speed;
    knockAccX_ += knockAx_;
  }
  // Touching a floor while not rising ends the stun at once by zeroing stun_, which StunStep reads
  // as a landing.
  if (floor.hit && vy_ <= 0.0f) {
    SetFlag(kPlayerGrounded, true);
    airborne_ = 0;  // else the next jump press on this floor would count as a late one
    motion_ = PlayerMotion::KnockBackLanding;
    cellIndex_ = 0;
    wait_ = PlayerMotionRow(PlayerMotion::KnockBackLanding).framesPerCell;
    stun_ = 0;
    y_ = floor.y;
    vy_ = 0.0f;
    return;
  }
  y_ += vy_;
  if (knockAy_ < 0.0f) knockAccY_ += knockAy_;
}

void CPlayer::Control() {
  // 1. Stun: the knock-back replaces the rest; the frame it runs out, control resumes.
  if (stun_ > 0 && !StunStep()) return;

  // 2. Input.
  controlPad pad;
  pad.right = GetButton(kPadRight) != 0;
  pad.left = GetButton(kPadLeft) != 0;
  pad.up = GetButton(kPadUp) != 0;
  pad.down = GetButton(kPadDown) != 0;
  pad.jump = GetButton(kButtonJump);
  pad.grounded = HasFlag(kPlayerGrounded);
  // dx starts from the carried speed vx_ (back hop, hop attack, dive kick). Walking adds to it and
  // flight replaces it.
  float dx = vx_;

  // 3. Flight.
  if (HasFlag(kPlayerFlying)) FlightStep(pad, dx);
  // 4. Walking and crouching.
  if (!HasFlag(kPlayerFlying) &&
      (!HasFlag(kPlayerBusy) || motion_ == PlayerMotion::AirAttack || motion_ == PlayerMotion::RisingAttack)) {
    // Walking runs when the player is not busy, or during the air and rising swings, which keeps
    // air control in those swings. It comes after FlightStep, so a flight that has just run out of
    // magic can walk in the same frame.
    WalkStep(pad, dx);
  }
  // 5. Vertical input.
  if (HasFlag(kPlayerFlying)) {
    FlightVerticalStep(pad);
  } else {
    JumpStep(pad);
  }
  // 6. Ceiling.
  if (vy_ > 0.0f && CeilingBlocked(vy_)) {
    // In flight the rise simply stops. Otherwise the small 0.015 lets FallStep move on, and
    // gravity turns it into about -0.225, so the fall starts at once. Setting jumpHold_ to -1
    // cancels the pending hold boost.
    vy_ = HasFlag(kPlayerFlying) ? 0.0f : kCeilingCushion;
    jumpHold_ = -1;
  }
  // 7. Floor.
  const bool water = water_ == 0;
  FloorStep(water, dx);
  // 8. Horizontal move.
  if (water) dx = TwoThirds(dx);
  // The floor carry has already been added to dx, so in water it is scaled by two-thirds as well.
  // The wall test uses this final move.
  if (dx != 0.0f && !WallBlocked(dx)) x_ += dx;
  // 9. Facing.
  if (!HasFlag(kPlayerBusy) && !HasFlag(kPlayerFlying)) FacingStep(pad);
}

// Returns true only on the frame stun_ runs out in the air; the player then falls with busy
// cleared, and Control carries on in that frame. Example: an airborne player with stun_ 1 drops to
// 0, Fall is set and true is returned.
bool CPlayer::StunStep() {
  KnockBackStep();
  if (stun_ == 0) return false;  // landed: the knock-back landing owns the player until it ends
  if (--stun_ > 0) return false;
  SetMotion(PlayerMotion::Fall);
  SetFlag(kPlayerBusy, false);
  return true;
}

void CPlayer::FlightStep(const controlPad& pad, float& dx) {
  // The HUD shows the magic before this frame's cost. With less than 3 left, flight ends with
  // Fall, and dx keeps vx_ so WalkStep can move the player this frame.
  hud_.SetFigure(magic_, kFigureMagic);
  if (magic_ < kFlightCost) {
    SetMotion(PlayerMotion::Fall);
    SetFlag(kPlayerFlying, false);
    return;
  }
  magic_ -= kFlightCost;
  dx = 0.0f;
  if (pad.right) {
    dx = kFlySpeed;
    // Whether the motion is forward or backward depends on the facing, which stays fixed in flight
    // because Control skips FacingStep then.
    SetMotion(facing_ == 0 ? PlayerMotion::FlyForward : PlayerMotion::FlyBackward);
  } else if (pad.left) {
    dx = -kFlySpeed;
    SetMotion(facing_ == 1 ? PlayerMotion::FlyForward : PlayerMotion::FlyBackward);
  } else if (motion_ == PlayerMotion::FlyForward) {
    SetMotion(PlayerMotion::StopFlyingForward);
  } else if (motion_ == PlayerMotion::FlyBackward) {
    SetMotion(PlayerMotion::StopFlyingBackward);
  }
}

void CPlayer::WalkStep(const controlPad& pad, float& dx) {
  // Down on the ground takes priority over sideways input, and sideways over up. Crouching does
  // not cut a crouching throw short.
  if (pad.down && pad.grounded) {
    if (motion_ == PlayerMotion::Landing) motion_ = PlayerMotion::Crouch;
    if (motion_ != PlayerMotion::CrouchingThrow) SetMotion(PlayerMotion::Crouch);
  } else if (pad.right || pad.left) {
    // Sideways input adds ±2.9 on top of any carried speed. In the air it moves the player without
    // changing the motion.
    dx += pad.right ? kWalkSpeed : -kWalkSpeed;
    const bool walking =
        motion_ == PlayerMotion::WalkStart || motion_ == PlayerMotion::Walk || motion_ == PlayerMotion::Turn;
    if (pad.grounded && !walking) SetMotion(PlayerMotion::WalkStart);
  } else if (pad.up && pad.grounded) {
    SetMotion(PlayerMotion::LookUp);
  } else if (motion_ == PlayerMotion::LookUp || motion_ == PlayerMotion::WalkStart) {
    SetMotion(PlayerMotion::Stand);
  } else if (motion_ == PlayerMotion::Walk) {
    SetMotion(PlayerMotion::WalkStop);
  } else if (motion_ == PlayerMotion::Turn && cellIndex_ == 3) {
    cellIndex_ = 4;
  } else if (motion_ == PlayerMotion::Crouch) {
    SetMotion(PlayerMotion::RiseFromCrouch);
  }
}

void CPlayer::FlightVerticalStep(const controlPad& pad) {
  // The vertical speed is set afresh each frame, and with up and down both held, down wins. A jump
  // press ends flight.
  vy_ = 0.0f;
  if (pad.up) vy_ = kFlySpeed;
  if (pad.down) vy_ = -kFlySpeed;
  if (pad.jump == 1) {
    SetMotion(PlayerMotion::Fall);
    SetFlag(kPlayerFlying, false);
  }
}

// The jump's hold boost, a jump or the start of flight, and the back hop.
void CPlayer::JumpStep(const controlPad& pad) {
  // jumpHold_ is set to 6 on the jump frame and counts down once per call, so it reads 0 seven
  // calls later. If jump then reads 2, the rise gets 2.43 more, for 7.3 in total before gravity.
  if (jumpHold_ == 0 && pad.jump == 2) {
    vy_ += kJumpHoldBoost;
    SetFlag(kPlayerGrounded, false);
  }
  if (jumpHold_ >= 0) --jumpHold_;
  // A new jump needs jumpHold_ at -1, so no second jump fires inside the hold window. Within 7
  // airborne frames a press still jumps; after that it can only start flight.
  if (pad.jump == 1 && jumpHold_ == -1 && !HasFlag(kPlayerBusy)) {
    if (airborne_ >= kGraceFrames) {
      // FloorStep sets kPlayerCanFly on every grounded frame and it is cleared here, so the player
      // gets one flight per landing. Holding down blocks both the flight and the jump, which
      // leaves the press to the back hop or the dive kick.
      if (HasFlag(kPlayerCanFly) && !pad.down && SpendMagic(kFlightCost)) {
        SetFlag(kPlayerCanFly | kPlayerBusy, false);
        SetFlag(kPlayerFlying, true);
        SetMotion(PlayerMotion::Hover);
        vx_ = 0.0f;
      }
    } else if (!pad.down) {
      vy_ = kJumpSpeed;
      jumpHold_ = kJumpHoldFrames;
      SetFlag(kPlayerGrounded, false);
      if (pad.right || pad.left) {
        SetMotion(PlayerMotion::JumpForward);
        SetFlag(kPlayerMovingJump, true);
      } else {
        SetMotion(PlayerMotion::JumpUp);
        SetFlag(kPlayerMovingJump, false);
      }
    }
  }
  // A back hop can also cut off a standing or crouching swing from cell 4 on, or a dive kick
  // landing.
  const bool hopAllowed =
      !HasFlag(kPlayerBusy) ||
      ((motion_ == PlayerMotion::StandingAttack || motion_ == PlayerMotion::CrouchingAttack) && cellIndex_ >= 4) ||
      motion_ == PlayerMotion::DiveKickLanding;
  if (pad.jump == 1 && pad.grounded && pad.down && hopAllowed) {
    vy_ = kBackHopVy;
    SetMotion(PlayerMotion::BackHop);
    SetFlag(kPlayerBusy, true);
    SetFlag(kPlayerGrounded, false);
    attackType_ = kAttackNone;
    PlayVoice(2);
    vx_ = facing_ == 0 ? -kBackHopVx : kBackHopVx;  // moves from the next frame on
  }
}

// Flying over a floor, landing or standing on one, or falling.
void CPlayer::FloorStep(bool water, float& dx) {
  const objectFloorHit floor = ProbeFloor(vy_);
  // Object floors carry the player except while a summon runs.
  if (floor.hit && !summonOn_) dx += floor.carry;
  if (HasFlag(kPlayerFlying)) {
    // In flight, the player settles onto a floor that does not carry when not rising. Over a
    // carrying floor, or with no floor, the player moves by vy.
    if (floor.hit && vy_ <= 0.0f && floor.carry == 0.0f) {
      y_ = floor.y;
    } else {
      y_ += water ? TwoThirds(vy_) : vy_;
    }
  } else if (floor.hit && vy_ <= 0.0f) {
    // Land runs only on the first grounded frame. Every grounded frame snaps the player to the
    // floor, clears the hold and re-arms flight.
    if (!HasFlag(kPlayerGrounded)) Land();
    y_ = floor.y;
    vy_ = 0.0f;
    jumpHold_ = -1;
    SetFlag(kPlayerCanFly, true);
  } else {
    FallStep(water);
  }
}

// Back hop and dive kick landings stay busy, and any other landing frees the player. Every landing
// clears the carried speed, the attack type and the moving-jump flag.
void CPlayer::Land() {
  if (motion_ == PlayerMotion::BackHop) {
    SetMotion(PlayerMotion::BackHopLanding);
    SetFlag(kPlayerBusy, true);
  } else if (motion_ == PlayerMotion::DiveKick) {
    SetMotion(PlayerMotion::DiveKickLanding);
    SetFlag(kPlayerBusy, true);
    PlaySoundMem(soundKickLand_, DX_PLAYTYPE_BACK);
  } else {
    SetMotion(PlayerMotion::Landing);
    SetFlag(kPlayerBusy, false);
  }
  SetFlag(kPlayerGrounded, true);
  airborne_ = 0;
  attackType_ = kAttackNone;
  vx_ = 0.0f;
  SetFlag(kPlayerMovingJump, false);
}

// The speed is clamped before the move and gravity is applied after it. A normal fall never moves
// more than 6.4 per frame (4.27 in water, then scaled by two-thirds), while a dive kick moves at
// its fixed speed instead.
void CPlayer::FallStep(bool water) {
  SetFlag(kPlayerGrounded, false);
  ++airborne_;
  if (!water) {
    if (motion_ == PlayerMotion::DiveKick) {
      vy_ = kDiveSpeed;
    } else if (vy_ < kFallLimit) {
      vy_ = kFallLimit;
    }
    y_ += vy_;
    vy_ -= kGravity;
  } else {
    if (motion_ == PlayerMotion::DiveKick) {
      vy_ = kWaterDiveSpeed;
    } else if (vy_ < kWaterFallLimit) {
      vy_ = kWaterFallLimit;
    }
    y_ += TwoThirds(vy_);
    vy_ -= kWaterGravity;
  }
  // When free, the motion follows vy: below 0 it is a fall, and from 0 up to 2.8 the apex. Without
  // the hold boost, a jump of 4.87 reaches the apex motion after 9 frames (4.87 - 9 × 0.24 ≈
  // 2.71).
  if (!HasFlag(kPlayerBusy)) {
    const bool moving = HasFlag(kPlayerMovingJump);
    if (vy_ < 0.0f) {
      SetMotion(moving ? PlayerMotion::ForwardFall : PlayerMotion::Fall);
    } else if (vy_ < kApexSpeed) {
      SetMotion(moving ? PlayerMotion::ForwardApex : PlayerMotion::JumpApex);
    }
  }
}

// Right wins when both are held. Only standing or walking turns with the Turn motion; a crouch
// restarts at cell 0 in the new direction, and any other motion simply flips.
void CPlayer::FacingStep(const controlPad& pad) {
  const int before = facing_;
  if (pad.right) {
    facing_ = 0;
  } else if (pad.left) {
    facing_ = 1;
  }
  if (facing_ == before) return;
  if (motion_ == PlayerMotion::Stand || motion_ == PlayerMotion::StandSlow || motion_ == PlayerMotion::WalkStart ||
      motion_ == PlayerMotion::Walk) {
    SetMotion(PlayerMotion::Turn);
  } else if (motion_ == PlayerMotion::Crouch) {
    cellIndex_ = 0;
  }
}

}  // namespace vq
