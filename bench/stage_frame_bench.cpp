// A stage frame of the demo content drawn the way the play loop draws it: the map's
// background picture, the three scenery layers of data/map/mp01001.srm with its
// sunlight and fog, the objects behind the player, then every object, at 800 x 480 on
// the real backend (SDL_VIDEODRIVER=offscreen gives Mesa's llvmpipe). 100 enemies and
// 200 additive effects (the glowing items) are spread over the screen around the
// start point. The unit of the figures is one full-screen opaque textured quad
// measured in the same run, so the ratio holds on any machine.
//
// Prints figures; asserts nothing. With an argument, the last frame is written there
// as a PNG (for comparing pictures before and after a change). VQ_MAP=mp00001 measures
// another demo map in the first part.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/sintable.h"
#include "core/input.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "game/game.h"
#include "player/player.h"
#include "core/scene_links.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/backend.h"
#include "platform/file.h"
#include "platform/renderer3d.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/sdl/sdl_backend.h"
#include "stage/camera.h"
#include "stage/light.h"
#include "stage/map.h"
#include "stage/map_host.h"
#include "support/null_world.h"
#include "stage/model.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A player the objects cannot hurt.
class BenchPlayer : public vq::test::nullPlayer {
 public:
  BenchPlayer() { invincibility = 1; }
};

// The map's camera and silence; everything else does nothing.
class BenchWorld : public vq::test::nullMapWorld {
 public:
  float SeVolumeFactor() const override { return 0.0f; }
  float VoiceVolumeFactor() const override { return 0.0f; }
};

using BenchHost = vq::test::nullMapHost<BenchPlayer, BenchWorld>;

constexpr double kScreenPixels = 800.0 * 480.0;

// The sections of a frame, in drawing order.
enum section { kBackground, kBackLayer, kBehind, kMiddleLayer, kAllObjects, kFrontLayer, kSections };
const char* const kSectionNames[kSections] = {"background picture",   "back scenery layer", "objects behind",
                                              "middle scenery layer", "all objects",        "front scenery layer"};

// One play-loop frame; with `splits`, the GPU work of each section is waited for and
// its wall time added to splits[section]; with `pixels`, the pixels each section
// writes are added to pixels[section] (timed and counted in separate frames, since
// counting waits for the GPU).
void DrawStageFrame(vq::CMap& map, BenchHost& host, double* splits, std::uint64_t* pixels = nullptr) {
  Clock::time_point t = Clock::now();
  if (pixels) vq::platform::SdlBeginPixelCount();
  auto mark = [&](section s) {
    if (pixels) {
      pixels[s] += vq::platform::SdlEndPixelCount();
      vq::platform::SdlBeginPixelCount();
    }
    if (splits == nullptr) return;
    vq::platform::SdlFinishGpuWork();
    const Clock::time_point now = Clock::now();
    splits[s] += Milliseconds(now - t);
    t = now;
  };
  vq::ClearDrawScreen();
  vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
  vq::DrawGraphBehind3D(0, 0, map.BackgroundImage());
  mark(kBackground);
  vq::CModel& scenery = map.Scenery();
  scenery.DrawLayer(vq::CModel::kBackLayer);
  mark(kBackLayer);
  host.manager.SortObjectsByDepth();
  host.manager.DrawObjectsBehind(host.player.z);
  mark(kBehind);
  scenery.DrawLayer(vq::CModel::kMiddleLayer);
  mark(kMiddleLayer);
  host.manager.DrawAllObjects();
  mark(kAllObjects);
  scenery.DrawLayer(vq::CModel::kFrontLayer);
  mark(kFrontLayer);
  if (pixels) vq::platform::SdlEndPixelCount();
}

// Mean wall time of `frames` frames, each presented and its GPU work waited for.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double lastCpuMs = 0.0;  // process CPU time per frame of the last TimeFrames, all threads
template <typename F>
double TimeFrames(int frames, F&& drawFrame) {
  for (int i = 0; i < 3; ++i) {
    drawFrame();
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
  }
  const Clock::time_point start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  for (int i = 0; i < frames; ++i) {
    drawFrame();
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
    vq::ProcessMessage();
  }
  lastCpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / frames;
  return Milliseconds(Clock::now() - start) / frames;
}

void Spawn(vq::CObjectManager& objects, float playerX, float playerY, const char* name, int count, float spreadY) {
  const vq::objectPreset* preset = vq::LookupPreset(name);
  if (preset == nullptr) {
    std::printf("(no object definition %s in the demo content)\n", name);
    return;
  }
  for (int i = 0; i < count; ++i) {
    vq::spawnRecord r;
    r.x = playerX - 380.0f + static_cast<float>(vq::GetRand(760));
    r.y = playerY - 40.0f + static_cast<float>(vq::GetRand(static_cast<int>(spreadY)));
    r.z = static_cast<float>(vq::GetRand(60) - 30);
    r.facing = vq::GetRand(1);
    r.keepAlive = true;
    objects.SpawnObject(r, preset);
  }
}

// The enemies and glows of the benchmark around the player.
void SpawnCrowd(vq::CObjectManager& objects, float playerX, float playerY) {
  Spawn(objects, playerX, playerY, "en_goblin", 50, 20.0f);
  Spawn(objects, playerX, playerY, "en_bat", 25, 200.0f);
  Spawn(objects, playerX, playerY, "en_mage", 25, 20.0f);
  const char* glows[] = {"it_heal_s", "it_magic_s", "it_ammo_m", "it_life"};
  for (const char* glow : glows) Spawn(objects, playerX, playerY, glow, 50, 300.0f);
}

class CEmptyScene final : public vq::CScene {
 public:
  std::unique_ptr<vq::CScene> Run() override { return nullptr; }
};

// The same crowd in the play scene itself (stage 1, map mp01001, with the player),
// drawn by its own world drawing; medians of interleaved rounds against the quad frame.
void BenchPlayScene(const std::string& game) {
  vq::RegisterScene(vq::SceneId::Title,
                    [](int) -> std::unique_ptr<vq::CScene> { return std::make_unique<CEmptyScene>(); });
  vq::CGame::SetWeaponSelectRunner([](vq::CPlayer&, int) {});
  // Leaving the scene writes the save file: the demo folder's is put back afterwards.
  const vq::bench::CFileKeeper save(std::filesystem::path(game) / "data" / "savedata.dat");
  std::vector<double> quads, frames, ratios;
  int objects = 0;
  std::string map;
  int index = 0;
  vq::CGame::SetFrameObserver([&](vq::CGame& g) {
    if (++index != 30) return;
    SpawnCrowd(g.Objects(), g.Player().X(), g.Player().Y());
    objects = g.Objects().Count();
    map = g.Map().Name();
    const int background = g.Map().BackgroundImage();
    for (int round = 0; round < 5; ++round) {
      quads.push_back(TimeFrames(30, [&] {
        vq::ClearDrawScreen();
        vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
        vq::DrawGraphF(0, 0, background, false);
      }));
      frames.push_back(TimeFrames(30, [&] {
        vq::ClearDrawScreen();
        g.DrawWorld();
      }));
      ratios.push_back(frames.back() / quads.back());
    }
    g.LeaveToTitle();
  });
  {
    vq::CGame play(1);
    play.Run();
  }
  vq::CGame::SetFrameObserver(nullptr);
  if (frames.empty()) {
    std::printf("play scene: stage 1 did not reach its 30th frame\n");
    return;
  }
  std::printf(
      "play scene, stage 1 map %s with the player and %d objects, world drawing only: %.2f ms; quad frame %.2f ms; "
      "ratio %.2f (goal at most 3)\n",
      map.c_str(), objects, Median(frames), Median(quads), Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string game = VQ_DEMO_GAME_DIR;
  if (!std::filesystem::exists(game + "/data/map/mp01001.srm")) {
    std::printf("demo content not assembled in %s\n", game.c_str());
    return 0;
  }
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  vq::SetLogLevel(vq::LogLevel::Error);
  vq::SetBackendKind(vq::BackendKind::Sdl);
  vq::ChangeWindowMode(true);
  vq::SetWaitVSyncFlag(false);
  const Clock::time_point initStart = Clock::now();
  if (vq::PlatformInit() != 0) {
    std::printf("the real backend did not start\n");
    return 0;
  }
  const double initMs = Milliseconds(Clock::now() - initStart);
  // The scenes before a stage have presented frames already.
  for (int i = 0; i < 3; ++i) {
    vq::ClearDrawScreen();
    vq::ScreenFlip();
  }
  vq::BuildSinTable();
  vq::SRand(7);
  vq::SetDataRoot(game);
  vq::MV1InitModel();
  vq::ResetCamera();
  vq::LoadCameraTypes("data\\define\\camtype.prs");
  vq::ApplyCameraType(0);
  vq::LoadObjectDefinitions(-1);
  vq::LoadBGMList();
  vq::LoadMacros();
  vq::ResetInput();

  {
    BenchHost host;
    vq::CMap map(host, getenv("VQ_MAP") ? getenv("VQ_MAP") : "mp01001", nullptr);
    for (int i = 0; i < 120; ++i) vq::UpdateCamera(host.player.x, host.player.y, host.player.z);
    // The point lights near the player are on, as the map's update switches them in play.
    vq::SelectLights(host.player.x, host.player.y, map.Lights());
    SpawnCrowd(host.manager, host.player.x, host.player.y);
    host.manager.SortObjectsByDepth();

    // The first frame after the map change: shaders, pictures and pipeline states meet
    // the renderer for the first time.
    const Clock::time_point first = Clock::now();
    double firstSplits[kSections] = {};
    DrawStageFrame(map, host, firstSplits);
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
    const double firstMs = Milliseconds(Clock::now() - first);

    // The unit: the background picture alone, one opaque full-screen quad.
    // Rounds of interleaved measurements; the machine is shared, so the medians count.
    constexpr int kRounds = 5;
    auto quadFrame = [&] {
      vq::ClearDrawScreen();
      vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
      vq::DrawGraphF(0, 0, map.BackgroundImage(), false);
    };
    std::vector<double> empties, quads, frames, quadCpus, frameCpus, ratios, cpuRatios;
    vq::CRenderer3D* renderer = vq::platform::Backend().Renderer3D();
    std::uint64_t draws = 0, draws3d = 0;
    for (int round = 0; round < kRounds; ++round) {
      empties.push_back(TimeFrames(30, [] { vq::ClearDrawScreen(); }));
      quads.push_back(TimeFrames(30, quadFrame));
      quadCpus.push_back(lastCpuMs);
      const std::uint64_t draws3d0 = renderer ? renderer->DrawCallCount() : 0;
      const std::uint64_t draws0 = vq::platform::SdlDrawCallCount();
      frames.push_back(TimeFrames(30, [&] { DrawStageFrame(map, host, nullptr); }));
      frameCpus.push_back(lastCpuMs);
      draws = (vq::platform::SdlDrawCallCount() - draws0) / 33;
      draws3d = renderer ? (renderer->DrawCallCount() - draws3d0) / 33 : 0;
      ratios.push_back(frames.back() / quads.back());
      cpuRatios.push_back(frameCpus.back() / quadCpus.back());
    }
    const double empty = Median(empties), quad = Median(quads), frame = Median(frames);
    double splits[kSections] = {};
    constexpr int kSplitFrames = 30;
    for (int i = 0; i < kSplitFrames; ++i) {
      DrawStageFrame(map, host, splits);
      vq::ScreenFlip();
    }

    if (argc > 1) {
      DrawStageFrame(map, host, nullptr);
      std::vector<std::uint8_t> rgba;
      int w = 0, h = 0;
      if (vq::CaptureScreen(rgba, w, h)) {
        stbi_write_png(argv[1], w, h, 4, rgba.data(), w * 4);
        std::printf("picture written to %s\n", argv[1]);
      }
      vq::ScreenFlip();
    }
    std::uint64_t pixels[kSections] = {};
    DrawStageFrame(map, host, nullptr, pixels);
    vq::ScreenFlip();
    double screens = 0.0;
    for (std::uint64_t p : pixels) screens += static_cast<double>(p) / kScreenPixels;
    std::printf(
        "stage frame, demo map mp01001 (background, 3 scenery layers, sunlight and fog), %d objects "
        "(100 enemies, 200 additive glows), 800 x 480, real backend:\n",
        host.manager.Count());
    std::printf("  platform start-up (window, GL, shader variants linked and run once): %.0f ms\n", initMs);
    std::printf("  empty frame (clear, present): %.2f ms\n", empty);
    std::printf("  one full-screen opaque textured quad: %.2f ms (%.2f ms above the empty frame)\n", quad,
                quad - empty);
    std::printf(
        "  stage frame: %.2f ms, %llu 2D and %llu 3D draw calls; goal 8 ms; frame / quad frame %.2f (goal at most 3)\n",
        frame, static_cast<unsigned long long>(draws), static_cast<unsigned long long>(draws3d), Median(ratios));
    std::printf(
        "  CPU time in all threads (steadier on a shared machine): quad frame %.2f ms, stage frame %.2f ms, "
        "ratio %.2f\n",
        Median(quadCpus), Median(frameCpus), Median(cpuRatios));
    std::printf("  medians of %d rounds; ratios per round:", kRounds);
    for (double r : ratios) std::printf(" %.2f", r);
    std::printf("\n");
    std::printf("  first frame after the map change: %.2f ms (%.1f times a later frame); by section:", firstMs,
                firstMs / frame);
    for (int s = 0; s < kSections; ++s) std::printf(" %.1f", firstSplits[s]);
    std::printf(" ms\n");
    std::printf("  sections (GPU work waited for after each; pixels written, in screens of 800 x 480): %.2f screens\n",
                screens);
    for (int s = 0; s < kSections; ++s) {
      std::printf("    %-22s %6.2f ms  %5.2f screens\n", kSectionNames[s], splits[s] / kSplitFrames,
                  static_cast<double>(pixels[s]) / kScreenPixels);
    }
    const double ratio = Median(ratios);
    std::printf("  goal, at most 8 ms: %s (%.2f ms); goal, at most 3 times the quad frame: %s (%.2f)\n",
                frame <= 8.0 ? "met" : "not met", frame, ratio <= 3.0 ? "met" : "not met", ratio);
    if (frame > 8.0 || ratio > 3.0) {
      // Why, from the figures of this run: the unit is the cheapest fill llvmpipe has (no
      // depth, no blending, nearest filtering, one texture read), while a 3D pixel is
      // depth-tested, filtered, fogged and often blended or cut out, and sprites shade
      // their transparent margins too.
      const double quadPerScreen = quad - empty;
      std::printf(
          "  why: software rasterising pays per pixel, and this frame writes %.2f screens of pixels (more are shaded\n"
          "  and then discarded or hidden); the back scenery layer costs %.1f times the quad per pixel it writes, the\n"
          "  objects %.1f times (their transparent margins are shaded and discarded); the quad is the cheapest fill\n"
          "  there is: no depth test, no blending, nearest filtering\n",
          screens,
          (splits[kBackLayer] / kSplitFrames) / std::max(quadPerScreen * pixels[kBackLayer] / kScreenPixels, 1e-3),
          ((splits[kBehind] + splits[kAllObjects]) / kSplitFrames) /
              std::max(quadPerScreen * (pixels[kBehind] + pixels[kAllObjects]) / kScreenPixels, 1e-3));
    }
  }
  BenchPlayScene(game);
  vq::ClearObjectDefinitions();
  vq::ReleaseSoundLists();
  vq::PlatformEnd();
  return 0;
}
