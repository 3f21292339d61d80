// Timing frames drawn on the real backend: each frame is flipped and its drawing waited for,
// so the figures are of the rendering and not just of its submission.
#pragma once

#include <chrono>

#include "bench_support.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace vq::bench {

struct frameTimes {
  double cpuMs = 0.0;   // CPU time of all threads per frame
  double wallMs = 0.0;  // wall time per frame
};

// Draws `warmUp` frames untimed, then `frames` frames timed.
template <typename F>
frameTimes TimeDrawnFrames(int frames, F&& drawFrame, int warmUp = 2) {
  for (int i = 0; i < warmUp; ++i) {
    drawFrame();
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  for (int i = 0; i < frames; ++i) {
    drawFrame();
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
    vq::ProcessMessage();
  }
  frameTimes t;
  t.cpuMs = 1000.0 * (CpuSeconds() - cpuStart) / frames;
  t.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count() / frames;
  return t;
}

}  // namespace vq::bench
