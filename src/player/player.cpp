// CPlayer: construction and resources, the animation table and its end rules, the
// resource operations, damage, the per-frame upkeep (CheckDeath), resets, the hit box,
// water, voices and drawing. Movement is in player_control.cpp, attacks and weapons in
// player_attack.cpp.
#include "player/player.h"

#include <algorithm>

#include "core/config.h"
#include "core/input.h"
#include "core/save.h"
#include "core/score.h"
#include "object/object_preset.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace vq {
namespace {

// Ammo after a full reset, and the least a partial reset leaves.
constexpr int kStartAmmo = 50;
constexpr int kHealthBarDelay = 100;  // frames the delayed bar waits after damage
constexpr int kFlashFrames = 15;
// Playback buffers for each effect and voice, so each can overlap itself three times.
constexpr int kSoundBuffers = 3;

// Copies only the cells given; later entries keep playerMotionRow's defaults.
playerMotionRow Cells(int framesPerCell, std::initializer_list<int> cells) {
  playerMotionRow m;
  m.framesPerCell = framesPerCell;
  int i = 0;
  for (int c : cells) m.cells[i++] = c;
  return m;
}

// first, first + 1, ..., last
std::vector<int> Range(int first, int last, int step = 1) {
  // With a step, Range(90, 108, 2) gives 90, 92, ..., 108, ten cells.
  std::vector<int> v;
  for (int c = first; c <= last; c += step) v.push_back(c);
  return v;
}

playerMotionRow FromList(int framesPerCell, const std::vector<int>& cells) {
  playerMotionRow m;
  m.framesPerCell = framesPerCell;
  // Cells beyond the row's capacity are dropped.
  for (std::size_t i = 0; i < cells.size() && i < m.cells.size(); ++i) m.cells[i] = cells[i];
  return m;
}

// A swing: two lead-in cells, the pairs first..last step 2 each shown twice, four tail cells.
std::vector<int> Swing(std::initializer_list<int> lead, std::initializer_list<std::pair<int, int>> pairRuns,
                       std::initializer_list<int> tail) {
  // For the standing swing, lead {80, 82}, run 84..100 and four tail cells give 2 + 18 + 4 = 24
  // cells, and ActionCell ends the swing at index 24.
  std::vector<int> v(lead);
  for (const auto& run : pairRuns)
    for (int c = run.first; c <= run.second; c += 2) {
      v.push_back(c);
      v.push_back(c);
    }
  v.insert(v.end(), tail);
  return v;
}

std::array<playerMotionRow, kPlayerMotionCount> BuildMotionTable() {
  std::array<playerMotionRow, kPlayerMotionCount> table;
  const auto t = [&](PlayerMotion m) -> playerMotionRow& { return table[static_cast<std::size_t>(m)]; };
  std::vector<int> stand = Range(0, 5);
  // Appends a copy of itself: 0..5 twice, 12 cells. Stand hands over to StandSlow at index 12, and
  // StandSlow shows the same cells more slowly.
  stand.insert(stand.end(), stand.begin(), stand.end());
  t(PlayerMotion::Stand) = FromList(4, stand);
  t(PlayerMotion::StandSlow) = FromList(6, stand);
  t(PlayerMotion::LookUp) = FromList(6, Range(179, 183));
  t(PlayerMotion::KnockBackLanding) = Cells(4, {168, 170, 172, 174});
  t(PlayerMotion::WalkStart) = FromList(3, Range(8, 15));
  t(PlayerMotion::Walk) = FromList(3, Range(16, 31));
  t(PlayerMotion::WalkStop) = FromList(3, Range(32, 39));
  t(PlayerMotion::Turn) = FromList(3, Range(51, 55));
  t(PlayerMotion::Crouch) = FromList(3, Range(40, 47));
  t(PlayerMotion::RiseFromCrouch) = FromList(4, Range(48, 50));
  t(PlayerMotion::JumpUp) = Cells(3, {57});
  t(PlayerMotion::JumpApex) = FromList(3, Range(58, 60));
  t(PlayerMotion::Fall) = Cells(3, {61, 62, 63, 72, 73, 74, 75, 76});
  t(PlayerMotion::JumpForward) = Cells(3, {65});
  t(PlayerMotion::ForwardApex) = FromList(3, Range(66, 68));
  t(PlayerMotion::ForwardFall) = FromList(3, Range(69, 76));
  t(PlayerMotion::Landing) = Cells(2, {40, 41, 42, 43, 44, 45, 48, 49, 50});
  t(PlayerMotion::BackHop) = FromList(2, Range(208, 215));
  t(PlayerMotion::BackHopLanding) = FromList(2, Range(32, 39));
  t(PlayerMotion::Hover) = FromList(3, Range(190, 193));
  t(PlayerMotion::FlyForward) = Cells(3, {194, 194, 195, 195, 196, 197, 198, 199});
  t(PlayerMotion::FlyBackward) = Cells(3, {188, 188, 189, 189, 184, 185, 186, 187});
  t(PlayerMotion::StopFlyingForward) = Cells(5, {195, 194});
  t(PlayerMotion::StopFlyingBackward) = Cells(5, {189, 188});
  t(PlayerMotion::StandingAttack) = FromList(1, Swing({80, 82}, {{84, 100}}, {102, 104, 106, 108}));
  t(PlayerMotion::CrouchingAttack) = FromList(1, Swing({144, 146}, {{148, 164}}, {166, 168, 170, 172}));
  t(PlayerMotion::AirAttack) = FromList(1, Swing({112, 114}, {{116, 132}}, {134, 136, 138, 140}));
  // Hurt and DiveKick hold one cell; HoldOrLoop keeps their index at 0 however long they last.
  t(PlayerMotion::Hurt) = Cells(100, {176});
  t(PlayerMotion::DiveKick) = Cells(100, {178});
  t(PlayerMotion::DiveKickLanding) = Cells(3, {168, 170, 172, 174});
  t(PlayerMotion::Bounce) = FromList(3, Range(57, 60));
  t(PlayerMotion::HopAttack) = FromList(2, Range(232, 241));
  // Two runs here: 2 + 12 + 6 + 4 = 24 cells, the same length as the other swings.
  t(PlayerMotion::RisingAttack) = FromList(1, Swing({248, 250}, {{252, 262}, {128, 132}}, {134, 136, 138, 140}));
  t(PlayerMotion::Throw) = FromList(3, Range(264, 271));
  t(PlayerMotion::CrouchingThrow) = FromList(3, Range(272, 279));
  // 19 cells: ActionCell spawns the shot at index 4 and goes on to SpecialRecovery at 19.
  t(PlayerMotion::Special) =
      Cells(1, {80, 82, 84, 200, 200, 202, 202, 204, 204, 206, 206, 200, 200, 202, 202, 204, 204, 206, 206});
  t(PlayerMotion::SpecialRecovery) = FromList(1, Range(90, 108, 2));
  return table;
}

// Voice groups by event; each name is "data\voice\ryn_" + name + ".ogg".
struct voiceEvent {
  int chance;  // percent
  std::vector<const char*> names;
};

const std::vector<voiceEvent>& VoiceEvents() {
  // Event numbers are PlayVoice's argument. A recording may sit in several events (A087 and A087_B
  // in 4 and 14).
  static const std::vector<voiceEvent> events = {
      {25,
       {"A001", "A001_B", "A003", "A003_B", "A003_C", "A003_D", "A005", "A005_B", "A007", "A007_B", "A007_C",
        "A007_D"}},                                                    // 0 weapon swing
      {50, {"A009", "A011", "A013"}},                                  // 1 special
      {50, {"A080", "A081", "A082", "A083_C"}},                        // 2 back hop
      {25, {"A093_B", "A093_C", "A093_D"}},                            // 3 dive kick
      {50, {"A084_B", "A085_B", "A086", "A086_B", "A087", "A087_B"}},  // 4 light damage
      {100, {"A089_B", "A090_B", "A091_B"}},                           // 5 death
      {25, {"A021", "A021_B", "A023", "A023_B", "A025", "A025_D"}},    // 6 sub-weapon throw
      {100, {"A027", "A029", "A031", "A031_B"}},                       // 7 sub-weapon type 15
      {100, {"A033", "A035", "A037"}},                                 // 8 sub-weapon type 9
      {100, {"A039", "A041", "A043"}},                                 // 9 sub-weapon type 10
      {100, {"A045", "A047_B", "A049_B"}},                             // 10 sub-weapon type 11
      {100, {"A051", "A053", "A055"}},                                 // 11 sub-weapon type 4
      {0, {}},                                                         // 12 (behaves like event 0)
      {100, {"A063_B", "A065", "A067"}},                               // 13 sub-weapon type 0
      {100, {"A087", "A087_B", "A088_B"}},                             // 14 heavy damage
  };
  return events;
}

std::string VoicePath(const char* name) { return std::string("data\\voice\\ryn_") + name + ".ogg"; }

int LoadEffect(const char* path, double volume) {
  const int h = LoadSoundMem(path, kSoundBuffers);
  ChangeVolumeSoundMem(static_cast<int>(255 * volume), h);
  return h;
}

}  // namespace

const std::array<playerMotionRow, kPlayerMotionCount>& PlayerMotionTable() {
  // Built once, on first use.
  static const std::array<playerMotionRow, kPlayerMotionCount> table = BuildMotionTable();
  return table;
}

std::vector<std::string> PlayerVoicePaths() {
  std::vector<std::string> paths;
  for (const voiceEvent& e : VoiceEvents()) {
    for (const char* name : e.names) {
      const std::string path = VoicePath(name);
      // Keeps first-appearance order and lists each path once, even when events share a recording.
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }
  }
  return paths;
}

const playerMotionRow& PlayerMotionRow(PlayerMotion motion) {
  // Motion numbers out of range clamp to the first or last row.
  return PlayerMotionTable()[std::clamp(static_cast<int>(motion), 0, kPlayerMotionCount - 1)];
}

CPlayer::CPlayer(CPlayerHost& host) : host_(host) {
  sheet_.fill(-1);
  sheetImage_ = LoadGraph("data\\tex\\pl00000.png");
  if (sheetImage_ != -1) {
    // Cell c is column c % kPlayerSheetColumns and row c / kPlayerSheetColumns of kPlayerCellSize
    // squares; without the sheet every handle stays -1.
    for (int c = 0; c < kPlayerSheetCells; ++c)
      sheet_[c] =
          DerivationGraph((c % kPlayerSheetColumns) * kPlayerCellSize, (c / kPlayerSheetColumns) * kPlayerCellSize,
                          kPlayerCellSize, kPlayerCellSize, sheetImage_);
  }
  const double se = settings.seVolume;
  soundSwing_ = LoadEffect("data\\se_sys\\atk_sw.wav", se);
  soundDamage_ = LoadEffect("data\\se_sys\\damage.wav", se);
  soundDown_ = LoadEffect("data\\se_sys\\pl_down.wav", se);
  soundKick_ = LoadEffect("data\\se_sys\\kick.wav", se);
  soundKickLand_ = LoadEffect("data\\se_sys\\kick_land.wav", se);

  // One handle per file: groups that share a recording share its handle.
  std::vector<std::pair<std::string, int>> loaded;
  for (const voiceEvent& e : VoiceEvents()) {
    std::vector<int> handles;
    for (const char* name : e.names) {
      // Matched on the bare name, so each recording loads once. voices_ gets one handle list per
      // event, in event order.
      auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& p) { return p.first == name; });
      if (it == loaded.end()) {
        loaded.emplace_back(name, LoadEffect(VoicePath(name).c_str(), settings.voiceVolume));
        it = std::prev(loaded.end());
      }
      handles.push_back(it->second);
    }
    voices_.push_back(std::move(handles));
  }
  // voiceFiles_ holds each loaded handle exactly once, and these are what the destructor deletes;
  // voices_ only refers to them.
  for (const auto& v : loaded) voiceFiles_.push_back(v.second);

  // Presets are found before the weapon slots are set and the first Reset runs.
  FindOwnPresets();

  for (int k = 0; k < kWeaponSlotCount; ++k) SetWeapon(k, kWeaponNone);
  Reset(true);
}

void CPlayer::FindOwnPresets() {
  shotPreset_ = FindPreset("ch000s01");
  throwPreset_ = FindPreset("ch000s01");
  summonPreset_ = FindPreset("ch000s05");
  effectPreset_ = FindPreset("ef99990");
}

CPlayer::~CPlayer() {
  for (int h : sheet_) DeleteGraph(h);
  DeleteGraph(sheetImage_);
  for (int h : {soundSwing_, soundDamage_, soundDown_, soundKick_, soundKickLand_}) DeleteSoundMem(h);
  for (int h : voiceFiles_) DeleteSoundMem(h);
}

const objectPreset* CPlayer::HitEffectPreset() const { return effectPreset_; }

int CPlayer::Cell() const {
  // Both the index and the cell number are clamped, so the result always lies inside the sheet.
  const int cell = PlayerMotionRow(motion_).cells[std::clamp(cellIndex_, 0, kPlayerMotionCells - 1)];
  return std::clamp(cell, 0, kPlayerSheetCells - 1);
}

void CPlayer::SetFlag(int flag, bool on) {
  if (on) {
    flags_ |= flag;
  } else {
    flags_ &= ~flag;
  }
}

void CPlayer::SetPosition(float x, float y, float z) {
  x_ = x;
  y_ = y;
  z_ = z;
}

void CPlayer::SetFacing(int facing) {
  // Any other value, such as the -1 that CheckDeath passes through Damage, keeps the facing.
  if (facing == 0 || facing == 1) facing_ = facing;
}

void CPlayer::SetHidden(bool hidden) { SetFlag(kPlayerHidden, hidden); }

// ---------------------------------------------------------------- resets

void CPlayer::Reset(bool full) {
  if (full) {
    // The stock setting, capped at kMaxLives.
    lives_ = std::min(settings.stock, kMaxLives);
    ammo_ = kStartAmmo;
    noMiss_ = true;
  } else {
    // A partial reset tops ammo up to 50 and never takes any away.
    ammo_ = std::max(ammo_, kStartAmmo);
  }
  health_ = healthTarget_ = kMaxHealth;
  healthDelay_ = 0;
  SetSummon(false);
  flags_ = 0;
  water_ = -1;
  jumpHold_ = -1;
  attackType_ = kAttackNone;
  invincible_ = flash_ = stun_ = 0;
  facing_ = 0;
  vx_ = vy_ = 0.0f;
  airborne_ = 0;
  attackSerial_ = 0;
  magic_ = kMaxMagic;
  throwCooldown_ = weaponCooldown_ = 0;
  motion_ = PlayerMotion::Stand;
  cellIndex_ = 0;
  // Set as SetMotion would, because motion_ is assigned directly here.
  wait_ = PlayerMotionRow(PlayerMotion::Stand).framesPerCell;
  // The HUD figures are set outright so nothing rolls from the old values.
  hud_.SetFigure(lives_, kFigureLives);
  hud_.SetFigure(kMaxHealth, kFigureHealth);
  hud_.SetFigure(kMaxHealth, kFigureDelayedHealth);
  hud_.SetFigure(kMaxMagic, kFigureMagic);
  hud_.SetFigure(ammo_, kFigureAmmo);
  hud_.SetFigure(currentScore, kFigureScore);
  hud_.SetFigure(highScore, kFigureHighScore);
  trailCount_ = trailHead_ = 0;
}

void CPlayer::Restart() {
  vy_ = 0.0f;
  stun_ = invincible_ = weaponCooldown_ = 0;
  // Health, lives, magic and ammo are kept; only movement state, flags and the motion start over.
  SetFlag(kPlayerFlying | kPlayerBusy | kPlayerHidden | kPlayerGrounded, false);
  SetFlag(kPlayerCanFly, true);
  jumpHold_ = -1;
  SetMotion(PlayerMotion::Stand);
  SetSummon(false);
  summoned_ = objectRef{};  // its manager goes with the map
  host_.SetHudHidden(false);
  hud_.SetFigure(currentScore, kFigureScore);
  hud_.SetFigure(highScore, kFigureHighScore);
}

// ---------------------------------------------------------------- per-frame upkeep

int CPlayer::CheckDeath() {
  // Frame upkeep: invincibility counts down, magic returns 2 per frame while not flying, and each
  // HUD figure rolls one step.
  if (invincible_ > 0) --invincible_;
  if (!HasFlag(kPlayerFlying)) AddMagic(2);
  hud_.RollFigure(health_, kFigureHealth);
  hud_.RollFigure(magic_, kFigureMagic);
  hud_.RollFigure(ammo_, kFigureAmmo);
  // After damage the delayed bar waits kHealthBarDelay frames, then rolls 1 per frame toward
  // healthTarget_.
  if (healthDelay_ > 0) {
    --healthDelay_;
  } else {
    hud_.RollFigure(healthTarget_, kFigureDelayedHealth);
  }
  hud_.RollFigure(currentScore, kFigureScore);
  hud_.RollFigure(highScore, kFigureHighScore);
  hud_.StepWheel();

  if (health_ > 0) return 0;
  // With health at 0 the zero stun gets past Damage's guard, and facing -1 keeps the facing. The
  // knock-back is a constant horizontal 0.3 and a vertical 1.1 that DeathFadeStep lowers by 0.02
  // per step.
  Damage(0, -1, 0, -0.3f, 1.1f, 0.0f, -0.02f, true);
  noMiss_ = false;
  SetSummon(false);
  lives_ -= 1;
  if (lives_ >= 100) lives_ = kMaxLives;
  hud_.SetFigure(lives_, kFigureLives);
  // 0 while alive, 1 when a life is lost, 2 when lives fall below 0.
  return lives_ < 0 ? 2 : 1;
}

void CPlayer::DeathFadeStep() {
  // Velocity is the knock velocity plus the acceleration summed so far. The sum grows after it is
  // used, so the first step moves 1.1, the next 1.08, and the vertical speed reaches 0 on the 56th
  // step.
  vy_ = knockVy_ + knockAccY_;
  y_ += vy_;
  x_ += knockVx_ + knockAccX_;
  knockAccX_ += knockAx_;
  knockAccY_ += knockAy_;
}

// ---------------------------------------------------------------- animation

void CPlayer::SetMotion(PlayerMotion motion) {
  const int number = static_cast<int>(motion);
  // Asking for the current motion does nothing, so a motion can be requested every frame without
  // restarting it.
  if (motion == motion_ || number < 0 || number >= kPlayerMotionCount) return;
  motion_ = motion;
  cellIndex_ = 0;
  wait_ = PlayerMotionRow(motion).framesPerCell;
}

// Unlike SetMotion, wait_ is left alone and there is no range check. The new cell lasts the wait
// the previous motion's AdvanceCell set.
void CPlayer::StartMotionDirect(PlayerMotion motion, int cellIndex) {
  motion_ = motion;
  cellIndex_ = cellIndex;
}

void CPlayer::Animate() {
  // Each cell lasts framesPerCell calls: with 3, the cell advances on calls 4, 7, 10 and so on
  // after SetMotion.
  if (wait_ != 0) {
    --wait_;
    return;
  }
  AdvanceCell();
  --wait_;
}

// The end rules of the motion table, applied with the new cell index i: motions that
// hold a cell or loop, motions that go on to another at their end, and the actions.
void CPlayer::AdvanceCell() {
  // The wait resets before the rules run, so a rule that switches with StartMotionDirect keeps it.
  const int i = ++cellIndex_;
  wait_ = PlayerMotionRow(motion_).framesPerCell;
  // Each motion is handled by at most one of the three rule sets; a motion handled by none only
  // advances its index.
  if (HoldOrLoop(i)) return;
  if (GoOnAtEnd(i)) return;
  ActionCell(i);
}

bool CPlayer::HoldOrLoop(int i) {
  // Walk's 16 cells loop to 0. Fall, ForwardFall and the flights loop their last four cells
  // (73..76 for Fall). Crouch and BackHop hold cell 7, the apexes cell 2, LookUp cell 4.
  switch (motion_) {
    case PlayerMotion::StandSlow:
      if (i >= 12) cellIndex_ = 12;
      return true;
    case PlayerMotion::LookUp:
      if (i >= 5) cellIndex_ = 4;
      return true;
    case PlayerMotion::Walk:
      if (i >= 16) cellIndex_ = 0;
      return true;
    case PlayerMotion::Crouch:
    case PlayerMotion::BackHop:
      if (i >= 8) cellIndex_ = 7;
      return true;
    case PlayerMotion::JumpUp:
    case PlayerMotion::JumpForward:
    case PlayerMotion::Hurt:
    case PlayerMotion::DiveKick:
      cellIndex_ = 0;
      return true;
    case PlayerMotion::JumpApex:
    case PlayerMotion::ForwardApex:
      if (i >= 3) cellIndex_ = 2;
      return true;
    case PlayerMotion::Fall:
    case PlayerMotion::ForwardFall:
    case PlayerMotion::FlyForward:
    case PlayerMotion::FlyBackward:
      if (i >= 8) cellIndex_ = 4;
      return true;
    case PlayerMotion::Hover:
      if (i >= 4) cellIndex_ = 0;
      return true;
    default:
      return false;
  }
}

bool CPlayer::GoOnAtEnd(int i) {
  // Switches once the index reaches the row's cell count, e.g. WalkStart to Walk after 8 cells.
  // endsBusy also clears the busy flag.
  const auto next = [&](int last, PlayerMotion motion, bool endsBusy) {
    if (i < last) return;
    SetMotion(motion);
    if (endsBusy) SetFlag(kPlayerBusy, false);
  };
  switch (motion_) {
    case PlayerMotion::Stand:
      next(12, PlayerMotion::StandSlow, false);
      return true;
    case PlayerMotion::KnockBackLanding:
    case PlayerMotion::DiveKickLanding:
      // Both landings go to Crouch at its held cell 7, skipping the crouching-down cells.
      if (i >= 4) {
        StartMotionDirect(PlayerMotion::Crouch, 7);
        SetFlag(kPlayerBusy, false);
      }
      return true;
    case PlayerMotion::WalkStart:
      next(8, PlayerMotion::Walk, false);
      return true;
    case PlayerMotion::WalkStop:
      next(8, PlayerMotion::Stand, false);
      return true;
    case PlayerMotion::Turn:
      // At index 4 Turn goes straight into WalkStart at cell 1.
      if (i == 4) {
        StartMotionDirect(PlayerMotion::WalkStart, 1);
      } else if (i >= 5) {
        SetMotion(PlayerMotion::Stand);
      }
      return true;
    case PlayerMotion::RiseFromCrouch:
      next(4, PlayerMotion::Stand, false);
      return true;
    case PlayerMotion::Landing:
      next(9, PlayerMotion::Stand, false);
      return true;
    case PlayerMotion::BackHopLanding:
      next(8, PlayerMotion::Stand, true);
      return true;
    case PlayerMotion::StopFlyingForward:
    case PlayerMotion::StopFlyingBackward:
      next(2, PlayerMotion::Hover, false);
      return true;
    case PlayerMotion::Bounce:
      if (i >= 4) {
        // Bounce ends in JumpApex at its held cell 2 and frees the player.
        StartMotionDirect(PlayerMotion::JumpApex, 2);
        SetFlag(kPlayerBusy, false);
      }
      return true;
    case PlayerMotion::SpecialRecovery:
      next(10, PlayerMotion::Stand, true);
      return true;
    default:
      return false;
  }
}

// The swings carry their attack type on cells 3 to 8; throws and the special spawn.
void CPlayer::ActionCell(int i) {
  // Cells 3..8 carry the attack: type 0 standing, 1 crouching, 2 air, 5 rising. Every other cell
  // clears it.
  const auto swingAttack = [&](int type) { attackType_ = (i >= 3 && i <= 8) ? type : kAttackNone; };
  switch (motion_) {
    case PlayerMotion::StandingAttack:
      swingAttack(0);
      if (i >= 24) {
        SetMotion(PlayerMotion::StandSlow);
        SetFlag(kPlayerBusy, false);
      }
      break;
    case PlayerMotion::CrouchingAttack:
      swingAttack(1);
      if (i >= 24) {
        StartMotionDirect(PlayerMotion::Crouch, 7);
        SetFlag(kPlayerBusy, false);
      }
      break;
    case PlayerMotion::AirAttack:
      swingAttack(2);
      if (i >= 24) {
        SetMotion(PlayerMotion::Fall);
        SetFlag(kPlayerBusy, false);
      }
      break;
    case PlayerMotion::RisingAttack:
      swingAttack(5);
      if (i >= 24) {
        SetMotion(PlayerMotion::Fall);
        SetFlag(kPlayerBusy, false);
      }
      break;
    case PlayerMotion::HopAttack:
      if (i >= 10) {
        SetMotion(PlayerMotion::Fall);
        SetFlag(kPlayerBusy, false);
        attackType_ = kAttackNone;
        // The fall starts at 1.3 per frame, negative when facing 0.
        vx_ = facing_ == 0 ? -1.3f : 1.3f;
      }
      break;
    case PlayerMotion::Throw:
    case PlayerMotion::CrouchingThrow:
      // Spawns on index 2, 45 up when standing and 30 when crouching. The busy flag clears at 4,
      // while the throw runs on to index 8.
      if (i == 2) SpawnOwn(throwPreset_, 12, x_, y_ + (motion_ == PlayerMotion::Throw ? 45.0f : 30.0f));
      if (i >= 4) SetFlag(kPlayerBusy, false);
      if (i >= 8) {
        if (motion_ == PlayerMotion::Throw) {
          SetMotion(PlayerMotion::Stand);
        } else {
          StartMotionDirect(PlayerMotion::Crouch, 7);
        }
      }
      break;
    case PlayerMotion::Special:
      if (i == 4) SpawnOwn(shotPreset_, 13, x_, y_ + 35.0f);
      if (i >= 19) SetMotion(PlayerMotion::SpecialRecovery);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- resources

bool CPlayer::AddHealth(int n) {
  // When not stunned, the shown health is first set to the value before the change, so the bar
  // rolls from there.
  if (stun_ <= 0) hud_.SetFigure(health_, kFigureHealth);
  // Easy: damage above 2 is cut to 70 %, truncated toward 0.
  if (settings.difficulty == 0 && n < -2) n = n * 7 / 10;
  health_ += n;
  // Dropping below 0 clamps to 0 and returns false, leaving healthTarget_ and the delay as they
  // were.
  if (health_ < 0) {
    health_ = 0;
    return false;
  }
  if (health_ > kMaxHealth) health_ = kMaxHealth;
  healthTarget_ = health_;
  // Only losses start the delayed bar's wait.
  if (n < 0) healthDelay_ = kHealthBarDelay;
  return true;
}

bool CPlayer::AddLives(int n) {
  lives_ += n;
  // Reaching 100 or more sets kMaxLives. Returns true when lives fall below 0.
  if (lives_ >= 100) lives_ = kMaxLives;
  hud_.SetFigure(lives_, kFigureLives);
  return lives_ < 0;
}

void CPlayer::AddMagic(int n) { magic_ = std::clamp(magic_ + n, 0, kMaxMagic); }

bool CPlayer::SpendMagic(int n) {
  // The shown magic is first set to the value before spending, so the gauge rolls down from it.
  // When magic is short, it returns false and spends nothing.
  hud_.SetFigure(magic_, kFigureMagic);
  if (magic_ < n) return false;
  magic_ -= n;
  return true;
}

void CPlayer::AddAmmo(int n) { ammo_ = std::clamp(ammo_ + n, 0, kMaxAmmo); }

bool CPlayer::SpendAmmo(int n) {
  // When ammo is short, it returns false and ammo is unchanged.
  if (ammo_ < n) return false;
  ammo_ -= n;
  return true;
}

// ---------------------------------------------------------------- damage

void CPlayer::Damage(int stunFrames, int facing, int invincibleFrames, float knockVx, float knockVy, float knockAx,
                     float knockAy, bool playSound) {
  // A zero-stun hit on a living player does nothing.
  if (stunFrames == 0 && health_ > 0) return;
  SetMotion(PlayerMotion::Hurt);
  stun_ = stunFrames;
  // Invincibility and the flash apply only while alive.
  if (health_ > 0) {
    invincible_ = invincibleFrames;
    flash_ = kFlashFrames;
  }
  SetFacing(facing);
  // Knock values are given for facing 0 and mirrored for facing 1: -0.3 becomes 0.3.
  knockVx_ = facing_ == 0 ? knockVx : -knockVx;
  knockAx_ = facing_ == 0 ? knockAx : -knockAx;
  knockVy_ = knockVy;
  knockAy_ = knockAy;
  knockAccX_ = knockAccY_ = 0.0f;
  vx_ = vy_ = 0.0f;
  SetFlag(kPlayerBusy, true);
  SetFlag(kPlayerFlying, false);
  attackType_ = kAttackNone;
  airborne_ = 8;  // no grace-window jump after a knock-back
  jumpHold_ = -1;
  // Health 0 always gives the down sound and death voice 5; playSound only affects living hits.
  if (health_ == 0) {
    PlaySoundMem(soundDown_, DX_PLAYTYPE_BACK);
    PlayVoice(5);
  } else if (playSound) {
    PlaySoundMem(soundDamage_, DX_PLAYTYPE_BACK);
  }
}

void CPlayer::Bounce() {
  SetMotion(PlayerMotion::Bounce);
  vx_ = 0.0f;
  vy_ = 4.866667f;
  attackType_ = kAttackNone;
  SetFlag(kPlayerMovingJump, false);
  SetFlag(kPlayerBusy | kPlayerCanFly, true);
}

// ---------------------------------------------------------------- voices, water, boxes

void CPlayer::PlayVoice(int event) {
  const auto& events = VoiceEvents();
  // Unknown events and event 12, which has no names, play as event 0.
  if (event < 0 || event >= static_cast<int>(events.size()) || events[event].names.empty()) event = 0;
  const voiceEvent& e = events[event];
  // Per the table's percent: a 25 event plays only when GetRand(99) draws below 25.
  if (e.chance < 100 && GetRand(99) >= e.chance) return;
  const std::vector<int>& handles = voices_[event];
  // Stops the last voice so voices never overlap, then picks one of the event's handles at random.
  StopSoundMem(playingVoice_);
  playingVoice_ = handles[GetRand(static_cast<int>(handles.size()) - 1)];
  PlaySoundMem(playingVoice_, DX_PLAYTYPE_BACK);
}

void CPlayer::SetWater(int value) {
  // No effect spawns while flying or without the effect preset, but water_ is still updated.
  if (!HasFlag(kPlayerFlying) && effectPreset_ != nullptr) {
    int motion = -1;
    // A change to 0 from any other value gives effect motion 6, and a change from 0 gives 7. The
    // -1 set by Reset counts as non-zero, so a first SetWater(0) spawns too.
    if (water_ != 0 && value == 0) motion = 6;
    if (water_ == 0 && value != 0) motion = 7;
    if (motion != -1) {
      spawnRecord r;
      r.x = x_;
      r.y = y_ + 26.0f;
      r.z = z_;
      r.motion = motion;
      host_.Objects().SpawnObject(r, effectPreset_);
    }
  }
  water_ = value;
}

// Kept on purpose: while a scenario blocks the right key the box is empty, so nothing can strike
// the player; scripts use that key's block as the switch.
void CPlayer::UpdateHitBox() {
  const int x = static_cast<int>(x_), y = static_cast<int>(y_);
  if (buttonBlocked[kPadRight] == 1) {
    hitBox_ = playerBox{};
  } else if (HasFlag(kPlayerFlying)) {
    // Flying: 12 wide, from y + 27 to y + 39. Airborne: 14 wide, from y + 25 to y + 39. On the
    // ground: 14 wide, from y up to y + 47, or y + 28 when crouching. The first 5 back-hop cells
    // give an empty box.
    hitBox_ = playerBox{x - 6, y + 39, x + 6, y + 27};
  } else if (motion_ == PlayerMotion::BackHop && cellIndex_ < 5) {
    hitBox_ = playerBox{};
  } else if (!HasFlag(kPlayerGrounded)) {
    hitBox_ = playerBox{x - 7, y + 39, x + 7, y + 25};
  } else {
    const bool low = motion_ == PlayerMotion::Crouch || motion_ == PlayerMotion::CrouchingAttack ||
                     motion_ == PlayerMotion::CrouchingThrow;
    hitBox_ = playerBox{x - 7, y + (low ? 28 : 47), x + 7, y};
  }
}

// ---------------------------------------------------------------- drawing

void CPlayer::DrawCell(float x, float y, int cell) const {
  // Cell numbers outside the sheet draw nothing.
  if (cell < 0 || cell >= kPlayerSheetCells) return;
  DrawBillboard3D(VGet(x, y, z_), 0.5f, 0.0f, static_cast<float>(kPlayerCellSize), 0.0f, sheet_[cell], true,
                  facing_ == 1);
}

void CPlayer::Draw() {
  if (HasFlag(kPlayerHidden)) return;
  // While invincible, every frame whose count divides by 3 is skipped, and such frames record no
  // trail entry.
  if (invincible_ > 0 && invincible_ % 3 == 0) return;
  if (motion_ == PlayerMotion::BackHop || motion_ == PlayerMotion::BackHopLanding ||
      motion_ == PlayerMotion::DiveKick || motion_ == PlayerMotion::DiveKickLanding ||
      motion_ == PlayerMotion::HopAttack) {
    // After-images go newest first with alpha 100, 85, 70 and so on. Index head - 1 - k, wrapped,
    // walks the ring backward from the last entry written.
    int alpha = 100;
    for (int k = 0; k < trailCount_; ++k) {
      const afterImage& a = trail_[(trailHead_ + kAfterImageCount - 1 - k) % kAfterImageCount];
      SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
      DrawCell(a.x, a.y, PlayerMotionRow(a.motion).cells[std::clamp(a.cellIndex, 0, kPlayerMotionCells - 1)]);
      alpha -= 15;
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  }
  const int cell = Cell();
  const bool wide = motion_ == PlayerMotion::StandingAttack || motion_ == PlayerMotion::CrouchingAttack ||
                    motion_ == PlayerMotion::AirAttack || motion_ == PlayerMotion::RisingAttack ||
                    motion_ == PlayerMotion::Special;
  // Wide motions also draw the next sheet cell 64 units ahead on the facing side.
  const float secondX = x_ + (facing_ == 0 ? 64.0f : -64.0f);
  DrawCell(x_, y_, cell);
  if (wide) DrawCell(secondX, y_, cell + 1);
  // The flash counts drawn frames, redrawing the cell added over itself.
  if (flash_ > 0) {
    --flash_;
    SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
    DrawCell(x_, y_, cell);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  }
  // Every drawn frame is recorded, so a trailing motion's first after-images come from the frames
  // before it.
  trail_[trailHead_] = afterImage{x_, y_, motion_, cellIndex_};
  trailHead_ = (trailHead_ + 1) % kAfterImageCount;
  trailCount_ = std::min(trailCount_ + 1, kAfterImageCount);
}

}  // namespace vq
