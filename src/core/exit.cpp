#include "core/exit.h"

#include <cstdio>
#include <cstdlib>

namespace vq {
namespace {
void (*exitHandler)() = nullptr;
}

void SetExitHandler(void (*handler)()) { exitHandler = handler; }

void ExitGame(int code) {
  if (exitHandler) {
    void (*handler)() = exitHandler;
    exitHandler = nullptr;
    handler();
  }
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace vq
