// What the render scale costs: a stage frame of the demo content (map mp01001's background,
// its three scenery layers with sunlight and fog, 100 enemies and 200 additive glows) drawn
// at 1, 2 and 3 pixels per game unit, each against one full-screen opaque textured quad
// drawn at the same picture size, in CPU time of all threads (the software rasteriser's
// threads do the drawing), medians of interleaved rounds. Then the copy pass: at scale 1 the
// same frames drawn straight into the 800 x 480 window against drawn off screen and copied.
// Then 100 window size changes: the frames that rebuild the picture against the others, and
// the memory the process holds before and after.
//
// Prints figures; asserts nothing. Runs on the real backend (SDL_VIDEODRIVER=offscreen gives
// Mesa's llvmpipe).
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "frame_timing.h"
#include "stage_crowd.h"
#include "core/input.h"
#include "core/sintable.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/memory_use.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/sdl/sdl_backend.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/map_host.h"
#include "stage/model.h"
#include "support/null_world.h"

namespace {

using vq::bench::BenchHost;
using vq::bench::Median;
using vq::bench::SpawnCrowd;

// CPU milliseconds of all threads per frame over `frames` frames.
template <typename F>
double CpuPerFrame(int frames, F&& drawFrame) {
  return vq::bench::TimeDrawnFrames(frames, drawFrame).cpuMs;
}

}  // namespace

int main() {
  const std::string game = VQ_DEMO_GAME_DIR;
  if (!vq::bench::ChooseRealBackendForDemo(game)) return 0;
  vq::SetRenderScale(1);  // an 800 x 480 window; the bench sets the scale itself
  if (vq::PlatformInit() != 0) {
    std::printf("the real backend did not start\n");
    return 0;
  }
  vq::bench::LoadDemoServices(game);

  BenchHost host;
  vq::CMap map(host, "mp01001", nullptr);
  for (int i = 0; i < 120; ++i) vq::UpdateCamera(host.player.x, host.player.y, host.player.z);
  SpawnCrowd(host.manager, host.player.x, host.player.y);
  host.manager.SortObjectsByDepth();

  auto quadFrame = [&] {
    vq::ClearDrawScreen();
    vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
    vq::DrawGraphF(0, 0, map.BackgroundImage(), false);
  };
  auto stageFrame = [&] {
    vq::ClearDrawScreen();
    vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
    vq::DrawGraphF(0, 0, map.BackgroundImage(), false);
    vq::CModel& scenery = map.Scenery();
    scenery.DrawLayer(vq::CModel::kBackLayer);
    host.manager.SortObjectsByDepth();
    host.manager.DrawObjectsBehind(host.player.z);
    scenery.DrawLayer(vq::CModel::kMiddleLayer);
    host.manager.DrawAllObjects();
    scenery.DrawLayer(vq::CModel::kFrontLayer);
  };

  // 1. Scales 1, 2 and 3, interleaved. Above 1 the picture is drawn off screen and scaled
  // into the 800 x 480 window, for the quad as for the stage.
  constexpr int kRounds = 5, kFrames = 20;
  const int scales[] = {1, 2, 3};
  std::vector<double> quads[3], frames[3], ratios[3];
  for (int round = 0; round < kRounds; ++round) {
    for (int s = 0; s < 3; ++s) {
      vq::platform::SdlSetRenderScale(scales[s]);
      quads[s].push_back(CpuPerFrame(kFrames, quadFrame));
      frames[s].push_back(CpuPerFrame(kFrames, stageFrame));
      ratios[s].push_back(frames[s].back() / quads[s].back());
    }
  }
  std::printf("stage frame, demo map mp01001, %d objects, CPU time of all threads per frame, medians of %d rounds:\n",
              host.manager.Count(), kRounds);
  for (int s = 0; s < 3; ++s) {
    std::printf("  scale %d (%d x %d): stage %.2f ms, full-screen quad %.2f ms at the same size, ratio %.2f\n",
                scales[s], 800 * scales[s], 480 * scales[s], Median(frames[s]), Median(quads[s]), Median(ratios[s]));
  }
  std::printf("  stage at scale 2 / scale 1: %.2f; scale 3 / scale 1: %.2f (pixels: 4x, 9x)\n",
              Median(frames[1]) / Median(frames[0]), Median(frames[2]) / Median(frames[0]));

  // 2. The copy pass at scale 1: straight into the window against off screen and copied.
  vq::platform::SdlSetRenderScale(1);
  std::vector<double> directQuads, copiedQuads, directFrames, copiedFrames;
  for (int round = 0; round < kRounds; ++round) {
    vq::platform::SdlAllowDirectDrawing(true);
    directQuads.push_back(CpuPerFrame(kFrames, quadFrame));
    directFrames.push_back(CpuPerFrame(kFrames, stageFrame));
    vq::platform::SdlAllowDirectDrawing(false);
    copiedQuads.push_back(CpuPerFrame(kFrames, quadFrame));
    copiedFrames.push_back(CpuPerFrame(kFrames, stageFrame));
  }
  vq::platform::SdlAllowDirectDrawing(true);
  std::printf("scale 1, 800 x 480 window: drawn straight into it against drawn off screen and copied:\n");
  std::printf("  full-screen quad: %.2f ms against %.2f ms (%.2f)\n", Median(directQuads), Median(copiedQuads),
              Median(directQuads) / Median(copiedQuads));
  std::printf("  stage frame: %.2f ms against %.2f ms (%.2f)\n", Median(directFrames), Median(copiedFrames),
              Median(directFrames) / Median(copiedFrames));

  // 3. 100 window size changes with the scale following the window (drawn off screen: the
  // off-screen driver's surface keeps its first size).
  vq::platform::SdlSetRenderScale(0);
  vq::platform::SdlAllowDirectDrawing(false);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const int sizes[2][2] = {{1200, 720}, {1000, 600}};
  auto resizeRounds = [&](int count, std::vector<double>* rebuildFrames, std::vector<double>* steadyFrames) {
    for (int i = 0; i < count; ++i) {
      SDL_SetWindowSize(window, sizes[i % 2][0], sizes[i % 2][1]);
      vq::ProcessMessage();
      const double start = vq::bench::CpuSeconds();
      stageFrame();  // its Clear makes the picture of the new size
      vq::ScreenFlip();
      vq::platform::SdlFinishGpuWork();
      const double rebuilt = 1000.0 * (vq::bench::CpuSeconds() - start);
      if (rebuildFrames) rebuildFrames->push_back(rebuilt);
      if (steadyFrames) steadyFrames->push_back(CpuPerFrame(3, stageFrame));
    }
  };
  resizeRounds(10, nullptr, nullptr);  // the allocator and the driver reach their working sizes
  vq::platform::TrimHeap();
  const vq::platform::memoryUse before = vq::platform::ReadMemoryUse();
  const int rebuildsBefore = vq::platform::SdlPictureRebuilds();
  std::vector<double> rebuildFrames, steadyFrames;
  resizeRounds(100, &rebuildFrames, &steadyFrames);
  vq::platform::TrimHeap();
  const vq::platform::memoryUse after = vq::platform::ReadMemoryUse();
  std::printf("100 window size changes (1200 x 720 <-> 1000 x 600, the picture following), %d pictures made:\n",
              vq::platform::SdlPictureRebuilds() - rebuildsBefore);
  std::printf(
      "  frame that rebuilds the picture: median %.2f ms, worst %.2f ms; other frames of the same size %.2f ms"
      " (rebuild frame / other frame %.2f)\n",
      Median(rebuildFrames), *std::max_element(rebuildFrames.begin(), rebuildFrames.end()), Median(steadyFrames),
      Median(rebuildFrames) / Median(steadyFrames));
  std::printf("  memory: own %ld KiB before, %ld KiB after (%+ld KiB); heap in use %+ld KiB\n", before.ownKiB,
              after.ownKiB, after.ownKiB - before.ownKiB, after.heapUsedKiB - before.heapUsedKiB);
  vq::PlatformEnd();
  return 0;
}
