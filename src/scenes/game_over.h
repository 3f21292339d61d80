#pragma once
#include "core/scene.h"

namespace vq {

// Game over: the picture fades in, holds and fades out to the title, with the game-over
// music. No button shortens it.
class CGameOver final : public CScene {
 public:
  static constexpr int kFadeStep = 3;      // 0..255 per frame: 85 frames each way
  static constexpr int kHoldFrames = 180;  // the last fade-in frame counts as the first
  static constexpr int kMusic = 22;        // BGM index

  CGameOver();
  ~CGameOver() override;
  std::unique_ptr<CScene> Run() override;

 private:
  int picture_ = -1;
};

// The ending: scenario 99, whose pictures, text and music are the whole screen; then the
// title. No button shortens it (only the script itself, if it allows skipping).
class CEnding final : public CScene {
 public:
  static constexpr int kScenario = 99;

  CEnding();
  std::unique_ptr<CScene> Run() override;
};

}  // namespace vq
