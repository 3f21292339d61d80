#include "app/scene_loop.h"

#include "core/exit.h"
#include "core/frame.h"
#include "core/scene_links.h"
#include "core/write_notice.h"
#include "platform/log.h"
#include "platform/memory_use.h"

namespace vq {

void RunSceneLoop(std::unique_ptr<CScene> first) {
  std::unique_ptr<CScene> current = std::move(first);
  while (current) {
    std::unique_ptr<CScene> next;
    // Cheap once done (a lookup per character). Not before the first picture, which would
    // wait for the font: the first screen rasterises the words when (if ever) it shows them.
    if (FrameCount() > 0) PrepareWriteNotice();
    {
      screenScope scope(current.get());
      next = current->Run();
    }
    // Long unattended runs (the soak benchmark) go round the scenes instead of ending.
    if (!next && FrameHooks().restartAtTitle) next = MakeScene(SceneId::Title);
    current = std::move(next);
    // The finished scene's pictures and sounds are released: their heap pages go back.
    platform::TrimHeap();
  }
  LogInfo("no scene follows; ending");
  ExitGame(0);
}

}  // namespace vq
