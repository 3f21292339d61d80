#include "app/autopilot.h"

#include <algorithm>
#include <cmath>

#include "core/scene.h"
#include "core/config.h"
#include "core/frame.h"
#include "game/game.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/log.h"
#include "platform/memory_use.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "scenes/game_over.h"
#include "scenes/logo.h"
#include "scenes/omake.h"
#include "scenes/opening.h"
#include "scenes/option.h"
#include "scenes/stage_select.h"
#include "scenes/title.h"
#include "scenes/weapon_select.h"
#include "stage/jump_point.h"
#include "stage/map.h"

namespace vq {
namespace {

constexpr std::uint32_t kLeft = PadMask(kPadLeft), kRight = PadMask(kPadRight), kUp = PadMask(kPadUp);

// The pad word with the game button down, wherever the configuration maps it.
std::uint32_t ButtonMask(gameButton button) { return PadMask(PadBit(button)); }

// The title takes no input while it fades in (about 29 frames); the cursor is moved up to
// New game before deciding, because it starts on the stage select once a stage is reached.
constexpr int kTitleCursorFrames = 60;
// The weapon select reads input from the frame after its slide-in.
constexpr int kWeaponSelectInputFrame = CWeaponSelect::kSlideFrames + 4;

// Stage play. Reach of a swing ahead of the player, and the band of heights above the
// player's feet where an enemy's position must lie for the swing to meet it (pixels).
constexpr float kReachAhead = 110.0f, kReachBehind = 20.0f, kReachLow = -20.0f, kReachHigh = 65.0f;
constexpr float kJumpReachHeight = 220.0f;  // what hovers lower than this is jumped at
constexpr float kHeadHeight = 30.0f;        // where the player's ceiling probe starts
constexpr float kLedgeLookAhead = 40.0f;    // how far ahead a ledge overhead is looked for
constexpr int kBackOffFrames = 45;          // frames walked back from under a ledge
constexpr int kAttackEvery = 8;             // frames between two attack presses
// Stuck: the player moved less than kStuckDistance pixels over kStuckFrames frames.
constexpr std::size_t kStuckFrames = 20;
constexpr float kStuckDistance = 4.0f;
constexpr int kJumpHoldFrames = 14;  // a held jump rises to its full height
constexpr int kJumpCooldownFrames = 30;
// A boss is fought from this distance rather than walked into.
constexpr float kBossDistance = 70.0f;
// The goal is reached by jumping once it is this close sideways.
constexpr float kGoalDistance = 16.0f;
constexpr float kGoalBelow = 20.0f;  // a goal this far below the player's feet lies below its ledge

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::uint32_t CAutopilot::Decide() const { return frames_ % 2 == 0 ? ButtonMask(gameButton::Decide) : 0; }

bool CAutopilot::IsEnemy(const CObject& o) const {
  if (o.friendly || o.dead || o.preset == nullptr || o.HP <= 0) return false;
  return StartsWith(o.preset->name, "en_") || StartsWith(o.preset->name, "boss");
}

void CAutopilot::NoteScreen(const char* name) {
  if (screen_ == name) {
    ++screenFrames_;
    return;
  }
  screen_ = name;
  screenFrames_ = 0;
  LogInfo("autoplay: frame %lld: screen %s", FrameCount(), name);
  platform::LogMemoryCheckpoint((std::string("screen ") + name).c_str());
}

void CAutopilot::NoteGame(const CGame& game) {
  if (game.InResultScreen() != inResult_) {
    inResult_ = game.InResultScreen();
    if (inResult_) LogInfo("autoplay: frame %lld: stage %d result", FrameCount(), game.StageNumber());
  }
  if (!inResult_ && game.Map().Name() != map_) {
    map_ = game.Map().Name();
    xs_.clear();
    LogInfo("autoplay: frame %lld: map %s", FrameCount(), map_.c_str());
    platform::LogMemoryCheckpoint(("map " + map_).c_str());
  }
}

std::uint32_t CAutopilot::Next() {
  const std::uint32_t word = NextInScreen(CurrentScreen());
  ++frames_;
  return word;
}

std::uint32_t CAutopilot::NextInScreen(CScene* screen) {
  if (screen == nullptr) return 0;
  if (dynamic_cast<const CLogo*>(screen)) {
    NoteScreen("logo");
    return Decide();
  }
  if (dynamic_cast<const COpening*>(screen)) {
    NoteScreen("opening");
    return Decide();
  }
  if (dynamic_cast<const CTitle*>(screen)) {
    NoteScreen("title");
    if (gameDone_) {
      finished_ = true;
      return 0;
    }
    if (screenFrames_ < kTitleCursorFrames) return screenFrames_ % 2 == 0 ? kUp : 0;
    return Decide();
  }
  if (const CWeaponSelect* select = dynamic_cast<const CWeaponSelect*>(screen)) {
    NoteScreen("weapon select");
    if (screenFrames_ == 0) {
      wantedOffer_ = -1;
      weaponStep_ = 0;
      weaponPresses_ = 0;
    }
    if (screenFrames_ < kWeaponSelectInputFrame) return 0;
    return ChooseWeapon(*select);
  }
  if (CGame* game = dynamic_cast<CGame*>(screen)) {
    NoteScreen("game");
    return PlayFrame(*game);
  }
  if (dynamic_cast<const CGameOver*>(screen)) {
    NoteScreen("game over");
    gameDone_ = true;
    return 0;
  }
  if (dynamic_cast<const CEnding*>(screen)) {
    NoteScreen("ending");
    gameDone_ = true;
    return Decide();  // through the script's waits
  }
  // The stage select, the options and the extras are not part of a run: back out.
  NoteScreen("other");
  return frames_ % 2 == 0 ? ButtonMask(gameButton::Cancel) : 0;
}

// The screen shows neither its cursor nor whether it takes input yet, only the slots. So:
// decide until the first slot fills (input is taken; the cursor, never moved, is on offer
// 0), cancel until it is empty again, move right to the wanted offer, decide, move right
// to OK and decide. Presses come every fourth frame (a press must be a fresh one). When
// the wanted weapon did not land in the slot (a press was not taken), the old way ends
// the screen whatever the cursor: left and decide until OK is hit.
std::uint32_t CAutopilot::ChooseWeapon(const CWeaponSelect& select) {
  const int count = select.OfferCount();
  if (wantedOffer_ < 0) {
    for (int j = 0; j < count && wantedOffer_ < 0; ++j) {
      if (!weaponsTaken_.count(select.OfferedWeapon(j))) wantedOffer_ = j;
    }
    // All taken before: the newest offer, the last of the list.
    if (wantedOffer_ < 0) wantedOffer_ = std::max(count - 1, 0);
  }
  const int phase = (screenFrames_ - kWeaponSelectInputFrame) % 4;
  if (phase != 0) return 0;
  const int slot = select.Chosen()[0];
  const int wanted = count > 0 ? select.OfferedWeapon(wantedOffer_) : CWeaponSelect::kNoWeapon;
  enum { kConfirmInput, kEmptySlot, kToOffer, kTake, kToOk, kFinish, kFallback };
  switch (weaponStep_) {
    case kConfirmInput:
      if (count == 0) {
        weaponStep_ = kFallback;
        break;
      }
      if (slot == CWeaponSelect::kNoWeapon) return ButtonMask(gameButton::Decide);
      weaponStep_ = kEmptySlot;
      [[fallthrough]];
    case kEmptySlot:
      if (slot != CWeaponSelect::kNoWeapon) return ButtonMask(gameButton::Cancel);
      weaponStep_ = kToOffer;
      weaponPresses_ = 0;
      [[fallthrough]];
    case kToOffer:
      if (weaponPresses_ < wantedOffer_) {
        ++weaponPresses_;
        return kRight;
      }
      weaponStep_ = kTake;
      return ButtonMask(gameButton::Decide);
    case kTake:
      if (slot != wanted) {
        weaponStep_ = kFallback;
        break;
      }
      weaponsTaken_.insert(wanted);
      LogInfo("autoplay: weapon %d taken into the first slot", wanted);
      weaponStep_ = kToOk;
      weaponPresses_ = 0;
      [[fallthrough]];
    case kToOk:
      if (weaponPresses_ < count - wantedOffer_) {
        ++weaponPresses_;
        return kRight;
      }
      weaponStep_ = kFinish;
      [[fallthrough]];
    case kFinish:
      return ButtonMask(gameButton::Decide);
    default:
      break;
  }
  // Left from the first offer wraps to OK; a decide on a free offer takes it, and the third
  // taken moves the cursor to OK: either way OK is reached.
  weaponPresses_ = (weaponPresses_ + 1) % 2;
  return weaponPresses_ == 1 ? kLeft : ButtonMask(gameButton::Decide);
}

std::uint32_t CAutopilot::NextInGame(CGame& game) {
  const std::uint32_t word = PlayFrame(game);
  ++frames_;
  return word;
}

std::uint32_t CAutopilot::PlayFrame(CGame& game) {
  NoteGame(game);
  if (game.InResultScreen()) return Decide();
  if (game.Paused()) return 0;
  if (const CScenario* s = game.Scenarios().Scenario(); s != nullptr && (s->ControlsOff() || s->Waiting())) {
    return Decide();
  }
  const CPlayer& p = game.Player();
  const CMap& map = game.Map();
  const float px = p.X(), py = p.Y();
  for (const CObject& o : game.Objects().Objects()) {
    if (o.friendly && o.preset != nullptr && ownObjectsSeen_.insert(o.preset->name).second)
      LogInfo("autoplay: own object %s in play", o.preset->name.c_str());
  }

  // Where to go: the boss, the zone that leads on, the stage goal, or on the way the map faces.
  const CObject* boss = map.BossIndex() > 0 ? map.SlotObject(0) : nullptr;
  if (boss != nullptr && !IsEnemy(*boss)) boss = nullptr;
  float dir = map.DefaultFacing() == 1 ? -1.0f : 1.0f;
  bool arrived = false;
  const CObject* goal = nullptr;
  const CObject* nearest = nullptr;
  for (const CObject& o : game.Objects().Objects()) {
    if (!IsEnemy(o)) continue;
    if (nearest == nullptr || std::fabs(o.x - px) < std::fabs(nearest->x - px)) nearest = &o;
  }
  if (mode_ == Mode::Careless && nearest != nullptr) {
    dir = nearest->x < px ? -1.0f : 1.0f;
  } else if (boss != nullptr) {
    dir = boss->x < px ? -1.0f : 1.0f;
    arrived = std::fabs(boss->x - px) < kBossDistance;
  } else if (!map.JumpPoints().Records().empty()) {
    const jumpRecord& exit = map.JumpPoints().Records().front();
    const float centre = (exit.zoneMinX + exit.zoneMaxX) / 2;
    dir = centre < px ? -1.0f : 1.0f;
  } else {
    for (const CObject& o : game.Objects().Objects()) {
      if (o.preset == nullptr || !StartsWith(o.preset->name, "it_goal")) continue;
      dir = o.x < px ? -1.0f : 1.0f;
      goal = &o;
      // Standing under the goal: stop and jump up to it. Standing above it (on a ledge):
      // walk on the way the map faces, off the ledge, and come back.
      arrived = std::fabs(o.x - px) < kGoalDistance;
      if (arrived && o.y < py - kGoalBelow) {
        arrived = false;
        dir = map.DefaultFacing() == 1 ? -1.0f : 1.0f;
      }
    }
  }
  if (turnFrames_ > 0) {
    --turnFrames_;
    dir = -dir;
  }
  std::uint32_t word = 0;
  if (!arrived) word |= dir > 0 ? kRight : kLeft;

  // Attack what stands in reach ahead (the player faces the way it walks); jump at what
  // hovers above the reach, attacking on the way up.
  bool jumpAtEnemy = false, fighting = false;
  if (mode_ == Mode::Clear) {
    const float facing = p.Facing() == 0 ? 1.0f : -1.0f;
    for (const CObject& o : game.Objects().Objects()) {
      if (!IsEnemy(o)) continue;
      const float ahead = (o.x - px) * facing, dy = o.y - py;
      if (ahead <= -kReachBehind || ahead >= kReachAhead) continue;
      if (dy > kReachLow && dy < kReachHigh) {
        if (frames_ % kAttackEvery == 0) word |= ButtonMask(gameButton::Decide);
        // The weapon of the first slot between two swings (the player spends the ammunition
        // it needs, or does nothing).
        if (frames_ % kAttackEvery == kAttackEvery / 2 && p.Weapon(0).type != kWeaponNone)
          word |= ButtonMask(gameButton::Button2);
        fighting = true;
        break;
      }
      if (dy >= kReachHigh && dy < kJumpReachHeight) jumpAtEnemy = fighting = true;
    }
    // Nothing to jump at from under a ledge: step out from under it first, on the way on.
    const bool underLedge = game.CeilingProbe(px, py + kHeadHeight, p.Z(), kJumpReachHeight / 2);
    if (underLedge && (jumpAtEnemy || arrived)) {
      jumpAtEnemy = false;
      word = (word & ~(kLeft | kRight)) | (map.DefaultFacing() == 1 ? kLeft : kRight);
    } else if (boss != nullptr && arrived && (boss->x - px) * facing < 0 && frames_ % 2 == 0) {
      // At the boss: turn to face it (a tap the other way turns without walking far).
      word |= boss->x < px ? kLeft : kRight;
    }
  }

  // Stuck at a wall or a step: jump, holding the button for the full height. A second
  // press in the air may start the hovering flight: then rise while the wall still blocks.
  xs_.push_back(px);
  if (xs_.size() > kStuckFrames) xs_.pop_front();
  const bool stuck = xs_.size() == kStuckFrames && std::fabs(xs_.back() - xs_.front()) < kStuckDistance;
  if ((p.Flags() & kPlayerFlying) != 0) {
    // A boss is fought on foot: a fresh jump press ends the flight.
    if (boss != nullptr || arrived) return frames_ % 2 == 0 ? ButtonMask(gameButton::Cancel) : 0;
    if (stuck || std::fabs(xs_.back() - xs_[xs_.size() / 2]) < kStuckDistance / 2) word |= kUp;
    return word;
  }
  // A ledge overhead ahead: jump up onto it before walking in under it, where a wall or
  // step below could not be jumped. Stuck under one anyway: back off to take the run-up.
  const bool grounded = (p.Flags() & kPlayerGrounded) != 0;
  const float headY = py + kHeadHeight, ledgeReach = kJumpReachHeight / 2;
  const bool ledgeOverhead = game.CeilingProbe(px, headY, p.Z(), ledgeReach);
  const bool ledgeAhead = !ledgeOverhead && game.CeilingProbe(px + dir * kLedgeLookAhead, headY, p.Z(), ledgeReach);
  if (stuck && ledgeOverhead && grounded && turnFrames_ == 0 && !arrived && !fighting) {
    turnFrames_ = kBackOffFrames;
    xs_.clear();
  }
  if (jumpHold_ > 0) {
    --jumpHold_;
    word |= ButtonMask(gameButton::Cancel);
  } else if (goal != nullptr && arrived && goal->y > py + kReachHigh && grounded && jumpCooldown_ == 0) {
    jumpHold_ = kJumpHoldFrames;
    jumpCooldown_ = kJumpCooldownFrames;
  } else if (mode_ == Mode::Clear && ledgeAhead && grounded && turnFrames_ == 0 && !arrived && jumpCooldown_ == 0) {
    jumpHold_ = kJumpHoldFrames;
    jumpCooldown_ = kJumpCooldownFrames;
  } else if (((!arrived && stuck) || (jumpAtEnemy && (p.Flags() & kPlayerGrounded) != 0)) && jumpCooldown_ == 0) {
    jumpHold_ = kJumpHoldFrames;
    jumpCooldown_ = kJumpCooldownFrames;
  }
  if (jumpCooldown_ > 0) --jumpCooldown_;
  return word;
}

}  // namespace vq
