/*
 * Runs the extras screen as up to three steps in a row: a yes/no confirmation, a left/right choice
 * among the episodes, then the chosen episode's script played frame by frame through the member
 * CScreenScenario. Both menus read input only after the fade-in and until a choice is made. Their
 * loops end when DrawMenuFade reports the fade finished. Graphics are cut from one shared atlas,
 * and sounds come from LoadMenuSound at the SE volume; the destructor releases them.
 */
#include "scenes/omake.h"

#include <string>

#include "core/config.h"
#include "core/front_text.h"
#include "core/frame.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "core/scene_links.h"
#include "scenes/title.h"

namespace vq {
namespace {}  // namespace

COmake::COmake() {
  screenFade = 255;
  atlas_ = LoadGraph(SystemPicturePath("menu.png"));
  for (int k = 0; k < kEpisodes; ++k) {
    // Episode k's images are atlas rows 256 + 32k, with the selected image in the left 128 pixels
    // and the normal one in the right: k = 3 reads y 352.
    episodeSelected_[k] = DerivationGraph(0, 256 + 32 * k, 128, 32, atlas_);
    episodeNormal_[k] = DerivationGraph(128, 256 + 32 * k, 128, 32, atlas_);
  }
  for (int a = 0; a < 2; ++a) {
    optionSelected_[a] = DerivationGraph(0, 384 + 32 * a, 128, 32, atlas_);
    optionNormal_[a] = DerivationGraph(128, 384 + 32 * a, 128, 32, atlas_);
  }
  // With no language folder, no message picture is loaded and message_ stays -1.
  if (const char* folder = LanguageFolder(settings.language)) {
    message_ = LoadGraph(std::string("data\\language\\") + folder + "\\system\\mes001.png");
  }
  cursorSound_ = LoadMenuSound("data\\se_sys\\cursor.wav");
  decideSound_ = LoadMenuSound("data\\se_sys\\decide.wav");
  cancelSound_ = LoadMenuSound("data\\se_sys\\cancel.wav");
}

COmake::~COmake() {
  DeleteSharingGraph(atlas_);
  DeleteGraph(message_);
  DeleteSoundMem(cursorSound_);
  DeleteSoundMem(decideSound_);
  DeleteSoundMem(cancelSound_);
}

std::unique_ptr<CScene> COmake::Run() {
  if (Confirm()) {
    const int episode = ChooseEpisode();
    if (episode >= 0) PlayEpisode(episode);
  }
  return MakeScene(SceneId::Title);
}

bool COmake::Confirm() {
  int answer = 0;  // 0 yes, 1 no
  bool fadingIn = true, decided = false;
  for (;;) {
    UpdateInput();
    if (!fadingIn && !decided) {
      if (Pressed(kPadLeft) && answer > 0) {
        --answer;
        PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
      } else if (Pressed(kPadRight) && answer < 1) {
        ++answer;
        PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
      }
      // Decide is checked after the move, so right and decide in one frame on yes answer no;
      // decide wins over cancel in the same frame.
      if (Pressed(gameButton::Decide)) {
        decided = true;
        PlaySoundMem(decideSound_, DX_PLAYTYPE_BACK);
      } else if (Pressed(gameButton::Cancel)) {
        // Cancel forces no, so Run goes straight back to the title.
        answer = 1;
        decided = true;
        PlaySoundMem(cancelSound_, DX_PLAYTYPE_BACK);
      }
    }
    ClearDrawScreen();
    DrawGraphF(0, 64, message_, true);
    DrawGraphF(250, 340, answer == 0 ? optionSelected_[0] : optionNormal_[0], true);
    DrawGraphF(428, 340, answer == 1 ? optionSelected_[1] : optionNormal_[1], true);
    if (DrawMenuFade(fadingIn, decided, 9)) break;
    EndFrame();
  }
  return answer == 0;
}

int COmake::ChooseEpisode() {
  int episode = 0;
  bool back = false, fadingIn = true, decided = false;
  for (;;) {
    UpdateInput();
    if (!fadingIn && !decided) {
      if (Pressed(kPadLeft) && episode > 0) {
        --episode;
        PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
      } else if (Pressed(kPadRight) && episode < kEpisodes - 1) {
        ++episode;
        PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
      }
      if (Pressed(gameButton::Decide)) {
        decided = true;
        PlaySoundMem(decideSound_, DX_PLAYTYPE_BACK);
      } else if (Pressed(gameButton::Cancel)) {
        back = true;
        decided = true;
        PlaySoundMem(cancelSound_, DX_PLAYTYPE_BACK);
      }
    }
    ClearDrawScreen();
    for (int k = 0; k < kEpisodes; ++k) {
      // The episodes sit 200 pixels apart from x 40: 40, 240, 440, 640.
      DrawGraphF(40.0f + 200 * k, 220, k == episode ? episodeSelected_[k] : episodeNormal_[k], true);
    }
    if (DrawMenuFade(fadingIn, decided, 9)) break;
    EndFrame();
  }
  return back ? -1 : episode;
}

void COmake::PlayEpisode(int episode) {
  // Episode 2 starts scenario 10003. If that script is missing, the first Step returns -1 and the
  // loop ends before any frame is shown.
  scenario_.Start(kFirstEpisodeScenario + episode);
  for (;;) {
    UpdateInput();
    ClearDrawScreen();
    // The script draws everything; its last frame (finished or missing) is not shown.
    if (scenario_.Step() != 0) break;
    EndFrame();
  }
}

}  // namespace vq
