#include "scenes/screen_scenario.h"

#include "platform/log.h"

// SEAM: the scenario interpreter (src/scenario/) is not part of this build yet. Until it
// is, no script runs: Step reports "no script", so the weapon select shows no scene, the
// extras episodes and the ending end at once.

namespace vq {

class CScenarioManager {};

CScreenScenario::CScreenScenario() = default;
CScreenScenario::~CScreenScenario() = default;

void CScreenScenario::Start(int number) {
  LogInfo("scenario %d: no scenario interpreter in this build", number);
  manager_.reset();
}

int CScreenScenario::Step() { return -1; }

bool CScreenScenario::Running() const { return false; }

}  // namespace vq
