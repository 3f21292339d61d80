/*
 * ExitGame clears the handler before running it, so an ExitGame reached from inside the handler
 * skips it. A code of 0 becomes 1 once an output failure was marked.
 */
#include "core/exit.h"

#include <cstdio>
#include <cstdlib>

namespace vq {
namespace {
void (*exitHandler)() = nullptr;
bool outputFailed = false;
}  // namespace

void MarkOutputFailed() { outputFailed = true; }
bool OutputFailed() { return outputFailed; }

void SetExitHandler(void (*handler)()) { exitHandler = handler; }

void ExitGame(int code) {
  if (exitHandler) {
    void (*handler)() = exitHandler;
    exitHandler = nullptr;
    handler();
  }
  if (code == 0 && outputFailed) code = 1;
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace vq
