#pragma once
// The player character: a 64 x 64 sprite drawn as a billboard in the map, moved by the
// pad, colliding with the map model and with solid objects. Owns the sprite sheet, the
// 37-motion animation table, the physics (walk, variable-height jump, a grace window for
// jumping after leaving a ledge, the back hop, flight, water), the resources (health,
// magic, ammunition, lives), the attacks and sub-weapons, the sounds and voices and the
// HUD. The object engine reaches it through CPlayerLink.
//
// Per frame the play loop calls, in this order: CheckDeath (unless paused or leaving the
// map), Draw, then Animate, Control and Act (unless paused or leaving), then always
// UpdateAttackBox and UpdateHitBox.
//
// Units: positions in world units (one sprite pixel), y up; speeds per frame at 60
// frames per second; every counter in frames.
#include <array>
#include <string>
#include <vector>

#include "core/input.h"
#include "object/object_ref.h"
#include "object/player_link.h"
#include "player/hud.h"
#include "player/player_host.h"

namespace vq {

// State flag bits of CPlayer::Flags().
enum playerFlag : int {
  kPlayerBusy = 2,         // an action owns the motion; movement input is ignored
  kPlayerHidden = 4,       // not drawn (scenarios hide the player)
  kPlayerGrounded = 8,     // standing on a floor
  kPlayerFlying = 16,      // hovering flight
  kPlayerCanFly = 32,      // flight may start (once per airborne phase)
  kPlayerMovingJump = 64,  // the current jump started with a direction held
};

// The motions of the player's animation table. The values are the motion numbers of the
// sprite sheet's layout, which the play trace writes as they are.
enum class PlayerMotion : int {
  Stand = 0,
  StandSlow = 1,  // the stand after its first twelve cells
  LookUp = 2,
  KnockBackLanding = 3,
  WalkStart = 4,
  Walk = 5,
  WalkStop = 6,
  Turn = 7,
  Crouch = 8,
  RiseFromCrouch = 9,
  JumpUp = 10,
  JumpApex = 11,
  Fall = 12,
  JumpForward = 13,
  ForwardApex = 14,
  ForwardFall = 15,
  Landing = 16,
  BackHop = 17,
  BackHopLanding = 18,
  Hover = 19,
  FlyForward = 20,
  FlyBackward = 21,
  StopFlyingForward = 22,
  StopFlyingBackward = 23,
  StandingAttack = 24,
  CrouchingAttack = 25,
  AirAttack = 26,
  Hurt = 27,
  DiveKick = 28,
  DiveKickLanding = 29,
  Bounce = 30,
  HopAttack = 31,
  RisingAttack = 32,  // the air attack with down held
  Throw = 33,
  CrouchingThrow = 34,
  Special = 35,
  SpecialRecovery = 36,
};
constexpr int kPlayerMotionCount = 37;
constexpr int kPlayerMotionCells = 24;  // cell entries per motion
constexpr int kPlayerSheetColumns = 8;
constexpr int kPlayerSheetRows = 35;
constexpr int kPlayerCellSize = 64;  // pixels and world units
constexpr int kPlayerSheetCells = kPlayerSheetColumns * kPlayerSheetRows;
constexpr int kAfterImageCount = 6;
constexpr int kWeaponSlotCount = 3;
constexpr int kWeaponNone = 13;  // weapon type of an empty slot
constexpr int kMaxLives = 99;
constexpr int kMaxHealth = 100;
constexpr int kMaxMagic = 1000;
constexpr int kMaxAmmo = 999;
constexpr int kAttackNone = -1;

// The game buttons of the player's actions (core/input.h); the pause button pauses.
constexpr gameButton kButtonAttack = gameButton::Decide, kButtonJump = gameButton::Cancel,
                     kButtonSubWeapon = gameButton::Button2, kButtonWeaponChange = gameButton::Button3;

// One motion of the animation table.
struct playerMotionRow {
  int framesPerCell = 1;
  std::array<int, kPlayerMotionCells> cells{};  // sprite-sheet cell numbers
};
// The 37 motions, as the sprite sheet is laid out, and the row of one of them.
const std::array<playerMotionRow, kPlayerMotionCount>& PlayerMotionTable();
const playerMotionRow& PlayerMotionRow(PlayerMotion motion);

// Every voice file the player loads ("data\\voice\\ryn_A001.ogg"), once each, in load order.
std::vector<std::string> PlayerVoicePaths();

// One sub-weapon slot: the weapon type (kWeaponNone when empty) and the name of the
// object definition it spawns ("" for none). The preset is looked up when used.
struct weaponSlot {
  int type = kWeaponNone;
  std::string preset;
};

// A drawn position remembered for the after-images.
struct afterImage {
  float x = 0.0f, y = 0.0f;
  PlayerMotion motion = PlayerMotion::Stand;
  int cellIndex = 0;
};

class CPlayer : public CPlayerLink {
 public:
  // Loads the sheet, sounds and voices, looks up its object definitions, empties the
  // three weapon slots, builds the HUD and resets fully. The host must outlive the player.
  explicit CPlayer(CPlayerHost& host);
  ~CPlayer() override;
  CPlayer(const CPlayer&) = delete;
  CPlayer& operator=(const CPlayer&) = delete;

  // New stage (full: lives from the stock setting, ammunition 50, no-miss flag set) or
  // after a death (ammunition raised to 50).
  void Reset(bool full);
  // Map-change preparation, before every map reload: ends flight, stun, the summon; shows
  // the HUD again.
  void Restart();
  // Finds the presets of the player's shots, throws, summons and effects again (after the
  // object definitions were loaded again).
  void FindOwnPresets();
  // Per-frame upkeep and death test: 0 alive, 1 died with lives left, 2 died without.
  int CheckDeath();
  void Animate();
  void Control();
  // Attacks and sub-weapons of the frame.
  void Act();
  void UpdateAttackBox();
  void UpdateHitBox();
  void Draw();
  // One frame of the death fade: the knock-back motion without any collision.
  void DeathFadeStep();

  // Starts motion m (cell index 0, full wait) unless it is the current motion.
  void SetMotion(PlayerMotion motion);
  // The effect-zone value holding the player (-1: none, 0: water); splashes on entry/exit.
  void SetWater(int value);
  bool SpendMagic(int n);
  bool SpendAmmo(int n);

  // Weapon hand-over of the weapon select: slot 0..2 gets weapon type `type` (an id or
  // kWeaponNone) and the HUD learns its icon. The select then calls
  // SetWeaponCooldown(-1) and Hud().SetWeaponIcon(-1, 0) to show the new set.
  void SetWeapon(int slot, int type);
  // -1 (or 0) makes the sub-weapon ready at once.
  void SetWeaponCooldown(int frames);
  // Starts or ends the summon (time slowing and the companion object).
  void SetSummon(bool on);

  // The summon stopped the music: true until the summon ends or the play scene resumes
  // the saved piece (the stage goal) with ResumeSpecialMusic.
  bool SpecialMusic() const { return specialMusic_; }
  // Clears the special-music state and resumes the saved piece where it stopped, looping.
  void ResumeSpecialMusic();

  // Stage placement.
  void SetPosition(float x, float y, float z);
  // 0 right, 1 left; -1 keeps the facing.
  void SetFacing(int facing);
  void SetHidden(bool hidden);

  // CPlayerLink.
  float PlayerX() const override { return x_; }
  float PlayerY() const override { return y_; }
  float PlayerZ() const override { return z_; }
  void SetPlayerPosition(float x, float y, float z) override { SetPosition(x, y, z); }
  playerBox HitBox() const override { return hitBox_; }
  playerBox AttackBox() const override { return attackBox_; }
  int AttackType() const override { return attackType_; }
  int AttackPower() const override { return attackPower_; }
  int AttackSerial() const override { return attackSerial_; }
  int Invincibility() const override { return invincible_; }
  int Health() const override { return health_; }
  const objectPreset* HitEffectPreset() const override;
  // Returns false when health went below 0 (it is then 0).
  bool AddHealth(int n) override;
  void Damage(int stunFrames, int facing, int invincibleFrames, float knockVx, float knockVy, float knockAx,
              float knockAy, bool playSound) override;
  void PlayVoice(int event) override;
  // The dive kick struck an object.
  void Bounce() override;
  // Returns true when lives fell below 0.
  bool AddLives(int n) override;
  void AddMagic(int n) override;
  void AddAmmo(int n) override;

  // Read access.
  float X() const { return x_; }
  float Y() const { return y_; }
  float Z() const { return z_; }
  float Vx() const { return vx_; }
  float Vy() const { return vy_; }
  int Facing() const { return facing_; }
  PlayerMotion Motion() const { return motion_; }
  int CellIndex() const { return cellIndex_; }
  int Wait() const { return wait_; }
  // The sprite-sheet cell shown now.
  int Cell() const;
  int Flags() const { return flags_; }
  bool HasFlag(int flag) const { return (flags_ & flag) != 0; }
  int Magic() const { return magic_; }
  int Ammo() const { return ammo_; }
  int Lives() const { return lives_; }
  bool NoMiss() const { return noMiss_; }
  int Stun() const { return stun_; }
  int Flash() const { return flash_; }
  int JumpHold() const { return jumpHold_; }
  int Airborne() const { return airborne_; }
  int Water() const { return water_; }
  int HealthBarTarget() const { return healthTarget_; }
  int HealthBarDelay() const { return healthDelay_; }
  const weaponSlot& Weapon(int slot) const { return weapons_[slot]; }
  int WeaponCooldown() const { return weaponCooldown_; }
  int ThrowCooldown() const { return throwCooldown_; }
  bool SummonOn() const { return summonOn_; }
  const objectRef& Summoned() const { return summoned_; }
  CHud& Hud() { return hud_; }
  const CHud& Hud() const { return hud_; }

 private:
  // Control and its steps (player_control.cpp).
  struct controlPad {
    bool right = false, left = false, up = false, down = false;
    int jump = 0;           // GetButton state of the jump button
    bool grounded = false;  // as the frame's control began
  };
  // Returns true when the stun ran out and control goes on in this frame.
  bool StunStep();
  void FlightStep(const controlPad& pad, float& dx);
  void WalkStep(const controlPad& pad, float& dx);
  void FlightVerticalStep(const controlPad& pad);
  void JumpStep(const controlPad& pad);
  void FloorStep(bool water, float& dx);
  void Land();
  void FallStep(bool water);
  void FacingStep(const controlPad& pad);
  void KnockBackStep();
  bool CeilingBlocked(float dy) const;
  bool WallBlocked(float dx) const;
  void AdvanceCell();
  // The end rules by kind; the first two return false for a motion not theirs.
  bool HoldOrLoop(int i);
  bool GoOnAtEnd(int i);
  void ActionCell(int i);
  void SetFlag(int flag, bool on);
  void DrawCell(float x, float y, int cell) const;
  // Probes the map model, then the solid objects, with the floor segment of vy.
  objectFloorHit ProbeFloor(float vy) const;
  // Attacks (player_attack.cpp).
  void SpawnOwn(const objectPreset* preset, int motion, float x, float y);
  void UseSubWeapon();
  void StartMotionDirect(PlayerMotion motion, int cellIndex);

  CPlayerHost& host_;
  CHud hud_;

  std::array<int, kPlayerSheetCells> sheet_{};  // graphic handles
  int sheetImage_ = -1;
  int soundSwing_ = -1, soundDamage_ = -1, soundDown_ = -1, soundKick_ = -1, soundKickLand_ = -1;
  std::vector<std::vector<int>> voices_;  // handles per voice event
  std::vector<int> voiceFiles_;           // every voice handle once
  int playingVoice_ = -1;

  const objectPreset* shotPreset_ = nullptr;
  const objectPreset* throwPreset_ = nullptr;
  const objectPreset* summonPreset_ = nullptr;
  const objectPreset* effectPreset_ = nullptr;

  PlayerMotion motion_ = PlayerMotion::Stand;
  int cellIndex_ = 0, wait_ = 0;
  int flags_ = 0;

  int lives_ = 0, health_ = kMaxHealth, healthTarget_ = kMaxHealth, healthDelay_ = 0;
  int magic_ = kMaxMagic, ammo_ = 0;

  int stun_ = 0;
  float knockVx_ = 0.0f, knockVy_ = 0.0f, knockAx_ = 0.0f, knockAy_ = 0.0f;
  float knockAccX_ = 0.0f, knockAccY_ = 0.0f;
  int invincible_ = 0, flash_ = 0;
  bool noMiss_ = true;

  float x_ = 0.0f, y_ = 0.0f, z_ = 0.0f;
  float vx_ = 0.0f, vy_ = 0.0f;
  int facing_ = 0;
  int jumpHold_ = -1, airborne_ = 0;

  int attackType_ = kAttackNone, attackSerial_ = 0, attackPower_ = 0;
  playerBox attackBox_{}, hitBox_{};
  int water_ = -1;

  std::array<afterImage, kAfterImageCount> trail_{};
  int trailCount_ = 0, trailHead_ = 0;

  std::array<weaponSlot, kWeaponSlotCount> weapons_{};
  int throwCooldown_ = 0, weaponCooldown_ = 0;
  bool summonOn_ = false;
  objectRef summoned_;
  bool specialMusic_ = false;
  int savedBgm_ = -1;  // BGM index the summon stopped
};

}  // namespace vq
