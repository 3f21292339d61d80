#pragma once
#include <memory>

#include "core/scene.h"

namespace vq {

// One movie graphic; releasing the last owner deletes it.
class CMovie {
 public:
  explicit CMovie(const char* path);
  ~CMovie();
  CMovie(const CMovie&) = delete;
  CMovie& operator=(const CMovie&) = delete;
  int Graph() const { return graph_; }

 private:
  int graph_ = -1;
};

// Movie volume on the platform's 0..10000 scale from the BGM percent.
int MovieVolumeFromPercent(int percent);

// The opening movie: plays once; a new decide press or the movie's end leads to the title.
class COpening final : public CScene {
 public:
  COpening();
  std::unique_ptr<CScene> Run() override;

 private:
  std::shared_ptr<CMovie> movie_;
};

}  // namespace vq
