// Figures of the 2D drawing path and the frame pacing:
//   1. frame intervals of the real backend over 600 paced frames (median, worst, drift
//      against the 60 Hz schedule),
//   2. sprite throughput of the real backend (how many sprites fit in a 60 Hz frame),
//   3. frames per second of the headless backend drawing the same frames.
// Runs off-screen when there is no display. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/frame.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPacedFrames = 600;
constexpr int kPacedSprites = 200;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// A 32 x 32 sprite: a soft disc, so alpha blending does real work.
int MakeSprite() {
  std::vector<std::uint8_t> rgba(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = &rgba[(y * 32 + x) * 4];
      const int dx = x - 16, dy = y - 16;
      const int d2 = dx * dx + dy * dy;
      p[0] = static_cast<std::uint8_t>(128 + x * 4);
      p[1] = static_cast<std::uint8_t>(64 + y * 6);
      p[2] = 200;
      p[3] = static_cast<std::uint8_t>(d2 < 256 ? 255 - d2 : 0);
    }
  }
  return vq::MakeGraphFromRgba(32, 32, rgba.data());
}

// One game-like frame: clear, `count` sprites moving over the picture, a fade box.
void DrawFrame(int sprite, int count, int frame) {
  vq::ClearDrawScreen();
  vq::SetDrawBlendMode(vq::DX_BLENDMODE_ALPHA, 255);
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>((i * 37 + frame * 3) % 800) - 16.0f;
    const float y = static_cast<float>((i * 53 + frame * 2) % 480) - 16.0f;
    vq::DrawGraphF(x, y, sprite, true);
  }
  vq::DrawFadeBox(64);
}

bool StartBackend(vq::BackendKind kind) {
  vq::PlatformEnd();
  vq::SetBackendKind(kind);
  vq::ChangeWindowMode(true);
  vq::SetWaitVSyncFlag(false);
  vq::SetMainWindowText("graphics benchmark");
  return vq::PlatformInit() == 0;
}

// Frame ends are taken with the steady clock in microseconds: GetNowCount's whole
// milliseconds would hide the jitter this figure is about.
void FramePacing(int sprite) {
  std::vector<double> ends;  // microseconds
  ends.reserve(kPacedFrames + 1);
  vq::ResetFrameTiming();
  const Clock::time_point origin = Clock::now();
  for (int frame = 0; frame <= kPacedFrames; ++frame) {
    DrawFrame(sprite, kPacedSprites, frame);
    vq::ScreenFlip();
    vq::WaitFrame();
    vq::ProcessMessage();
    ends.push_back(Milliseconds(Clock::now() - origin) * 1000.0);
  }
  std::vector<double> intervals;
  for (std::size_t i = 1; i < ends.size(); ++i) intervals.push_back(ends[i] - ends[i - 1]);
  std::vector<double> sorted = intervals;
  std::sort(sorted.begin(), sorted.end());
  double meanInterval = 0;
  for (double interval : intervals) meanInterval += interval;
  meanInterval /= static_cast<double>(intervals.size());
  const double budgetUs = kFrameBudgetMs * 1000.0;
  // Drift: where frame k ended against where an exact 60 Hz clock started at frame 0 puts it.
  double worstDrift = 0;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const double drift = ends[k] - (ends[0] + k * budgetUs);
    if (std::abs(drift) > std::abs(worstDrift)) worstDrift = drift;
  }
  const double finalDrift = ends.back() - (ends[0] + kPacedFrames * budgetUs);
  std::printf("frame pacing, real backend, %d frames of %d sprites (WaitFrame, vsync off):\n", kPacedFrames,
              kPacedSprites);
  std::printf("  interval us: median %.0f, mean %.1f, best %.0f, worst %.0f (budget %.1f; mean / budget %.4f)\n",
              sorted[sorted.size() / 2], meanInterval, sorted.front(), sorted.back(), budgetUs,
              meanInterval / budgetUs);
  std::printf("  drift against 60 Hz: %+.0f us after %d frames (%+.1f us per second), worst %+.0f us\n", finalDrift,
              kPacedFrames, finalDrift / (kPacedFrames / 60.0), worstDrift);
}

// CPU time of the whole process (all threads, the software rasteriser's included), ms.
double ProcessCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1.0e6;
}

struct frameCost {
  double wallMs;  // per frame
  double cpuMs;   // per frame, summed over threads
};

// Mean cost of a frame of `count` sprites over `frames` frames, GPU work included.
frameCost TimeSprites(int sprite, int count, int frames) {
  for (int frame = 0; frame < 3; ++frame) {
    DrawFrame(sprite, count, frame);
    vq::ScreenFlip();
  }
  vq::platform::SdlFinishGpuWork();
  const Clock::time_point start = Clock::now();
  const double cpuStart = ProcessCpuMilliseconds();
  for (int frame = 0; frame < frames; ++frame) {
    DrawFrame(sprite, count, frame);
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
    vq::ProcessMessage();
  }
  return {Milliseconds(Clock::now() - start) / frames, (ProcessCpuMilliseconds() - cpuStart) / frames};
}

// The unit every stage-frame figure is compared with: filling the 800 x 480 picture
// once with one textured quad, opaque (blend mode 0, alpha ignored) and alpha-blended.
double TimeFullScreen(int picture, int blendMode, bool transparent, int frames) {
  auto frame = [&]() {
    vq::ClearDrawScreen();
    vq::SetDrawBlendMode(blendMode, 255);
    if (picture != -1) vq::DrawGraphF(0.0f, 0.0f, picture, transparent);
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
  };
  for (int i = 0; i < 3; ++i) frame();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < frames; ++i) frame();
  return Milliseconds(Clock::now() - start) / frames;
}

void FullScreenQuad() {
  std::vector<std::uint8_t> rgba(800 * 480 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 % 251);
  const int picture = vq::MakeGraphFromRgba(800, 480, rgba.data());
  const double empty = TimeFullScreen(-1, vq::DX_BLENDMODE_NOBLEND, false, 60);
  const double opaque = TimeFullScreen(picture, vq::DX_BLENDMODE_NOBLEND, false, 60);
  const double blended = TimeFullScreen(picture, vq::DX_BLENDMODE_ALPHA, true, 60);
  std::printf("full-screen textured quad, real backend (frame with clear and present):\n");
  std::printf("  nothing drawn: %.2f ms; opaque (blend mode 0): %.2f ms; alpha-blended: %.2f ms\n", empty, opaque,
              blended);
  std::printf("  quad alone: opaque %.2f ms, blended %.2f ms (opaque / blended %.2f)\n", opaque - empty,
              blended - empty, (opaque - empty) / (blended - empty));
  vq::DeleteGraph(picture);
}

void SpriteThroughput(int sprite) {
  std::printf(
      "sprite throughput, real backend (32 x 32 alpha-blended sprites, one texture, plus a\n"
      "full-screen fade box; GPU work waited for every frame):\n");
  const frameCost empty = TimeSprites(sprite, 0, 30);
  std::printf("  empty frame (clear, fade box, present): %.2f ms (%.2f ms of CPU)\n", empty.wallMs, empty.cpuMs);
  const int counts[] = {250, 500, 1000, 2000, 4000, 8000, 16000, 32000};
  int previousCount = 0;
  double previousMs = empty.wallMs;
  double fitting = empty.wallMs > kFrameBudgetMs ? 0 : -1;
  for (int count : counts) {
    const frameCost cost = TimeSprites(sprite, count, 30);
    const double ms = cost.wallMs;
    const std::uint64_t drawsBefore = vq::platform::SdlDrawCallCount();
    DrawFrame(sprite, count, 0);
    vq::ScreenFlip();
    const std::uint64_t draws = vq::platform::SdlDrawCallCount() - drawsBefore;
    std::printf("  %6d sprites: %7.2f ms per frame (%6.1f frames/s; %7.2f ms of CPU), %llu draw calls\n", count, ms,
                1000.0 / ms, cost.cpuMs, static_cast<unsigned long long>(draws));
    if (fitting < 0 && ms > kFrameBudgetMs) {
      // Interpolate between the last count inside the budget and this one.
      fitting = previousCount + (count - previousCount) * (kFrameBudgetMs - previousMs) / (ms - previousMs);
    }
    previousCount = count;
    previousMs = ms;
    if (ms > 4 * kFrameBudgetMs) break;
  }
  if (fitting < 0) {
    std::printf("  sprites per frame at 60 Hz: more than %d\n", previousCount);
  } else {
    std::printf("  sprites per frame at 60 Hz: about %.0f\n", fitting);
  }

  // Worst case for the batcher: every sprite switches texture.
  const int other = MakeSprite();
  const Clock::time_point start = Clock::now();
  constexpr int kFrames = 30, kCount = 1000;
  for (int frame = 0; frame < kFrames; ++frame) {
    vq::ClearDrawScreen();
    vq::SetDrawBlendMode(vq::DX_BLENDMODE_ALPHA, 255);
    for (int i = 0; i < kCount; ++i) {
      vq::DrawGraphF(static_cast<float>(i * 37 % 800), static_cast<float>(i * 53 % 480), i % 2 ? other : sprite, true);
    }
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
  }
  std::printf("  %d sprites alternating two textures (one draw each): %.2f ms per frame\n", kCount,
              Milliseconds(Clock::now() - start) / kFrames);
  vq::DeleteGraph(other);
}

void HeadlessFramesPerSecond() {
  if (!StartBackend(vq::BackendKind::Headless)) {
    std::printf("headless backend did not start\n");
    return;
  }
  const int sprite = MakeSprite();
  for (int count : {kPacedSprites, 1000}) {
    constexpr int kFrames = 3000;
    vq::ResetFrameTiming();
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
      DrawFrame(sprite, count, frame);
      vq::ScreenFlip();
      vq::WaitFrame();
      vq::ProcessMessage();
    }
    const double ms = Milliseconds(Clock::now() - start);
    std::printf("headless backend, %d frames of %d sprites with WaitFrame: %.0f frames/s (%.3f ms per frame)\n",
                kFrames, count, kFrames * 1000.0 / ms, ms / kFrames);
  }
  vq::DeleteGraph(sprite);
  vq::PlatformEnd();
}

}  // namespace

// Other work on the machine slows every figure down; print the load they were taken under.
void PrintLoad() {
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    double load = 0;
    if (std::fscanf(file, "%lf", &load) == 1) std::printf("machine load (1 min average): %.2f\n", load);
    std::fclose(file);
  }
}

int main() {
  PrintLoad();
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  if (StartBackend(vq::BackendKind::Sdl)) {
    const int sprite = MakeSprite();
    FramePacing(sprite);
    FullScreenQuad();
    SpriteThroughput(sprite);
    vq::DeleteGraph(sprite);
  } else {
    std::printf("the real backend did not start; only the headless figures follow\n");
  }
  vq::PlatformEnd();
  HeadlessFramesPerSecond();
  return 0;
}
