// The stage result screen: the world dims, the tally of bonuses fades in over it, the
// progress is saved, and the next stage is prepared (or the ending follows). A sub-loop
// of CGame; no button ends it early.
#include <algorithm>
#include <string>

#include "core/config.h"
#include "core/frame.h"
#include "core/front_text.h"
#include "core/input.h"
#include "core/save.h"
#include "core/score.h"
#include "define/sound_lists.h"
#include "game/game.h"
#include "game/result_tally.h"
#include "game/stage_names.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "stage/camera.h"
#include "stage/map.h"

namespace vq {
namespace {

constexpr int kResultHoldFrames = 550;  // T: frames until the closing fade starts
constexpr int kDimEndsAt = 510;         // T at which the world stops dimming (40 frames in)
constexpr int kDimStep = 2;             // alpha per frame of dimming and of the closing fade
constexpr int kDigitSize = 32;
constexpr int kDigitSpacing = 16;

// The pictures of the screen, released when it ends.
class CResultPictures {
 public:
  explicit CResultPictures(int difficulty) {
    digitSheet_ = LoadGraph("data\\system\\result_n.png");
    for (int d = 0; d < 10; ++d) digits_[d] = DerivationGraph(kDigitSize * d, 0, kDigitSize, kDigitSize, digitSheet_);
    if (const char* folder = LanguageFolder(settings.language)) {
      labels_ = LoadGraph(std::string("data\\language\\") + folder + "\\system\\k_menu.png");
    }
    difficultyLabel_ = DerivationGraph(128 * std::clamp(difficulty, 0, 2), 192, 128, 32, labels_);
  }
  ~CResultPictures() {
    DeleteSharingGraph(digitSheet_);
    DeleteSharingGraph(labels_);
  }
  CResultPictures(const CResultPictures&) = delete;
  CResultPictures& operator=(const CResultPictures&) = delete;

  void DrawNumber(int value, int digits, float x, float y) const {
    for (int k = 0; k < digits; ++k)
      DrawGraphF(x + kDigitSpacing * k, y, digits_[DisplayDigit(value, digits, k)], true);
  }
  void Draw(int stage, const resultTally& tally) const {
    DrawGraphF(115, 58, digits_[std::clamp(stage, 0, 9)], true);
    DrawGraphF(190, 60, difficultyLabel_, true);
    DrawNumber(tally.timeBonus, 5, 480, 128);
    DrawNumber(tally.counterBonus, 5, 480, 160);
    DrawNumber(tally.lifeBonus, 5, 480, 192);
    DrawNumber(tally.noMissBonus, 5, 480, 224);
    DrawNumber(tally.stageScore, 9, 416, 288);
    DrawNumber(tally.total, 9, 416, 320);
  }

 private:
  int digitSheet_ = -1;
  int digits_[10]{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int labels_ = -1;
  int difficultyLabel_ = -1;
};

}  // namespace

int CGame::RunResultScreen() {
  const int stage = StageNumber();
  inResult_ = true;
  scenarios_->CallScenario(kResultScenario, false);
  {
    CResultPictures pictures(settings.difficulty);
    if (stage < kFinalStage) {
      SetBGMLevel(255);
      if (GetCurrentBGMHandle() != -1) ApplyBGMVolume();
      PlayBGM(kResultBGM);
    }
    const resultTally tally = ComputeResultTally(playClock, player_->Ammo(), player_->Health(), player_->NoMiss(),
                                                 currentScore, stageStartScore);
    currentScore = tally.total;
    highScore = std::max(highScore, tally.total);
    stageStartScore = tally.total;

    int textAlpha = 0;
    int timer = kResultHoldFrames;
    bool dimming = true;
    for (;;) {
      UpdateInput();
      ClearDrawScreen();
      DrawWorld();
      UpdateCamera(player_->X(), player_->Y(), player_->Z());
      map_->Update();
      if (dimming) screenFade += kDimStep;
      if (screenFade >= 255) screenFade = 255;
      DrawFadeBox(screenFade);
      scenarios_->RunScenario();
      SetDrawBlendMode(DX_BLENDMODE_ALPHA, textAlpha);
      pictures.Draw(stage, tally);
      SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
      if (textAlpha < 255) ++textAlpha;
      if (timer > 0) {
        --timer;
        if (timer == kDimEndsAt) dimming = false;
      } else {
        screenFade += kDimStep;
        if (screenFade >= 255) break;
        DrawFadeBox(screenFade);
      }
      NotifyObserver();
      EndFrame();
    }
    screenFade = 255;
    DrawFadeBox(255);
    ScreenFlip();
    scenarios_->DropScenario();
  }
  inResult_ = false;
  WriteSaveData(stage + 1);
  player_->Reset(false);
  // The spendable counter starts the next stage at 50 whatever was left.
  player_->AddAmmo(-1000);
  player_->AddAmmo(50);
  player_->Hud().SetFigure(player_->Ammo(), kFigureAmmo);
  if (stage == kFinalStage) return kExitEnding;
  if (stage == kLastStage) return kExitAfterStage9;
  RunWeaponSelectFor(stage + 1);
  // Each stage's time bonus counts that stage's frames only (not the weapon select's).
  playClock = 0;
  playClockRunning = true;
  mapName_ = FirstMapOfStage(stage + 1);
  // The map update ran during the tally: a jump it requested must not place the player
  // in the next stage (nor run that stage's weapon select a second time).
  arrival_.reset();
  mapChangePending_ = true;
  return kExitContinue;
}

}  // namespace vq
