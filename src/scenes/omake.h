#pragma once
#include "core/scene.h"
#include "scenes/screen_scenario.h"

namespace vq {

// Extras, offered on the title once the game has been cleared: a confirmation, a choice
// of four episodes, and the chosen episode played as scenario 10001..10004. Every way
// out leads to the title.
class COmake final : public CScene {
 public:
  static constexpr int kEpisodes = 4;
  static constexpr int kFirstEpisodeScenario = 10001;

  COmake();
  ~COmake() override;
  std::unique_ptr<CScene> Run() override;

 private:
  // Yes (true) or no on the confirmation; cancel answers no.
  bool Confirm();
  // The episode chosen (0..3), or -1 when cancelled.
  int ChooseEpisode();
  void PlayEpisode(int episode);

  int atlas_ = -1;
  int episodeSelected_[kEpisodes]{-1, -1, -1, -1}, episodeNormal_[kEpisodes]{-1, -1, -1, -1};
  int optionSelected_[2]{-1, -1}, optionNormal_[2]{-1, -1};  // 0 yes, 1 no
  int message_ = -1;
  int cursorSound_ = -1, decideSound_ = -1, cancelSound_ = -1;
  CScreenScenario scenario_;
};

}  // namespace vq
