#pragma once
// The status display drawn over the stage: health with a delayed bar, the magic gauge,
// ammunition, lives, score and best score, the wheel of the three sub-weapon icons and,
// on boss maps, the boss's health gauge. Every figure is drawn through a shown value that
// rolls toward the real one a limited amount per frame. Owned by the player.
#include <array>

#include "object/object_ref.h"

namespace vq {

// Figure numbers of SetFigure and RollFigure.
enum hudFigure : int {
  kFigureLives = 0,
  kFigureHealth = 1,
  kFigureDelayedHealth = 2,
  kFigureMagic = 3,
  kFigureTurnWheel = 4,  // SetFigure only: turns the wheel to the next slot (value ignored)
  kFigureAmmo = 5,
  kFigureBoss = 6,
  kFigureScore = 7,
  kFigureHighScore = 8,
};

constexpr int kHudIconCount = 16;
constexpr int kHealthBarWidth = 240;  // pixels at health 100
constexpr int kMagicBarWidth = 182;   // pixels at magic 1000
constexpr int kWheelTurnFrames = 19;

class CHud {
 public:
  // Cuts the pictures of "data\system\gauge.png" and "data\system\number.png", loads the
  // select sound, switches the boss gauge off and resets the wheel.
  CHud();
  ~CHud();
  CHud(const CHud&) = delete;
  CHud& operator=(const CHud&) = delete;

  // Sets a figure at once (no rolling); figure kFigureTurnWheel turns the wheel.
  void SetFigure(int value, int figure);
  // Moves a shown figure one step toward value (once per frame).
  void RollFigure(int value, int figure);
  // One frame of the wheel's turning animation (2 degrees per frame).
  void StepWheel();

  // Shows the boss gauge with icon bossIndex, scaled to the boss's present health. A
  // boss that is gone or already dead gives an empty gauge.
  void StartBossGauge(int bossIndex, const objectRef& boss);
  void HideBossGauge();

  // Slot 0..2: that slot's icon becomes icon `type` (shown after the next reset or
  // turn). Slot -1: resets the wheel (selection slot 0, angles 7, 45, 83, 121).
  void SetWeaponIcon(int slot, int type);

  // Draws the display (the play loop skips it while the stage hides the HUD).
  void DrawHUD() const;

  // Shown values (figure numbers above; kFigureTurnWheel gives the selected slot).
  int Shown(int figure) const;
  int HealthLength() const { return healthLength_; }
  int DelayedLength() const { return delayedLength_; }
  int MagicLength() const { return magicLength_; }
  int BossLength() const { return bossLength_; }
  const std::array<int, 3>& AmmoDigits() const { return ammoDigits_; }
  const std::array<int, 2>& LivesDigits() const { return livesDigits_; }
  const std::array<int, 8>& ScoreDigits() const { return scoreDigits_; }
  const std::array<int, 8>& HighScoreDigits() const { return highScoreDigits_; }

  int SelectedSlot() const { return selectedSlot_; }
  int SlotIcon(int slot) const { return slotIcons_[slot]; }
  int WheelIcon(int position) const { return wheelIcons_[position]; }
  // Ring entry i (0 newest) of the wheel angles, degrees.
  int WheelAngle(int i) const { return wheelAngles_[i]; }
  int WheelCounter() const { return wheelCounter_; }

  bool BossVisible() const { return bossVisible_; }
  int BossIndex() const { return bossIndex_; }
  const objectRef& Boss() const { return boss_; }
  float BossScale() const { return bossScale_; }
  int BossStep() const { return bossStep_; }

 private:
  void SetShown(int figure, int value);

  // Pictures (graphic handles, -1 when missing).
  int gauge_ = -1, numbers_ = -1;
  int frame_ = -1, healthBar_ = -1, delayedBar_ = -1, magicBar_ = -1, disc_ = -1, iconBack_ = -1, bossFrame_ = -1;
  std::array<int, kHudIconCount> icons_{};
  std::array<std::array<int, 10>, 3> digits_{};  // rows A, B, C
  int selectSound_ = -1;

  int health_ = 0, healthLength_ = 0;
  int delayed_ = 0, delayedLength_ = 0;
  int magic_ = 0, magicLength_ = 0;
  int ammo_ = 0;
  std::array<int, 3> ammoDigits_{};
  int lives_ = 0;
  std::array<int, 2> livesDigits_{};
  int score_ = 0, highScore_ = 0;
  std::array<int, 8> scoreDigits_{}, highScoreDigits_{};

  bool bossVisible_ = false;
  int bossIndex_ = 0;
  objectRef boss_;
  int bossHealth_ = 0, bossLength_ = 0, bossStep_ = 0;
  float bossScale_ = 0.0f;

  std::array<int, 3> slotIcons_{13, 13, 13};
  std::array<int, 3> wheelIcons_{13, 13, 13};
  int selectedSlot_ = 0;
  std::array<int, 4> wheelAngles_{7, 45, 83, 121};
  int wheelCounter_ = 0;
};

}  // namespace vq
