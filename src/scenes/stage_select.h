#pragma once
#include "core/scene.h"

namespace vq {

// Stage select: any stage from 1 up to the one recorded in the save data, or stage 0 at
// once when none is recorded. Decide starts the stage; cancel returns to the title.
class CStageSelect final : public CScene {
 public:
  CStageSelect();
  ~CStageSelect() override;
  std::unique_ptr<CScene> Run() override;

 private:
  static constexpr int kStages = 8;  // stage labels 1..8
  int title_ = -1;
  int atlas_ = -1;
  int caption_ = -1;
  int labels_[kStages]{-1, -1, -1, -1, -1, -1, -1, -1};
  int leftArrow_ = -1, rightArrow_ = -1;
  int cursorSound_ = -1, decideSound_ = -1, cancelSound_ = -1;
};

}  // namespace vq
