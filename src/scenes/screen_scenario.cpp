#include "scenes/screen_scenario.h"

#include "scenario/scenario.h"

namespace vq {

CScreenScenario::CScreenScenario() = default;
CScreenScenario::~CScreenScenario() = default;

void CScreenScenario::Start(int number) {
  // No host: the script runs without a game, and the commands that need one are ignored.
  if (!manager_) manager_ = std::make_shared<CScenarioManager>(nullptr);
  manager_->CallScenario(number, false);
}

int CScreenScenario::Step() { return manager_ ? manager_->RunScenario() : -1; }

}  // namespace vq
