/*
 * Runs the title menu and picks the next scene from its result: play, stage select, options or
 * exit. Once the game is cleared, an extras entry also sits to the left of the list. Button3, or
 * kIdleFrames frames without cursor movement, leads to the opening instead. LoadMenuSound, which
 * the other menu screens use for their effects, is defined here too.
 */
#include "scenes/title.h"

#include <string>

#include "core/config.h"
#include "core/front_text.h"
#include "core/exit.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "core/scene_links.h"

namespace vq {
int LoadMenuSound(const char* path) {
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  const int handle = LoadSoundMem(path, 3);
  // The volume is set once, at load, from seVolume on the 0..255 scale: 0.4 gives 102.
  ChangeVolumeSoundMem(static_cast<int>(settings.seVolume * 255), handle);
  return handle;
}

CTitle::CTitle() {
  screenFade = 255;
  if (const char* folder = LanguageFolder(settings.language)) {
    title_ = LoadGraph(std::string("data\\language\\") + folder + "\\system\\title.png");
  }
  atlas_ = LoadGraph(SystemPicturePath("menu.png"));
  // Atlas rows of the four items: selected at x 0, normal at x 128.
  const int rows[kItems] = {0, 64, 192, 160};
  for (int i = 0; i < kItems; ++i) {
    itemSelected_[i] = DerivationGraph(0, rows[i], 128, 32, atlas_);
    itemNormal_[i] = DerivationGraph(128, rows[i], 128, 32, atlas_);
  }
  extrasSelected_ = DerivationGraph(0, 224, 128, 32, atlas_);
  extrasNormal_ = DerivationGraph(128, 224, 128, 32, atlas_);
  cursorSound_ = LoadMenuSound("data\\se_sys\\cursor.wav");
  decideSound_ = LoadMenuSound("data\\se_sys\\decide.wav");
}

CTitle::~CTitle() {
  DeleteGraph(title_);
  DeleteSharingGraph(atlas_);
  DeleteSoundMem(cursorSound_);
  DeleteSoundMem(decideSound_);
}

std::unique_ptr<CScene> CTitle::Run() {
  const bool cleared = gameCleared;
  // With a recorded stage the cursor starts on the second item (stage select); otherwise it starts
  // on the first.
  int item = stageReached != 0 ? 1 : 0;
  int column = 1;  // 0 is the extras entry
  int idle = kIdleFrames;
  bool fadingIn = true, decided = false, toOpening = false;

  for (;;) {
    UpdateInput();
    if (!fadingIn && !decided) {
      if (column == 1) {
        if (Pressed(kPadUp) && item > 0) {
          --item;
          PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
          idle = kIdleFrames;
        } else if (Pressed(kPadDown) && item < kItems - 1) {
          ++item;
          PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
          idle = kIdleFrames;
        }
      }
      // Decide is read in either column; the column then decides which scene follows.
      if (Pressed(gameButton::Decide)) {
        decided = true;
        PlaySoundMem(decideSound_, DX_PLAYTYPE_BACK);
      }
      // Button3 plays no sound. It also wins over a decide pressed in the same frame, because
      // toOpening is tested first after the loop.
      if (Pressed(gameButton::Button3)) {
        decided = true;
        toOpening = true;
      }
      if (cleared) {
        if (Pressed(kPadLeft) && column > 0) {
          --column;
          PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
          idle = kIdleFrames;
        } else if (Pressed(kPadRight) && column < 1) {
          ++column;
          PlaySoundMem(cursorSound_, DX_PLAYTYPE_BACK);
          idle = kIdleFrames;
        }
      }
    }
    // The countdown runs from the first frame, fade-in included, and only cursor moves reset it.
    // Once a choice is made, reaching zero changes nothing.
    if (--idle == 0 && !decided) {
      decided = true;
      toOpening = true;
    }

    ClearDrawScreen();
    DrawGraphF(0, 0, title_, false);
    if (cleared) DrawGraphF(122, 372, column == 0 ? extrasSelected_ : extrasNormal_, true);
    for (int k = 0; k < kItems; ++k) {
      // While the extras entry is selected, every list item is drawn normal.
      DrawGraphF(320, 340.0f + 32 * k, k == item && column == 1 ? itemSelected_[k] : itemNormal_[k], true);
    }
    if (DrawMenuFade(fadingIn, decided, 9)) break;
    EndFrame();
  }

  if (toOpening) return MakeScene(SceneId::Opening);
  // Exit is the last item and is handled first. The chain below then maps column 0 to extras, item
  // 0 to play, item 1 to stage select and the rest to options.
  if (item == kItems - 1 && column == 1) ExitGame(0);
  const SceneId next = column == 0 ? SceneId::Omake
                       : item == 0 ? SceneId::Game
                       : item == 1 ? SceneId::StageSelect
                                   : SceneId::Option;
  // A screen that is not registered (tests register only those they need) brings the title back rather
  // than ending the game.
  if (!HasScene(next)) return MakeScene(SceneId::Title);
  return MakeScene(next, 0);
}

}  // namespace vq
