/*
 * Draws the player's status display and keeps the figures it shows. SetFigure stores a value and,
 * at once, its bar length or digit array. RollFigure, called each frame, moves the shown value one
 * step toward the real one, with a step size set per figure, and stores it the same way. DrawHUD
 * reads only those stored lengths and digits, the wheel angles and the icons. The sub-weapon wheel
 * is a ring of four angles: SetFigure(kFigureTurnWheel) shifts it, then StepWheel turns it 2
 * degrees per call for kWheelTurnFrames calls.
 */
#include "player/hud.h"

#include <algorithm>
#include <cstdlib>

#include "core/config.h"
#include "core/sintable.h"
#include "platform/graphics.h"
#include "platform/sound.h"

namespace vq {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kIconAlpha = 77;  // the wheel's side icons, 0..255
constexpr int kTurnStartAngle = -31;
// Wheel angles at rest. A turn starts the newest entry at kTurnStartAngle, and 19 steps of 2
// degrees carry every entry 38 degrees on, to the next rest angle: -31 to 7, 7 to 45, and so on.
constexpr std::array<int, 4> kWheelRest = {7, 45, 83, 121};

// Digit k (0 most significant) of an n-digit counter.
template <std::size_t N>
void SplitDigits(int value, std::array<int, N>& digits) {
  // Negative values show as zeros, and digits above N are dropped: 1234 in three digits gives 2,
  // 3, 4.
  int v = std::max(value, 0);
  for (int k = static_cast<int>(N) - 1; k >= 0; --k) {
    digits[k] = v % 10;
    v /= 10;
  }
}

// One step of `step` toward target; a difference not above `snap` is taken whole.
int StepToward(int shown, int target, int step, int snap) {
  const int diff = target - shown;
  // Health uses step 2 and snap 1: shown 50 with target 45 goes 48, 46, then 45.
  if (std::abs(diff) <= snap) return target;
  return shown + (diff > 0 ? step : -step);
}

}  // namespace

CHud::CHud() {
  icons_.fill(-1);
  for (auto& row : digits_) row.fill(-1);
  // When a sheet fails to load, every picture cut from it keeps -1.
  gauge_ = LoadGraph("data\\system\\gauge.png");
  if (gauge_ != -1) {
    frame_ = DerivationGraph(0, 0, 512, 95, gauge_);
    healthBar_ = DerivationGraph(0, 97, 240, 15, gauge_);
    delayedBar_ = DerivationGraph(0, 289, 240, 15, gauge_);
    magicBar_ = DerivationGraph(0, 112, 182, 15, gauge_);
    disc_ = DerivationGraph(0, 128, 128, 122, gauge_);
    iconBack_ = DerivationGraph(128, 128, 63, 63, gauge_);
    bossFrame_ = DerivationGraph(0, 305, 512, 80, gauge_);
    // Icons are 64-pixel squares, eight per row from y 384: icon 9 is at x 64, y 448.
    for (int k = 0; k < kHudIconCount; ++k)
      icons_[k] = DerivationGraph(64 * (k % 8), 384 + 64 * (k / 8), 64, 64, gauge_);
  }
  numbers_ = LoadGraph("data\\system\\number.png");
  if (numbers_ != -1) {
    // Each digit is 8 pixels wide; rows A and B are 16 pixels high, row C 12.
    const int rowY[3] = {0, 16, 32}, rowH[3] = {16, 16, 12};
    for (int r = 0; r < 3; ++r)
      for (int d = 0; d < 10; ++d) digits_[r][d] = DerivationGraph(8 * d, rowY[r], 8, rowH[r], numbers_);
  }
  selectSound_ = LoadSoundMem("data\\se_sys\\select.wav", 3);
  // settings.seVolume scales the 0..255 volume: 0.5 gives 127, about -12 dB.
  ChangeVolumeSoundMem(static_cast<int>(255 * settings.seVolume), selectSound_);
  bossVisible_ = false;
  // Slot -1 puts the wheel at its rest angles with slot 0 selected.
  SetWeaponIcon(-1, 0);
}

CHud::~CHud() {
  // Cut pictures are deleted before the sheets they were cut from.
  for (int h : {frame_, healthBar_, delayedBar_, magicBar_, disc_, iconBack_, bossFrame_}) DeleteGraph(h);
  for (int h : icons_) DeleteGraph(h);
  for (const auto& row : digits_)
    for (int h : row) DeleteGraph(h);
  DeleteGraph(gauge_);
  DeleteGraph(numbers_);
  DeleteSoundMem(selectSound_);
}

void CHud::SetShown(int figure, int value) {
  switch (figure) {
    case kFigureLives:
      lives_ = value;
      SplitDigits(value, livesDigits_);
      break;
    case kFigureHealth:
      health_ = value;
      // Health 50 gives a bar of 120 of the 240 pixels.
      healthLength_ = value * kHealthBarWidth / 100;
      break;
    case kFigureDelayedHealth:
      delayed_ = value;
      delayedLength_ = value * kHealthBarWidth / 100;
      break;
    case kFigureMagic:
      magic_ = value;
      // Magic 500 gives 91 of the 182 pixels.
      magicLength_ = value * kMagicBarWidth / 1000;
      break;
    case kFigureAmmo:
      ammo_ = value;
      SplitDigits(value, ammoDigits_);
      break;
    case kFigureBoss:
      bossHealth_ = value;
      // bossScale_ is 240 over the boss's health at StartBossGauge, so half of that health fills
      // 120 pixels.
      bossLength_ = static_cast<int>(static_cast<float>(value) * bossScale_);
      break;
    case kFigureScore:
      score_ = value;
      SplitDigits(value, scoreDigits_);
      break;
    case kFigureHighScore:
      highScore_ = value;
      SplitDigits(value, highScoreDigits_);
      break;
    default:
      break;
  }
}

int CHud::Shown(int figure) const {
  switch (figure) {
    case kFigureLives:
      return lives_;
    case kFigureHealth:
      return health_;
    case kFigureDelayedHealth:
      return delayed_;
    case kFigureMagic:
      return magic_;
    case kFigureTurnWheel:
      return selectedSlot_;
    case kFigureAmmo:
      return ammo_;
    case kFigureBoss:
      return bossHealth_;
    case kFigureScore:
      return score_;
    case kFigureHighScore:
      return highScore_;
    default:
      return 0;
  }
}

void CHud::SetFigure(int value, int figure) {
  if (figure == kFigureTurnWheel) {
    // Finish a turn still running, then start the next one from -31 degrees.
    if (wheelCounter_ > 0) std::copy(kWheelRest.begin(), kWheelRest.end() - 1, wheelAngles_.begin());
    wheelCounter_ = kWheelTurnFrames;
    // Each entry moves one place toward the oldest end and the oldest is dropped: from rest {7,
    // 45, 83, 121} the ring becomes {-31, 7, 45, 83}.
    for (int i = 3; i > 0; --i) wheelAngles_[i] = wheelAngles_[i - 1];
    wheelAngles_[0] = kTurnStartAngle;
    // The selection cycles 0, 1, 2, 0. Wheel position 1 shows the selected slot, position 0 the
    // next one, position 2 the one after.
    selectedSlot_ = (selectedSlot_ + 1) % 3;
    wheelIcons_[1] = slotIcons_[selectedSlot_];
    wheelIcons_[0] = slotIcons_[(selectedSlot_ + 1) % 3];
    wheelIcons_[2] = slotIcons_[(selectedSlot_ + 2) % 3];
    PlaySoundMem(selectSound_, DX_PLAYTYPE_BACK);
    return;
  }
  SetShown(figure, value);
}

void CHud::RollFigure(int value, int figure) {
  const int shown = Shown(figure);
  int next = shown;
  switch (figure) {
    case kFigureHealth:
      // Health moves 2 per frame and snaps within 1. Delayed health and ammo move 1. Magic and
      // both scores move 10 and snap within 9. Lives jump at once.
      next = StepToward(shown, value, 2, 1);
      break;
    case kFigureDelayedHealth:
    case kFigureAmmo:
      next = StepToward(shown, value, 1, 0);
      break;
    case kFigureMagic:
    case kFigureScore:
    case kFigureHighScore:
      next = StepToward(shown, value, 10, 9);
      break;
    // Boss health 500 gives a step of 5: the shown value moves 5 per frame and snaps to the target
    // once within 4.
    case kFigureBoss:
      // A step of 0 (starting health below 100) never moves.
      next = std::abs(value - shown) >= bossStep_ ? shown + (value > shown ? bossStep_ : -bossStep_) : value;
      break;
    case kFigureLives:
      next = value;
      break;
    default:
      return;
  }
  // Lengths and digits are recomputed only when the shown value changes.
  if (next != shown) SetShown(figure, next);
}

void CHud::StepWheel() {
  // Counts down only after a turn; at 0 the angles are at rest.
  if (wheelCounter_ <= 0) return;
  --wheelCounter_;
  for (int& a : wheelAngles_) a += 2;
}

void CHud::StartBossGauge(int bossIndex, const objectRef& boss) {
  bossVisible_ = true;
  bossIndex_ = bossIndex;
  boss_ = boss;
  const CObject* o = Resolve(boss);
  // A boss that does not resolve, is dead or has no health gets a scale and step of 0, so its
  // gauge stays empty and never rolls.
  if (o == nullptr || o->dead || o->HP <= 0) {
    bossScale_ = 0.0f;
    bossStep_ = 0;
    SetShown(kFigureBoss, 0);
    return;
  }
  const int h = o->HP;
  bossScale_ = 240.0f / static_cast<float>(h);
  // One percent of the starting health, truncated: 250 gives 2, and anything below 100 gives 0.
  bossStep_ = h / 100;
  SetShown(kFigureBoss, h);
}

void CHud::HideBossGauge() {
  bossVisible_ = false;
  boss_ = objectRef{};
}

void CHud::SetWeaponIcon(int slot, int type) {
  if (slot >= 0 && slot < 3) {
    slotIcons_[slot] = type;
    return;
  }
  // Slots other than 0..2 and -1 are ignored.
  if (slot != -1) return;
  // Same order that SetFigure uses: position 1 shows the selected slot 0, position 0 shows slot 1,
  // position 2 shows slot 2.
  wheelIcons_ = {slotIcons_[1], slotIcons_[0], slotIcons_[2]};
  selectedSlot_ = 0;
  wheelCounter_ = 0;
  wheelAngles_ = kWheelRest;
}

void CHud::DrawHUD() const {
  // Icon numbers outside 0..15 give handle -1.
  const auto icon = [&](int n) { return n >= 0 && n < kHudIconCount ? icons_[n] : -1; };
  DrawGraphF(0, 0, frame_, true);
  // The delayed bar goes down first and the health bar over it, so only the part of the delayed
  // bar beyond the health length stays visible.
  DrawRectGraphF(155, 26, 0, 0, delayedLength_, 15, delayedBar_, true);
  DrawRectGraphF(155, 26, 0, 0, healthLength_, 15, healthBar_, true);
  DrawRectGraphF(158, 37, 0, 0, magicLength_, 15, magicBar_, true);
  DrawGraphF(-55, -55, disc_, true);
  for (int k = 0; k < 3; ++k) DrawGraphF(23.0f + 8 * k, 8, digits_[0][ammoDigits_[k]], true);
  for (int k = 0; k < 2; ++k) DrawGraphF(156.0f + 8 * k, 50, digits_[1][livesDigits_[k]], true);

  // Of the four ring entries, only 1 and 2 are scaled. Entry 1's back grows from 0.6 at 7 degrees
  // to 1.0 at 45 (38 degrees times 0.4 / 38). Entry 2's back shrinks from 1.0 at 45 to 0.6 at 83.
  // Entries 0 and 3 keep 0.6 and show wheelIcons_[0] at alpha 77.
  for (int i = 0; i < 4; ++i) {
    const int a = wheelAngles_[i];
    float s = 0.0f, c = 0.0f;
    FastSinCos(-static_cast<float>(a) * kPi / 180.0f, &s, &c);
    const float x = 8.0f + 56.0f * c, y = 8.0f - 56.0f * s;
    double backScale = 0.6, iconScale = 0.39;
    int wheelIcon = wheelIcons_[0], alpha = kIconAlpha;
    if (i == 1) {
      backScale = 0.6 + (a - 7) * 0.4 / 38;
      iconScale = 0.39 + (a - 7) * 0.21 / 38;
      wheelIcon = wheelIcons_[1];
      alpha = 255;
    } else if (i == 2) {
      backScale = 1.0 - (a - 45) * 0.4 / 38;
      iconScale = 0.65 - (a - 45) * 0.21 / 38;
      wheelIcon = wheelIcons_[2];
    }
    DrawRotaGraphF(x, y, backScale, 0.0, iconBack_, true);
    // Only the icon is blended and the back is drawn opaque; the blend mode goes back to none
    // after each icon.
    if (alpha != 255) SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
    DrawRotaGraphF(x, y, iconScale, 0.0, icon(wheelIcon), true);
    if (alpha != 255) SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  }

  // Score on the line at y 12, best score at y 0, both eight digits from row C.
  for (int k = 0; k < 8; ++k) {
    DrawGraphF(225.0f + 8 * k, 12, digits_[2][scoreDigits_[k]], true);
    DrawGraphF(225.0f + 8 * k, 0, digits_[2][highScoreDigits_[k]], true);
  }
  if (bossVisible_) {
    DrawGraphF(288, 405, bossFrame_, true);
    // The boss bar reuses the health bar picture, cut to bossLength_.
    DrawRectGraphF(483, 440, 0, 0, bossLength_, 15, healthBar_, true);
    DrawGraphF(730, 410, icon(bossIndex_), true);
  }
}

}  // namespace vq
