// CPlayer's fighting side: the swings and their attack boxes, the dive kick, the magic
// shot and the special, the hop attack, the three sub-weapon slots with their costs and
// cool-downs, and the summon with its time slowing.
#include <algorithm>

#include "core/config.h"
#include "core/input.h"
#include "define/sound_lists.h"
#include "object/object_preset.h"
#include "platform/sound.h"
#include "player/player.h"

namespace vq {
namespace {

constexpr int kShotCost = 200;     // magic: the shot while flying and the hop attack
constexpr int kSpecialCost = 250;  // magic: the special or the shot with up held
constexpr int kDiveKickCost = 150;
constexpr int kHopThrowCost = 2;  // ammunition: the hop attack's two thrown objects
constexpr float kHopAttackVx = 2.8f, kJumpSpeed = 4.866667f;
constexpr float kDiveKickVx = 3.5f, kDiveKickVy = -8.0f;
constexpr int kGroundThrowCost = 3, kAirThrowCost = 1, kAirThrowCooldown = 7;
constexpr int kSummonCost = 40;
constexpr int kSummonSlowLevel = 2;

// The sub-weapons spawned from their slot: object definition, ammunition, cool-down
// (frames) and voice event.
struct weaponRule {
  // The sub-weapon type stored in a slot; FindWeaponRule matches it exactly.
  int type;
  const char* preset;
  int cost, cooldown, voice;
};
// Types 8, 14 and 15 are absent from this table. SetWeapon gives them presets directly, and
// UseSubWeapon handles 14 and 15 by its own rules.
constexpr weaponRule kWeaponRules[] = {
    {0, "ch07w01", 20, 70, 13},  {4, "ch01w01", 35, 80, 11},  {9, "ch08w01", 25, 60, 8},
    {10, "ch06w01", 35, 400, 9}, {11, "ch05w01", 50, 90, 10},
};

// A linear scan that returns the first rule with this type, or nullptr when none matches. A
// nullptr sends UseSubWeapon on to its special cases.
const weaponRule* FindWeaponRule(int type) {
  for (const weaponRule& r : kWeaponRules)
    if (r.type == type) return &r;
  return nullptr;
}

// Attack boxes: ahead range from the position (mirrored facing left), bottom and top.
struct attackShape {
  // Pixel offsets from the truncated position: nearX and farX are distances ahead of the player,
  // and bottom and top are added to y.
  int nearX, farX, bottom, top;
  // Kick shapes get the lower attack power in UpdateAttackBox.
  bool kick;
};

// Fills *s and returns true only for types 0, 1, 2, 3 and 5. For any other type *s is left
// untouched, and UpdateAttackBox keeps the previous box and power.
bool ShapeOf(int type, attackShape* s) {
  switch (type) {
    case 0:
      *s = {12, 85, 30, 45, false};
      return true;
    case 1:
      *s = {12, 80, 5, 25, false};
      return true;
    case 2:
      *s = {12, 85, 35, 50, false};
      return true;
    case 3:
      *s = {10, 24, 7, 24, true};
      return true;
    case 5:
      *s = {12, 70, 5, 40, false};
      return true;
    default:
      return false;
  }
}

}  // namespace

// A null preset spawns nothing. The spawn takes the player's depth and facing and is marked
// friendly, so callers give only the motion and the point.
void CPlayer::SpawnOwn(const objectPreset* preset, int motion, float x, float y) {
  if (preset == nullptr) return;
  spawnRecord r;
  r.x = x;
  r.y = y;
  r.z = z_;
  r.facing = facing_;
  r.motion = motion;
  r.friendly = true;
  host_.Objects().SpawnObject(r, preset);
}

void CPlayer::SetWeapon(int slot, int type) {
  // Slots outside 0 to kWeaponSlotCount - 1 are ignored.
  if (slot < 0 || slot >= kWeaponSlotCount) return;
  weaponSlot& w = weapons_[slot];
  w.type = type;
  // The preset name is cleared first, so a type with neither a rule nor a special case ends with
  // an empty name. The HUD icon is updated in every case.
  w.preset.clear();
  if (const weaponRule* r = FindWeaponRule(type)) w.preset = r->preset;
  if (type == 8) w.preset = "ch04w01";
  if (type == 14) w.preset = "ch000s01";
  if (type == 15) w.preset = "ch000s05";
  hud_.SetWeaponIcon(slot, type);
}

void CPlayer::SetWeaponCooldown(int frames) { weaponCooldown_ = frames; }

// Reads the buttons and the grounded flag once at the start, so every step below sees this frame's
// input even after an earlier step has changed the motion or the flags.
void CPlayer::Act() {
  const int attack = GetButton(kButtonAttack);
  const bool U = GetButton(kPadUp) != 0, D = GetButton(kPadDown) != 0;
  const bool R = GetButton(kPadRight) != 0, L = GetButton(kPadLeft) != 0;
  const bool grounded = HasFlag(kPlayerGrounded);

  // 1. Attack button.
  if (attack == 1) {
    // While flying, a press fires the shot for 200 magic. The HUD shows the magic before the cost
    // is taken, and with less than 200 the press does nothing.
    if (HasFlag(kPlayerFlying)) {
      hud_.SetFigure(magic_, kFigureMagic);
      if (magic_ >= kShotCost) {
        magic_ -= kShotCost;
        SpawnOwn(shotPreset_, 13, x_, y_ + 35.0f);
      }
    } else if (HasFlag(kPlayerBusy) && motion_ != PlayerMotion::Special) {
      // While busy, only a back hop can become the hop attack, and any other busy motion swallows
      // the press. Magic is spent first and the two throws need 2 ammunition on top; without that
      // ammunition the hop attack still starts but throws nothing.
      if (motion_ == PlayerMotion::BackHop && SpendMagic(kShotCost)) {
        SetMotion(PlayerMotion::HopAttack);
        if (SpendAmmo(kHopThrowCost)) {
          SpawnOwn(throwPreset_, 6, x_, y_ + 35.0f);
          SpawnOwn(throwPreset_, 9, x_, y_ + 35.0f);
        }
        // Facing 0, which FacingStep sets for right, gives a negative speed here, so the hop
        // attack keeps moving the way the back hop was going.
        vx_ = facing_ == 0 ? -kHopAttackVx : kHopAttackVx;
        vy_ = kJumpSpeed;
      }
    } else if (U && SpendMagic(kSpecialCost)) {
      // SpendMagic runs only when up is held, and if it fails the press falls through to the
      // ordinary swing below. On the ground with no sideways input the special starts, or restarts
      // at cell 3 when it is already running; otherwise the 250-magic shot is fired.
      if (grounded && !L && !R) {
        if (motion_ == PlayerMotion::Special) {
          cellIndex_ = 3;
        } else {
          SetMotion(PlayerMotion::Special);
          SetFlag(kPlayerBusy, true);
          PlayVoice(1);
        }
      } else {
        SpawnOwn(shotPreset_, 13, x_, y_ + 35.0f);
      }
    } else {
      // Down picks the low swing on the ground or the rising swing in the air. attackSerial_ gets
      // a new value for every swing started here and for every dive kick.
      if (D) {
        SetMotion(grounded ? PlayerMotion::CrouchingAttack : PlayerMotion::RisingAttack);
      } else {
        SetMotion(grounded ? PlayerMotion::StandingAttack : PlayerMotion::AirAttack);
      }
      PlaySoundMem(soundSwing_, DX_PLAYTYPE_BACK);
      PlayVoice(0);
      SetFlag(kPlayerBusy, true);
      ++attackSerial_;
    }
  }

  // 2. Dive kick.
  if (!HasFlag(kPlayerBusy) && !grounded && !HasFlag(kPlayerFlying) && GetButton(kButtonJump) == 1 && D &&
      SpendMagic(kDiveKickCost)) {
    // Needs a jump press with down held, in the air, neither busy nor flying. JumpStep never jumps
    // or starts flight on a press with down held, so that press does only this. attackType_ 3
    // selects the kick box in ShapeOf.
    SetMotion(PlayerMotion::DiveKick);
    attackType_ = 3;
    // Unlike the hop attack, facing 0 gives a positive speed here, so the kick travels ahead.
    // FallStep then holds vy at the dive speed until the player lands.
    vx_ = facing_ == 0 ? kDiveKickVx : -kDiveKickVx;
    vy_ = kDiveKickVy;
    SetFlag(kPlayerBusy, true);
    ++attackSerial_;
    PlaySoundMem(soundKick_, DX_PLAYTYPE_BACK);
    PlayVoice(3);
  }

  // 3. Weapon change.
  if (GetButton(kButtonWeaponChange) == 1) hud_.SetFigure(0, kFigureTurnWheel);

  // 4. The summoned object follows; the summon ends with it.
  if (summonOn_) {
    // Each frame the summoned object is placed 15 left of and 64 above the player, although
    // SetSummon spawns it 15 to the right.
    CObject* o = Resolve(summoned_);
    if (o != nullptr) {
      o->x = x_ - 15.0f;
      o->y = y_ + 64.0f;
      o->z = z_;
    }
    // The summon also ends when the object can no longer be resolved or its HP has reached 0.
    if (o == nullptr || o->Motion().loopstate == 9 || o->HP == 0) SetSummon(false);
  }

  // 5. Cool-downs.
  if (throwCooldown_ > 0) --throwCooldown_;
  // While the weapon cool-down runs, the sub-weapon step is skipped. throwCooldown_ above counts
  // down regardless.
  if (weaponCooldown_ > 0) {
    --weaponCooldown_;
    return;
  }

  // 6.
  if (HasFlag(kPlayerBusy) || summonOn_) return;

  // 7. The sub-weapon of the selected slot.
  UseSubWeapon();
}

void CPlayer::UseSubWeapon() {
  // The HUD's selected slot is clamped into the slot array before it is used.
  const weaponSlot& slot = weapons_[std::clamp(hud_.SelectedSlot(), 0, kWeaponSlotCount - 1)];
  const int button = GetButton(kButtonSubWeapon);
  const bool grounded = HasFlag(kPlayerGrounded);
  if (const weaponRule* rule = FindWeaponRule(slot.type)) {
    // A table weapon fires once per press (button value 1) if the ammunition covers its cost, then
    // blocks further use for the rule's cool-down. The function returns here whether or not it
    // fired.
    if (button == 1 && SpendAmmo(rule->cost)) {
      SpawnOwn(LookupPreset(slot.preset), 0, x_, y_ + 10.0f);
      weaponCooldown_ = rule->cooldown;
      PlayVoice(rule->voice);
    }
    return;
  }
  // Type 14 fires while the button reads any non-zero value, limited only by throwCooldown_. In
  // the air with the button held, Act counts the 7 down to 0 over seven frames, so it throws once
  // every 7 frames.
  if (slot.type == 14) {
    if (throwCooldown_ != 0 || button == 0) return;
    if (grounded) {
      // Up is checked before SpendAmmo, so holding up blocks the ground throw without spending any
      // ammunition.
      if (GetButton(kPadUp) != 0 || !SpendAmmo(kGroundThrowCost)) return;
      const PlayerMotion motion = GetButton(kPadDown) != 0 ? PlayerMotion::CrouchingThrow : PlayerMotion::Throw;
      // Asking for the throw motion that is already playing restarts it at cell 1 with a full cell
      // wait, instead of calling SetMotion.
      if (motion_ == motion) {
        StartMotionDirect(motion, 1);
        wait_ = PlayerMotionRow(motion).framesPerCell;
      } else {
        SetMotion(motion);
      }
      SetFlag(kPlayerBusy, true);
      PlayVoice(6);
    } else if (SpendAmmo(kAirThrowCost)) {
      SpawnOwn(throwPreset_, 11, x_, y_ + 35.0f);
      throwCooldown_ = kAirThrowCooldown;
    }
    return;
  }
  // Act returns before this while a summon is on, so a press here can only start one.
  if (slot.type == 15 && button == 1 && SpendAmmo(kSummonCost)) {
    SetSummon(true);
    PlayVoice(7);
  }
}

void CPlayer::SetSummon(bool on) {
  // Calls that ask for the current state are ignored, so a second start cannot overwrite the saved
  // music index.
  if (on == summonOn_) return;
  summonOn_ = on;
  CObjectManager& objects = host_.Objects();
  if (on) {
    // The playing piece is remembered and then stopped. specialMusic_ tells ResumeSpecialMusic
    // that there is something to restore.
    savedBgm_ = GetCurrentBGMIndex();
    StopBGM();
    specialMusic_ = true;
    objects.SetSlowLevel(kSummonSlowLevel);
    summoned_ = objectRef{};
    // With no summon preset, the summon still runs with time slowed, but summoned_ stays an empty
    // reference.
    if (summonPreset_ != nullptr) {
      spawnRecord r;
      r.x = x_ + 15.0f;
      r.y = y_ + 64.0f;
      r.z = z_;
      r.friendly = true;
      summoned_ = MakeRef(objects.SpawnObject(r, summonPreset_));
    }
  } else {
    objects.EndSlowing();
    summoned_ = objectRef{};
    ResumeSpecialMusic();
  }
}

void CPlayer::ResumeSpecialMusic() {
  // Runs once per special music. A saved index of -1 means nothing is resumed, and the index is
  // reset to -1 afterwards.
  if (!specialMusic_) return;
  specialMusic_ = false;
  if (savedBgm_ != -1) ResumeBGM(savedBgm_);
  savedBgm_ = -1;
}

void CPlayer::UpdateAttackBox() {
  attackShape s;
  if (!ShapeOf(attackType_, &s)) return;
  // Example: type 0 at (100, 200) facing right gives the box 112, 245, 185, 230. Facing left, the
  // same ranges mirror to 15, 245, 88, 230.
  const int x = static_cast<int>(x_), y = static_cast<int>(y_);
  if (facing_ == 0) {
    attackBox_ = playerBox{x + s.nearX, y + s.top, x + s.farX, y + s.bottom};
  } else {
    attackBox_ = playerBox{x - s.farX, y + s.top, x - s.nearX, y + s.bottom};
  }
  if (s.kick) {
    // Difficulty 0 gives the larger magnitude: -50 against -30 for kicks, and -150 against -100
    // for every other swing.
    attackPower_ = settings.difficulty == 0 ? -50 : -30;
  } else {
    attackPower_ = settings.difficulty == 0 ? -150 : -100;
  }
}

}  // namespace vq
