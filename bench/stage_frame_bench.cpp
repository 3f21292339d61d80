// Stage frames on the real backend at 800 x 480 (SDL_VIDEODRIVER=offscreen gives Mesa's
// llvmpipe), every figure in CPU time of all threads against one unit measured in the
// same run: the bare SDL2 + OpenGL program of bare_gl.cpp drawing one full-screen
// linear-filtered quad straight to its window, each frame waited for, in rounds
// interleaved with the game's and compared by medians.
//
// 1. A crowded frame drawn the way the play loop draws it: the map's background picture,
//    the three scenery layers of data/map/mp01001.srm (VQ_MAP=mp00001 takes another),
//    the objects behind the player, then every object; 100 enemies and 200 additive
//    glows spread over the screen; with the time and pixels of each section.
// 2. Every demo stage's first map played by the game itself.
// 3. The game executable played by the autopilot from the logo, as a separate process:
//    CPU per frame over the first VQ_AUTOPLAY_FRAMES frames (3600; 0 plays the whole
//    game, about 7 minutes).
//
// VQ_BENCH_ROUNDS sets the rounds (5), VQ_BENCH_PARTS=stages,autopilot picks the parts above
// (crowd, stages, autopilot; all when unset), VQ_BENCH_STAGES=1,3 picks stages,
// VQ_BENCH_PICTURES=DIR writes frame 200 of each stage there. Prints figures; asserts nothing. With an argument,
// the last crowded frame is written there as a PNG (for comparing pictures before and
// after a change).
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
#include "frame_timing.h"
#include "stage_crowd.h"
#include "core/sintable.h"
#include "core/input.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "game/game.h"
#include "game/stage_names.h"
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

using vq::bench::BenchHost;
using vq::bench::SpawnCrowd;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

using vq::bench::Median;
using vq::bench::TimeDrawnFrames;

class CEmptyScene final : public vq::CScene {
 public:
  std::unique_ptr<vq::CScene> Run() override { return nullptr; }
};

constexpr int kFramesPerRound = 60;

// One stage's first map played by the game itself (the player standing at its start, the
// map's enemies and scenarios running), from its 30th frame on: rounds of 60 played
// frames (update, drawing and presenting, each frame's drawing waited for), each after
// a round of the bare program's quad frames.
struct stageFigures {
  int stage = 0;
  std::string map;
  std::vector<double> frameCpus, quadCpus, ratios;
  double longestFrameCpu = 0.0;  // ms, one frame
};

// With VQ_BENCH_PICTURES=DIR, the picture of frame 200 of each stage goes to
// DIR/stage-N.png, to see what the figures are of.
void WriteStagePicture(int stage) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!vq::CaptureScreen(rgba, w, h)) return;
  const std::string path = std::string(std::getenv("VQ_BENCH_PICTURES")) + "/stage-" + std::to_string(stage) + ".png";
  stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
}

stageFigures BenchStage(int stage, int rounds, const std::string& bare) {
  stageFigures f;
  f.stage = stage;
  int index = 0, round = -1;
  double roundStart = 0.0, frameStart = 0.0;
  vq::CGame::SetFrameObserver([&](vq::CGame& g) {
    vq::platform::SdlFinishGpuWork();
    const double now = vq::bench::CpuSeconds();
    ++index;
    if (index < 30) return;
    if (index > 30) f.longestFrameCpu = std::max(f.longestFrameCpu, (now - frameStart) * 1000.0);
    if (index == 30 || (index - 30) % kFramesPerRound == 0) {
      if (round >= 0) {
        f.frameCpus.push_back((now - roundStart) * 1000.0 / kFramesPerRound);
        f.ratios.push_back(f.frameCpus.back() / std::max(f.quadCpus.back(), 1e-3));
      }
      if (++round == rounds) {
        f.map = g.MapName();
        g.LeaveToTitle();
        vq::CGame::SetFrameObserver(nullptr);
        return;
      }
      f.quadCpus.push_back(vq::bench::BareQuadCpuMs(bare, kFramesPerRound));
      roundStart = vq::bench::CpuSeconds();
    }
    if (index == 200 && std::getenv("VQ_BENCH_PICTURES") != nullptr) WriteStagePicture(stage);
    frameStart = vq::bench::CpuSeconds();
  });
  {
    vq::CGame play(stage);
    play.Run();
  }
  vq::CGame::SetFrameObserver(nullptr);
  return f;
}

// Whether `item` is in the comma-separated list of the environment variable `name` (every
// item is when it is unset).
bool Chosen(const char* name, const std::string& item) {
  const char* chosen = std::getenv(name);
  if (chosen == nullptr) return true;
  const std::string list = std::string(",") + chosen + ",";
  return list.find("," + item + ",") != std::string::npos;
}

// Every demo stage's first map against the bare program's quad, then the whole game as the
// autopilot plays it.
void BenchStages(const std::string& game, const std::string& bare, int rounds) {
  vq::RegisterScene(vq::SceneId::Title,
                    [](int) -> std::unique_ptr<vq::CScene> { return std::make_unique<CEmptyScene>(); });
  vq::CGame::SetWeaponSelectRunner([](vq::CPlayer&, int) {});
  // Leaving the scene writes the save file: the demo folder's is put back afterwards.
  const vq::bench::CFileKeeper save(std::filesystem::path(game) / "data" / "savedata.dat");
  std::printf(
      "\nevery stage's first map played by the game (player standing at the start), %d rounds of %d frames from "
      "frame 30,\neach after %d frames of the bare SDL2 + OpenGL program drawing one full-screen linear-filtered "
      "quad straight\nto its window; CPU time of all threads per frame, medians; goal at most 3 times the quad:\n",
      rounds, kFramesPerRound, kFramesPerRound);
  std::printf("  stage  map       frame ms  quad ms  ratio  longest frame ms  goal\n");
  int met = 0, measured = 0;
  for (int stage = vq::kFirstStage; stage <= vq::kLastStage; ++stage) {
    const std::string first = vq::FirstMapOfStage(stage);
    if (!std::filesystem::exists(game + "/data/map/" + first + ".srm") ||
        !Chosen("VQ_BENCH_STAGES", std::to_string(stage)))
      continue;
    const stageFigures f = BenchStage(stage, rounds, bare);
    if (f.frameCpus.empty()) {
      std::printf("  %5d  %-8s  (the stage ended before its first round)\n", stage, first.c_str());
      continue;
    }
    const double ratio = vq::bench::Median(f.ratios);
    ++measured;
    if (ratio <= 3.0) ++met;
    std::printf("  %5d  %-8s  %8.2f  %7.2f  %5.2f  %16.1f  %s\n", stage, f.map.c_str(), vq::bench::Median(f.frameCpus),
                vq::bench::Median(f.quadCpus), ratio, f.longestFrameCpu, ratio <= 3.0 ? "met" : "NOT met");
  }
  std::printf("  goal met on %d of %d stages\n", met, measured);
}

// The game executable played by the autopilot from the logo with the real renderer
// off-screen, as a separate process: its CPU time (all threads) per frame beside the bare
// quad's, both measured now. frames 0 plays the whole game (about 7 minutes at 60 frames
// a second).
void BenchAutopilot(const std::string& game, const std::string& bare, int frames, int rounds) {
  const vq::bench::CFileKeeper save(std::filesystem::path(game) / "data" / "savedata.dat");
  const vq::bench::CFileKeeper config(std::filesystem::path(game) / "config.ini");
  const std::string log = (std::filesystem::temp_directory_path() / "vq-stage-frame-bench-autoplay.log").string();
  std::vector<std::string> args = {game + "/quellvarinostrade", "--autoplay", "--verbose"};
  if (frames > 0) {
    args.push_back("--frames");
    args.push_back(std::to_string(frames));
  }
  std::vector<double> quads;
  for (int r = 0; r < (rounds + 1) / 2; ++r) quads.push_back(vq::bench::BareQuadCpuMs(bare, kFramesPerRound));
  const vq::bench::childRun run = vq::bench::RunChild(args, log);
  for (int r = 0; r < (rounds + 1) / 2; ++r) quads.push_back(vq::bench::BareQuadCpuMs(bare, kFramesPerRound));
  // The frames the run played: --frames ends after that many, the autopilot logs its last.
  long long played = frames;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::size_t end = line.find("autoplay: frame "), ran = line.find("ran ");
    if (end != std::string::npos && line.find("back on the title") != std::string::npos) {
      played = std::atoll(line.c_str() + end + 16);
    } else if (ran != std::string::npos && line.find(" frames; ending") != std::string::npos) {
      played = std::atoll(line.c_str() + ran + 4);
    }
  }
  std::filesystem::remove(log);
  if (run.status != 0 || played <= 0) {
    std::printf("\nautopilot run: the game did not end normally (status %d)\n", run.status);
    return;
  }
  const double perFrame = run.cpuMs / static_cast<double>(played), quad = vq::bench::Median(quads);
  std::printf(
      "\nthe game played by the autopilot from the logo, real renderer off-screen, %lld frames%s:\n"
      "  %.2f ms CPU (all threads) per frame, %.1f s CPU in all; the bare quad frame %.2f ms (median of %zu runs "
      "around it);\n  ratio %.2f; goal at most 8 ms per frame: %s\n",
      played, frames > 0 ? " (VQ_AUTOPLAY_FRAMES=0 plays the whole game)" : " (the whole game)", perFrame,
      run.cpuMs / 1000.0, quad, quads.size(), perFrame / std::max(quad, 1e-3), perFrame <= 8.0 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string game = VQ_DEMO_GAME_DIR, bare = VQ_BARE_GL;
  const int rounds = vq::bench::RoundsFromEnvironment("VQ_BENCH_ROUNDS", 5);
  const char* framesKnob = std::getenv("VQ_AUTOPLAY_FRAMES");
  const int autoplayFrames = framesKnob != nullptr ? std::max(0, std::atoi(framesKnob)) : 3600;
  if (!vq::bench::ChooseRealBackendForDemo(game)) return 0;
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
  vq::bench::LoadDemoServices(game);

  if (Chosen("VQ_BENCH_PARTS", "crowd")) {
    BenchHost host;
    const std::string mapName = getenv("VQ_MAP") ? getenv("VQ_MAP") : "mp01001";
    vq::CMap map(host, mapName, nullptr);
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

    // The unit: the bare program's full-screen quad straight to its window; beside it the
    // game's own quad (the background picture alone through the game's renderer) and the
    // empty frame. Rounds of interleaved measurements; the machine is shared, so the
    // medians count.
    auto quadFrame = [&] {
      vq::ClearDrawScreen();
      vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
      vq::DrawGraphF(0, 0, map.BackgroundImage(), false);
    };
    std::vector<double> bareCpus, emptyCpus, quadCpus, frameCpus, frameWalls, cpuRatios;
    vq::CRenderer3D* renderer = vq::platform::Backend().Renderer3D();
    std::uint64_t draws = 0, draws3d = 0;
    for (int round = 0; round < rounds; ++round) {
      bareCpus.push_back(vq::bench::BareQuadCpuMs(bare, 30));
      emptyCpus.push_back(TimeDrawnFrames(
                              30, [] { vq::ClearDrawScreen(); }, 3)
                              .cpuMs);
      quadCpus.push_back(TimeDrawnFrames(30, quadFrame, 3).cpuMs);
      const std::uint64_t draws3d0 = renderer ? renderer->DrawCallCount() : 0;
      const std::uint64_t draws0 = vq::platform::SdlDrawCallCount();
      const vq::bench::frameTimes stage = TimeDrawnFrames(
          30, [&] { DrawStageFrame(map, host, nullptr); }, 3);
      frameWalls.push_back(stage.wallMs);
      frameCpus.push_back(stage.cpuMs);
      draws = (vq::platform::SdlDrawCallCount() - draws0) / 33;
      draws3d = renderer ? (renderer->DrawCallCount() - draws3d0) / 33 : 0;
      cpuRatios.push_back(frameCpus.back() / std::max(bareCpus.back(), 1e-3));
    }
    const double bareQuad = Median(bareCpus), quad = Median(quadCpus), empty = Median(emptyCpus),
                 frame = Median(frameCpus);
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
        "stage frame, demo map %s (background, 3 scenery layers, lights and fog), %d objects "
        "(100 enemies, 200 additive glows), 800 x 480, real backend; CPU time of all threads per frame, each frame "
        "waited for, medians of %d interleaved rounds:\n",
        mapName.c_str(), host.manager.Count(), rounds);
    std::printf("  platform start-up (window, GL, shader variants): %.0f ms wall\n", initMs);
    std::printf("  the unit, the bare SDL2 + OpenGL program's full-screen linear-filtered quad: %.2f ms\n", bareQuad);
    std::printf("  the game's empty frame (clear, present): %.2f ms (%.2f units)\n", empty, empty / bareQuad);
    std::printf("  the game's own full-screen quad (its background picture alone): %.2f ms (%.2f units)\n", quad,
                quad / bareQuad);
    std::printf(
        "  stage frame: %.2f ms (%.2f ms wall), %llu 2D and %llu 3D draw calls; ratio to the unit %.2f (goal at most "
        "3: %s)\n",
        frame, Median(frameWalls), static_cast<unsigned long long>(draws), static_cast<unsigned long long>(draws3d),
        Median(cpuRatios), Median(cpuRatios) <= 3.0 ? "met" : "NOT met");
    std::printf("  ratios per round:");
    for (double r : cpuRatios) std::printf(" %.2f", r);
    std::printf("\n");
    std::printf("  first frame after the map change: %.2f ms wall; by section:", firstMs);
    for (int s = 0; s < kSections; ++s) std::printf(" %.1f", firstSplits[s]);
    std::printf(" ms\n");
    std::printf(
        "  sections (wall time, GPU work waited for after each; pixels written, in screens of 800 x 480): %.2f "
        "screens\n",
        screens);
    for (int s = 0; s < kSections; ++s) {
      std::printf("    %-22s %6.2f ms  %5.2f screens\n", kSectionNames[s], splits[s] / kSplitFrames,
                  static_cast<double>(pixels[s]) / kScreenPixels);
    }
  }
  if (Chosen("VQ_BENCH_PARTS", "stages")) BenchStages(game, bare, rounds);
  if (Chosen("VQ_BENCH_PARTS", "autopilot")) BenchAutopilot(game, bare, autoplayFrames, rounds);
  vq::ClearObjectDefinitions();
  vq::ReleaseSoundLists();
  vq::PlatformEnd();
  return 0;
}
