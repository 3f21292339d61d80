#include "app/scene.h"

#include "core/exit.h"
#include "platform/log.h"

namespace vq {

void RunSceneLoop(std::unique_ptr<CScene> first) {
  std::unique_ptr<CScene> current = std::move(first);
  while (current) {
    std::unique_ptr<CScene> next = current->Run();
    current = std::move(next);
  }
  LogInfo("no scene follows; ending");
  ExitGame(0);
}

}  // namespace vq
