/*
 * Lets the player pick, with left and right, a stage from 1 up to the recorded stageReached,
 * capped at eight. Decide builds the play scene for that stage and cancel returns to the title.
 * With nothing recorded, no screen is shown and stage 0 starts at once. Input is taken only after
 * the fade-in and before a choice, and the loop ends when the fade-out finishes.
 */
#include "scenes/stage_select.h"

#include <string>

#include "core/config.h"
#include "core/front_text.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "core/scene_links.h"
#include "scenes/title.h"

namespace vq {
namespace {

// The play scene for a stage, or the title when this build has no play scene.
std::unique_ptr<CScene> StartStage(int stage) {
  if (!HasScene(SceneId::Game)) return MakeScene(SceneId::Title);
  return MakeScene(SceneId::Game, stage);
}

}  // namespace

CStageSelect::CStageSelect() {
  screenFade = 255;
  if (const char* folder = LanguageFolder(settings.language)) {
    title_ = LoadGraph(std::string("data\\language\\") + folder + "\\system\\title.png");
  }
  atlas_ = LoadGraph(SystemPicturePath("select02.png"));
  caption_ = DerivationGraph(128, 224, 128, 32, atlas_);
  // The stage labels are atlas rows y 0..224 at x 0; the caption sits beside the last one, at x
  // 128.
  for (int k = 0; k < kStages; ++k) labels_[k] = DerivationGraph(0, 32 * k, 128, 32, atlas_);
  leftArrow_ = DerivationGraph(128, 0, 32, 32, atlas_);
  rightArrow_ = DerivationGraph(160, 0, 32, 32, atlas_);
  cursorSound_ = LoadMenuSound("data\\se_sys\\cursor.wav");
  decideSound_ = LoadMenuSound("data\\se_sys\\decide.wav");
  cancelSound_ = LoadMenuSound("data\\se_sys\\cancel.wav");
}

CStageSelect::~CStageSelect() {
  DeleteGraph(title_);
  DeleteSharingGraph(atlas_);
  DeleteSoundMem(cursorSound_);
  DeleteSoundMem(decideSound_);
  DeleteSoundMem(cancelSound_);
}

std::unique_ptr<CScene> CStageSelect::Run() {
  if (stageReached <= 0) return StartStage(0);
  int reached = stageReached;
  // A recorded 11 is logged and treated as 8, so labels_ is never indexed past its end.
  if (reached > kStages) {
    LogWarning("stage select: recorded stage %d above %d, offering 1..%d", reached, kStages, kStages);
    reached = kStages;
  }
  // The cursor is the stage number minus 1; it starts on the last recorded stage.
  const int last = reached - 1;
  int cursor = last;
  bool fadingIn = true, decided = false, back = false;

  for (;;) {
    UpdateInput();
    if (!fadingIn && !decided) {
      if (Pressed(kPadLeft) && cursor > 0) {
        --cursor;
        PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
      } else if (Pressed(kPadRight) && cursor < last) {
        ++cursor;
        PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
      }
      if (Pressed(gameButton::Decide)) {
        PlaySoundMem(decideSound_, DX_PLAYTYPE_BACK);
        decided = true;
      } else if (Pressed(gameButton::Cancel)) {
        PlaySoundMem(cancelSound_, DX_PLAYTYPE_BACK);
        decided = true;
        back = true;
      }
    }

    ClearDrawScreen();
    DrawGraphF(0, 0, title_, false);
    DrawGraphF(325, 340, caption_, true);
    DrawGraphF(320, 382, labels_[cursor], true);
    // Arrows appear only while another stage lies that way: with reached 3, the cursor starts on 2
    // (label 3) and only the left arrow shows.
    if (cursor > 0) DrawGraphF(290, 382, leftArrow_, true);
    if (cursor < last) DrawGraphF(448, 382, rightArrow_, true);
    if (DrawMenuFade(fadingIn, decided, 9)) break;
    EndFrame();
  }

  if (back) return MakeScene(SceneId::Title);
  // The cursor is zero-based, so cursor 2 starts stage 3.
  return StartStage(cursor + 1);
}

}  // namespace vq
