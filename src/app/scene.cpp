/*
 * Runs scenes one after another and tracks which one is running: screenScope sets the process-wide
 * pointer for its lifetime and restores the previous one, so CurrentScreen() names a scene only
 * during its Run().
 */
#include "app/scene.h"

#include "core/exit.h"
#include "platform/log.h"

namespace vq {

namespace {
CScene* currentScreen = nullptr;
}  // namespace

CScene* CurrentScreen() { return currentScreen; }

screenScope::screenScope(CScene* screen) : previous_(currentScreen) { currentScreen = screen; }

screenScope::~screenScope() { currentScreen = previous_; }

void RunSceneLoop(std::unique_ptr<CScene> first) {
  std::unique_ptr<CScene> current = std::move(first);
  while (current) {
    std::unique_ptr<CScene> next;
    {
      screenScope scope(current.get());
      next = current->Run();
    }
    // The finished scene is destroyed here, after its scope has already restored the pointer.
    current = std::move(next);
  }
  LogInfo("no scene follows; ending");
  ExitGame(0);
}

}  // namespace vq
