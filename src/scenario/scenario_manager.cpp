// CScenarioManager: starts requested scripts (the once rule) and runs the one running.
#include "scenario/scenario.h"

namespace vq {

CScenarioManager::CScenarioManager(CScenarioHost* host) : host_(host) {}

CScenarioManager::~CScenarioManager() { DropScenario(); }

void CScenarioManager::CallScenario(int number, bool once) {
  if (number == lastOnce_ || number == 0) return;
  // The old script gives the controls back before the new one takes them.
  DropScenario();
  scenario_ = std::make_shared<CScenario>(number, *this);
  lastOnce_ = once ? number : -1;
}

int CScenarioManager::RunScenario() {
  if (!scenario_) return -1;
  // A command may reach the game, which may start or drop scripts: keep this one alive
  // until its frame is over.
  const std::shared_ptr<CScenario> running = scenario_;
  const int result = running->Run();
  if (scenario_ != running) return scenario_ ? 0 : result;
  if (result == 1) DropScenario();
  return result;
}

void CScenarioManager::DropScenario() {
  if (!scenario_) return;
  scenario_->Close();
  scenario_.reset();
}

}  // namespace vq
