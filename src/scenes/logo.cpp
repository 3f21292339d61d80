#include "scenes/logo.h"

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "core/scene_links.h"

namespace vq {
CLogo::CLogo() {
  screenFade = 255;
  logo_ = LoadGraph("data\\system\\teamlogo.png");
}

CLogo::~CLogo() { DeleteGraph(logo_); }

std::unique_ptr<CScene> CLogo::Run() {
  // Fade in: 51 frames; the last one is flipped without ending the frame.
  for (bool fadingIn = true;;) {
    UpdateInput();
    ClearDrawScreen();
    DrawGraphF(0, 0, logo_, false);
    DrawFadeStep(fadingIn, false, 5);
    if (!fadingIn) {
      ScreenFlip();
      break;
    }
    EndFrame();
  }
  // Hold: nothing is drawn; the last picture stays. Decide (down) ends it at once.
  for (int frame = 0; frame < 60; ++frame) {
    UpdateInput();
    if (GetButton(gameButton::Decide) != 0) break;
    EndFrame();
  }
  // Fade out: 51 frames.
  for (bool fadingIn = false;;) {
    UpdateInput();
    ClearDrawScreen();
    DrawGraphF(0, 0, logo_, false);
    if (DrawMenuFade(fadingIn, true, 5)) break;
    EndFrame();
  }
  return MakeScene(SceneId::Opening);
}

}  // namespace vq
