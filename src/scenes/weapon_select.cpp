#include "scenes/weapon_select.h"

#include "core/config.h"
#include "core/front_text.h"
#include "core/frame.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "player/player.h"
#include "scenes/title.h"

namespace vq {
namespace {

constexpr int kSlideStart = 420;  // pixels; the screen is drawn once the slide is below 200
constexpr int kSlideDrawn = 200;
constexpr int kBobHigh = -25, kBobLow = -40;  // arrow bob, pixels
// Screen centres of the three slots.
constexpr float kSlotX[CWeaponSelect::kSlots] = {113, 89, 37};
constexpr float kSlotY[CWeaponSelect::kSlots] = {29, 83, 113};

static_assert(CWeaponSelect::kNoWeapon == kWeaponNone, "an empty slot means the same to the player");

}  // namespace

CWeaponSelect::CWeaponSelect(CPlayer* player, int stage) : player_(player), stage_(stage) {
  screenFade = 255;
  atlas_ = LoadGraph(SystemPicturePath("select01.png"));
  band_ = DerivationGraph(0, 225, 64, 32, atlas_);
  portrait_ = DerivationGraph(0, 0, 160, 160, atlas_);
  panel_ = DerivationGraph(320, 128, 704, 128, atlas_);
  okButton_ = DerivationGraph(896, 64, 128, 64, atlas_);
  frame_ = DerivationGraph(192, 128, 128, 128, atlas_);
  arrow_ = DerivationGraph(128, 192, 64, 64, atlas_);
  text_[0] = DerivationGraph(192, 0, 272, 32, atlas_);
  text_[1] = DerivationGraph(192, 32, 192, 32, atlas_);
  gauge_ = LoadGraph("data\\system\\gauge.png");
  for (int n = 0; n < kIcons; ++n) icons_[n] = DerivationGraph(64 * (n % 8), 384 + 64 * (n / 8), 64, 64, gauge_);
  cursorSound_ = LoadMenuSound("data\\se_sys\\cursor.wav");
  decideSound_ = LoadMenuSound("data\\se_sys\\decide.wav");
  cancelSound_ = LoadMenuSound("data\\se_sys\\cancel.wav");
  SetOffers(stage);
}

CWeaponSelect::~CWeaponSelect() {
  DeleteSharingGraph(atlas_);
  DeleteSharingGraph(gauge_);
  DeleteSoundMem(cursorSound_);
  DeleteSoundMem(decideSound_);
  DeleteSoundMem(cancelSound_);
}

void CWeaponSelect::SetOffers(int stage) {
  // Weapons join the list as the stages go on; the last stage adds the shield in front.
  static constexpr int kLater[] = {14, 15, 9, 10, 0, 4, 11};
  static constexpr int kCountByStage[] = {0, 2, 3, 3, 3, 5, 6, 7, 7};  // stages 0..8
  offerCount_ = 0;
  for (weaponOffer& offer : offers_) offer = weaponOffer{};
  if (stage >= 1 && stage <= 8) {
    for (int j = 0; j < kCountByStage[stage]; ++j) offers_[offerCount_++].weapon = kLater[j];
  } else if (stage == 9) {
    offers_[offerCount_++].weapon = 8;
    for (int weapon : kLater) offers_[offerCount_++].weapon = weapon;
  } else {
    LogWarning("weapon select: stage %d has no weapons to offer", stage);
  }
}

int CWeaponSelect::Icon(int weapon) const { return weapon >= 0 && weapon < kIcons ? icons_[weapon] : -1; }

std::unique_ptr<CScene> CWeaponSelect::Run() {
  int slide = kSlideStart;
  int bob = kBobHigh;
  bool bobRising = false;
  int chosen = 0;  // slots filled
  int cursor = 0;  // offer index; offerCount_ is the OK button
  int textX = -32;
  bool textOnOk = false;
  bool fadingIn = true, finished = false;
  auto play = [](int sound) { PlaySoundMem(sound, DX_PLAYTYPE_BACK); };

  scenario_.Start(stage_ + 100);
  for (;;) {
    UpdateInput();
    if (!fadingIn && !finished && slide == 0) {
      if (chosen != kSlots) {
        if (Pressed(kPadLeft)) {
          cursor = cursor == 0 ? offerCount_ : cursor - 1;
          play(cursorSound_);
        } else if (Pressed(kPadRight)) {
          cursor = cursor == offerCount_ ? 0 : cursor + 1;
          play(cursorSound_);
        }
      }
      if (Pressed(gameButton::Decide)) {
        if (cursor == offerCount_) {
          finished = true;
          play(decideSound_);
        } else if (chosen < kSlots && !offers_[cursor].taken) {
          slots_[chosen] = offers_[cursor].weapon;
          slotOffer_[chosen] = cursor;
          offers_[cursor].taken = true;
          if (++chosen == kSlots) cursor = offerCount_;
          play(decideSound_);
        }
      } else if (Pressed(gameButton::Cancel) && chosen > 0) {
        --chosen;
        offers_[slotOffer_[chosen]].taken = false;
        slots_[chosen] = kNoWeapon;
        slotOffer_[chosen] = -1;
        play(cancelSound_);
      }
    }

    ClearDrawScreen();
    // A finished script is dropped by the step itself. While the script holds the controls
    // (until it ends or runs player_control_on) it leaves them blocked, so the input step of
    // the next frame sees the cursor buttons up: a press that advances the script's pause
    // never takes a weapon as well.
    scenario_.Step();
    if (slide < kSlideDrawn) {
      // The help text changes with the cursor's place and slides in from the side.
      const bool onOk = cursor == offerCount_;
      if (onOk != textOnOk) {
        textOnOk = onOk;
        textX = onOk ? 672 : -32;
      }
      Draw(slide, bob, chosen, cursor, textX, textOnOk);
      if (textOnOk && textX > 640) --textX;
      if (!textOnOk && textX < 0) ++textX;
    }
    if (slide == 0) {
      if (bobRising) {
        if (++bob >= kBobHigh) bobRising = false;
      } else {
        if (--bob <= kBobLow) bobRising = true;
      }
    } else {
      slide -= 2;
    }
    if (DrawMenuFade(fadingIn, finished, 9)) break;
    EndFrame();
  }

  HandOver();
  return nullptr;
}

void CWeaponSelect::Draw(int slide, int bob, int chosen, int cursor, int textX, bool textOnOk) const {
  const float s = static_cast<float>(slide);
  // The bands close in from the top and the bottom edge.
  const float topEnd = 32 - s, bottomStart = s + 448;
  DrawModiGraphF(0, 0, 850, 0, 850, topEnd, 0, topEnd, band_, true);
  DrawModiGraphF(0, bottomStart, 850, bottomStart, 850, 480, 0, 480, band_, true);
  DrawGraphF(-s, 0, portrait_, true);
  DrawGraphF(97, s + 337, panel_, true);
  DrawGraphF(672, s + 273, okButton_, true);
  for (int k = 0; k < kSlots; ++k) DrawRotaGraphF(kSlotX[k], kSlotY[k], 0.65, 0.0, Icon(slots_[k]), true);
  for (int j = 0; j < offerCount_; ++j) {
    if (offers_[j].taken) continue;
    DrawGraphF(128.0f + 80 * j, (j % 2 == 0 ? 335 : 369) + s, Icon(offers_[j].weapon), true);
  }
  if (chosen < kSlots) DrawRotaGraphF(kSlotX[chosen] - s, kSlotY[chosen], 0.75, 0.0, frame_, true);
  if (cursor < offerCount_) {
    const float y = 303 + s + (cursor % 2 == 0 ? 0 : 34);
    DrawGraphF(96.0f + 80 * cursor, y, frame_, true);
    DrawGraphF(128.0f + 80 * cursor, y + bob, arrow_, true);
  } else {
    DrawGraphF(656, 337, frame_, true);
    DrawGraphF(688, 337 + s + bob, arrow_, true);
  }
  DrawGraphF(static_cast<float>(textX), s + 448, text_[textOnOk ? 1 : 0], true);
}

void CWeaponSelect::HandOver() {
  if (!player_) return;
  for (int k = 0; k < kSlots; ++k) player_->SetWeapon(k, slots_[k]);
  player_->SetWeaponCooldown(-1);       // ready at once
  player_->Hud().SetWeaponIcon(-1, 0);  // the wheel starts again on slot 0 with the new icons
}

}  // namespace vq
