#pragma once
#include "core/scene.h"

namespace vq {

// The team logo: fades in, holds up to 60 frames (decide skips the hold), fades out.
class CLogo final : public CScene {
 public:
  CLogo();
  ~CLogo() override;
  std::unique_ptr<CScene> Run() override;

 private:
  int logo_ = -1;
};

}  // namespace vq
