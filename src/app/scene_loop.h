#pragma once
#include <memory>

#include "core/scene.h"

namespace vq {

// Runs scenes for as long as the process lives. A scene that returns no successor
// ends the process with exit code 0.
[[noreturn]] void RunSceneLoop(std::unique_ptr<CScene> first);

}  // namespace vq
