#include "scenes/game_over.h"

#include "core/front_text.h"
#include "core/frame.h"
#include "core/input.h"
#include "define/sound_lists.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "core/scene_links.h"
#include "scenes/screen_scenario.h"

namespace vq {

CGameOver::CGameOver() {
  screenFade = 255;
  picture_ = LoadGraph(SystemPicturePath("gameover.png"));
}

CGameOver::~CGameOver() { DeleteGraph(picture_); }

std::unique_ptr<CScene> CGameOver::Run() {
  // A fade-out of the stage music may have left its level low: full level for this piece.
  SetBGMLevel(255);
  if (GetCurrentBGMHandle() != -1) ApplyBGMVolume();
  PlayBGM(kMusic);

  bool fadingIn = true, fadingOut = false;
  int hold = kHoldFrames;
  for (;;) {
    UpdateInput();
    ClearDrawScreen();
    DrawGraphF(0, 0, picture_, false);
    if (DrawMenuFade(fadingIn, fadingOut, kFadeStep)) break;
    if (!fadingIn && !fadingOut && --hold == 0) fadingOut = true;
    EndFrame();
  }
  return MakeScene(SceneId::Title);
}

CEnding::CEnding() { screenFade = 255; }

std::unique_ptr<CScene> CEnding::Run() {
  CScreenScenario scenario;
  scenario.Start(kScenario);
  for (;;) {
    UpdateInput();
    ClearDrawScreen();
    // The frame on which the script finishes (or is found missing) is not shown.
    if (scenario.Step() != 0) break;
    EndFrame();
  }
  return MakeScene(SceneId::Title);
}

}  // namespace vq
