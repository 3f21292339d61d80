#pragma once
// Weapon select: before a stage the player chooses up to three sub-weapons out of the
// stage's offers. The play scene creates one, runs it to its end and discards it; it is
// never part of the scene chain.
#include <array>

#include "core/scene.h"
#include "scenes/screen_scenario.h"

namespace vq {

class CPlayer;

class CWeaponSelect final : public CScene {
 public:
  static constexpr int kSlots = 3;
  static constexpr int kMaxOffers = 8;
  static constexpr int kNoWeapon = 13;  // an empty slot (also its icon)
  static constexpr int kIcons = 16;
  static constexpr int kSlideFrames = 210;  // input is taken from the frame after the slide-in

  // player receives the chosen weapons when Run ends (not owned); nullptr keeps the choice
  // in Chosen only. stage picks the offers (1..9; another stage offers nothing) and the
  // screen's script, stage + 100.
  CWeaponSelect(CPlayer* player, int stage);
  ~CWeaponSelect() override;
  // Plays the screen to its end and hands the slots over; returns nullptr (no next scene).
  std::unique_ptr<CScene> Run() override;

  // Weapon id of each slot, kNoWeapon for an empty one.
  const std::array<int, kSlots>& Chosen() const { return slots_; }
  int OfferCount() const { return offerCount_; }
  int OfferedWeapon(int j) const { return offers_[j].weapon; }

 private:
  struct weaponOffer {
    int weapon = kNoWeapon;
    bool taken = false;
  };
  void SetOffers(int stage);
  void Draw(int slide, int bob, int chosen, int cursor, int textX, bool textOnOk) const;
  void HandOver();
  int Icon(int weapon) const;

  CPlayer* player_;
  int stage_;
  int offerCount_ = 0;
  std::array<weaponOffer, kMaxOffers> offers_{};
  std::array<int, kSlots> slots_{kNoWeapon, kNoWeapon, kNoWeapon};
  std::array<int, kSlots> slotOffer_{-1, -1, -1};  // offer index each slot was filled from
  int atlas_ = -1;
  int band_ = -1, portrait_ = -1, panel_ = -1, okButton_ = -1, frame_ = -1, arrow_ = -1;
  int text_[2]{-1, -1};
  int gauge_ = -1;
  int icons_[kIcons]{};
  int cursorSound_ = -1, decideSound_ = -1, cancelSound_ = -1;
  CScreenScenario scenario_;
};

}  // namespace vq
