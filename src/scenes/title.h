#pragma once
#include "core/scene.h"

namespace vq {

// The title menu: new game, stage select, options, quit; the extras entry once the
// game has been cleared. Left alone for 3600 frames it returns to the opening.
class CTitle final : public CScene {
 public:
  CTitle();
  ~CTitle() override;
  std::unique_ptr<CScene> Run() override;

 private:
  static constexpr int kItems = 4;
  static constexpr int kIdleFrames = 3600;
  int title_ = -1;
  int atlas_ = -1;
  int itemSelected_[kItems]{-1, -1, -1, -1};
  int itemNormal_[kItems]{-1, -1, -1, -1};
  int extrasSelected_ = -1, extrasNormal_ = -1;
  int cursorSound_ = -1, decideSound_ = -1;
};

// A menu sound (cursor, decide, cancel): decoded into memory, 3 playback buffers, at the
// sound-effect volume.
int LoadMenuSound(const char* path);

}  // namespace vq
