/*
 * Loads and runs the pause menu. The constructor cuts the three item pictures from one atlas and
 * loads three sound effects at the effect volume. Step runs the open and close logic each frame
 * and draws the items over a half-dark box. Opening and Close are the only places that set
 * playClockRunning, so the clock stops exactly while open_ is set.
 */
#include "game/pause_menu.h"

#include "core/config.h"
#include "core/front_text.h"
#include "core/frame.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/sound.h"

namespace vq {
namespace {

int LoadPauseSound(const char* path) {
  // The effect volume setting is scaled to the library's 0..255 range: 0.5 gives 127 after
  // truncation.
  const int handle = LoadSoundMem(path, 3);
  ChangeVolumeSoundMem(static_cast<int>(settings.seVolume * 255), handle);
  return handle;
}

}  // namespace

CPauseMenu::CPauseMenu() {
  atlas_ = LoadGraph(SystemPicturePath("menu.png"));
  // Items 0..2 on atlas rows 64, 96 and 128: selected at x 0, normal at x 128.
  for (int k = 0; k < kItems; ++k) {
    selected_[k] = DerivationGraph(0, 64 + 32 * k, 128, 32, atlas_);
    normal_[k] = DerivationGraph(128, 64 + 32 * k, 128, 32, atlas_);
  }
  // Set before the three loads so that each sound is created with this data type.
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  cursorSound_ = LoadPauseSound("data\\se_sys\\cursor.wav");
  decideSound_ = LoadPauseSound("data\\se_sys\\decide.wav");
  cancelSound_ = LoadPauseSound("data\\se_sys\\cancel.wav");
}

CPauseMenu::~CPauseMenu() {
  DeleteSharingGraph(atlas_);
  DeleteSoundMem(cursorSound_);
  DeleteSoundMem(decideSound_);
  DeleteSoundMem(cancelSound_);
}

void CPauseMenu::Close(int sound) {
  open_ = false;
  PlaySoundMem(sound, DX_PLAYTYPE_BACK);
  playClockRunning = true;
}

CPauseMenu::Choice CPauseMenu::Step(bool canOpen) {
  if (!open_) {
    if (canOpen && Pressed(gameButton::Pause)) {
      PlaySoundMem(decideSound_, DX_PLAYTYPE_BACK);
      open_ = true;
      cursor_ = 0;
      playClockRunning = false;
    }
    return Choice::None;
  }
  // Up and down stop at the first and last item instead of wrapping round.
  if (Pressed(kPadUp) && cursor_ > 0) {
    --cursor_;
    PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
  } else if (Pressed(kPadDown) && cursor_ < kItems - 1) {
    ++cursor_;
    PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
  }
  Choice choice = Choice::None;
  if (Pressed(gameButton::Decide)) {
    // Cursor 0 resumes, 1 retries and 2 goes to the title; the menu closes in every case, with the
    // decide sound.
    choice = cursor_ == 1 ? Choice::Retry : cursor_ == 2 ? Choice::Title : Choice::Resume;
    Close(decideSound_);
  } else if (Pressed(gameButton::Cancel) || Pressed(gameButton::Pause)) {
    Close(cancelSound_);
  }
  Draw();
  return choice;
}

void CPauseMenu::Draw() const {
  DrawFadeBox(128);
  for (int k = 0; k < kItems; ++k) {
    DrawGraphF(320, 240.0f + 32 * k, k == cursor_ ? selected_[k] : normal_[k], true);
  }
}

}  // namespace vq
