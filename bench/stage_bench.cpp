// Stage play figures on the demo content, in one run:
//  - per demo stage, headless: CPU time per played frame (mean and worst) over the first
//    map with a simple walking, attacking and jumping input; the time of one map change
//    (the black gap: old map out, new map built, its first frame); the peak resident
//    memory of the process after the stage;
//  - CPU time per frame with the player and 100 more live objects;
//  - off-screen on the real backend (SDL_VIDEODRIVER=offscreen, software GL): the time to
//    render one stage frame at 800 x 480 (clear, world, HUD, flip).
// Prints figures with the CPU model and the GL renderer; asserts nothing.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/sintable.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "game/game.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics3d.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/renderer3d.h"
#include "player/player.h"
#include "core/scene_links.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/model.h"
#include "stage/jump_point.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec * 1e-6;
}

double WallMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

class CEmptyScene final : public vq::CScene {
 public:
  std::unique_ptr<vq::CScene> Run() override { return nullptr; }
};

// What start-up loads before the first scene.
void LoadServices() {
  vq::BuildSinTable();
  vq::SRand(7);
  vq::LoadObjectDefinitions(-1);
  vq::LoadCameraTypes("data\\define\\camtype.prs");
  vq::ApplyCameraType(0);
  vq::LoadBGMList();
  vq::LoadMacros();
  vq::ResetInput();
}

// The pad: walk right, attack every 12 frames, jump every 45.
std::uint32_t BotWord(int frame) {
  std::uint32_t word = 1u << 2;
  if (frame % 12 == 0) word |= 1u << 4;
  if (frame % 45 == 0) word |= 1u << 5;
  return word;
}

struct stageFigures {
  int stage = 0;
  int frames = 0;
  double meanMs = 0, worstMs = 0;
  double mapChangeMs = -1;
  long peakKb = 0;
};

constexpr int kMeasuredFrames = 600;

stageFigures RunStage(int stage) {
  stageFigures figures;
  figures.stage = stage;
  std::vector<double> frameMs;
  double last = 0;
  int index = 0;
  bool jumped = false;
  int loadsSeen = 1;
  vq::CGame::SetFrameObserver([&](vq::CGame& game) {
    const double now = ThreadMs();
    if (game.MapLoads() != loadsSeen) {
      // The gap since the last frame of the old map: the map change and this first frame.
      figures.mapChangeMs = now - last;
      loadsSeen = game.MapLoads();
    } else if (index > 0 && game.MapLoads() == 1) {
      frameMs.push_back(now - last);
    }
    ++index;
    if (index == kMeasuredFrames && !jumped) {
      // Leave for the stage's second map (its own start point; a retry when it has none).
      vq::jumpRecord jump;
      jump.targetMap = "mp0" + std::to_string(stage) + "002";
      if (vq::FileRead_size(("data\\map\\" + jump.targetMap + ".srm").c_str()) <= 0) jump.targetMap = game.MapName();
      jump.arrivalX = game.Player().X();
      jump.arrivalY = game.Player().Y() + 40;
      jump.cameraX = jump.arrivalX;
      jump.cameraY = jump.arrivalY;
      jump.cameraZ = -520;
      game.RequestMapJump(jump);
      jumped = true;
    }
    if (index == kMeasuredFrames + 60) game.LeaveToTitle();
    vq::platform::HeadlessDevices().padBits = BotWord(index);
    last = ThreadMs();
  });
  {
    vq::CGame game(stage);
    last = ThreadMs();
    game.Run();
  }
  vq::CGame::SetFrameObserver(nullptr);
  figures.frames = static_cast<int>(frameMs.size());
  if (!frameMs.empty()) {
    double sum = 0;
    for (double ms : frameMs) sum += ms;
    figures.meanMs = sum / frameMs.size();
    figures.worstMs = *std::max_element(frameMs.begin(), frameMs.end());
  }
  figures.peakKb = PeakResidentKb();
  return figures;
}

// CPU per frame of stage 0 with 100 extra live objects around the player.
void RunCrowd() {
  const vq::objectPreset* preset = nullptr;
  std::vector<double> frameMs;
  double last = 0;
  int index = 0, live = 0;
  vq::CGame::SetFrameObserver([&](vq::CGame& game) {
    const double now = ThreadMs();
    if (index == 30) {
      // Stage 0's definitions are loaded with its first map.
      preset = vq::LookupPreset("en_bat");
      if (preset == nullptr) preset = vq::LookupPreset("en_goblin");
      for (int i = 0; i < 100 && preset != nullptr; ++i) {
        vq::spawnRecord r;
        r.x = game.Player().X() - 300 + 6 * i;
        r.y = game.Player().Y() + 40 + (i % 5) * 20;
        r.keepAlive = true;
        game.Objects().SpawnObject(r, preset);
      }
    } else if (index > 31 && index < 330) {
      frameMs.push_back(now - last);
      live = std::max(live, game.Objects().Count());
    }
    ++index;
    if (index == 330) game.LeaveToTitle();
    vq::platform::HeadlessDevices().padBits = BotWord(index);
    last = ThreadMs();
  });
  {
    vq::CGame game(0);
    game.Run();
  }
  vq::CGame::SetFrameObserver(nullptr);
  if (preset == nullptr) {
    std::printf("player + 100 objects: no demo enemy definition found\n");
    return;
  }
  double sum = 0;
  for (double ms : frameMs) sum += ms;
  std::printf("player + 100 objects (stage 0, %s, up to %d live): CPU %.3f ms/frame mean, %.3f ms worst (%zu frames)\n",
              preset->name.c_str(), live, sum / std::max<std::size_t>(1, frameMs.size()),
              frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end()), frameMs.size());
}

// Off-screen on the real backend: clear, world, HUD and flip of stage 0, timed alone.
void RunRender(const std::string& game) {
  std::string renderer = "unknown";
  vq::SetLogLevel(vq::LogLevel::Info);
  vq::SetLogSink([&](vq::LogLevel, const std::string& line) {
    if (line.rfind("OpenGL", 0) == 0) renderer = line;
  });
  vq::PlatformEnd();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  vq::SetBackendKind(vq::BackendKind::Sdl);
  vq::settings.vsync = 0;
  vq::SetGraphMode(800, 480, 32, 60);
  vq::SetWaitVSyncFlag(false);
  if (vq::PlatformInit() != 0) {
    vq::SetLogSink(nullptr);
    std::printf("render: the SDL backend did not start (no GL); skipped\n");
    return;
  }
  vq::SetLogSink(nullptr);
  vq::SetLogLevel(vq::LogLevel::Warning);
  vq::SetDataRoot(game);
  vq::SetUseZBuffer3D(true);
  vq::SetWriteZBuffer3D(true);
  LoadServices();
  std::printf("GL renderer: %s\n", renderer.c_str());
  std::vector<double> renderMs, worldMs, flipMs, emptyMs, sceneryMs;
  std::uint64_t calls = 0;
  int frame = 0;
  vq::CGame::frameObserver measure = [&](vq::CGame& g) {
    ++frame;
    if (frame > 40 && frame <= 160) {
      vq::CRenderer3D* renderer = vq::platform::Backend().Renderer3D();
      const std::uint64_t callsBefore = renderer != nullptr ? renderer->DrawCallCount() : 0;
      const double start = WallMs();
      vq::ClearDrawScreen();
      g.DrawWorld();
      if (renderer != nullptr) calls += renderer->DrawCallCount() - callsBefore;
      const double world = WallMs();
      g.Player().Hud().DrawHUD();
      vq::ScreenFlip();
      const double end = WallMs();
      renderMs.push_back(end - start);
      worldMs.push_back(world - start);
      flipMs.push_back(end - world);
      // The same present path with nothing drawn.
      const double emptyStart = WallMs();
      vq::ClearDrawScreen();
      vq::ScreenFlip();
      emptyMs.push_back(WallMs() - emptyStart);
      // The scenery alone (its three layers, no background, sprites or HUD).
      const double sceneryStart = WallMs();
      vq::ClearDrawScreen();
      for (vq::CModel::Layer layer : {vq::CModel::kBackLayer, vq::CModel::kMiddleLayer, vq::CModel::kFrontLayer}) {
        g.Map().Scenery().DrawLayer(layer);
      }
      vq::ScreenFlip();
      sceneryMs.push_back(WallMs() - sceneryStart);
    }
    if (frame == 161) g.LeaveToTitle();
  };
  vq::CGame::SetFrameObserver(measure);
  {
    vq::CGame g(0);
    g.Run();
  }
  vq::CGame::SetFrameObserver(nullptr);
  std::sort(renderMs.begin(), renderMs.end());
  std::sort(worldMs.begin(), worldMs.end());
  std::sort(flipMs.begin(), flipMs.end());
  std::sort(emptyMs.begin(), emptyMs.end());
  std::sort(sceneryMs.begin(), sceneryMs.end());
  double sum = 0;
  for (double ms : renderMs) sum += ms;
  if (renderMs.empty()) return;
  std::printf(
      "render one stage frame (stage 0, 800 x 480, clear + world + HUD + flip): %.2f ms mean, %.2f ms median, "
      "%.2f ms worst (%zu frames, goal <= 8 ms)\n",
      sum / renderMs.size(), renderMs[renderMs.size() / 2], renderMs.back(), renderMs.size());
  std::printf("  of which: world submitted %.2f ms median, HUD + flip (where the GL work is done) %.2f ms median\n",
              worldMs[worldMs.size() / 2], flipMs[flipMs.size() / 2]);
  std::printf("  an empty frame (clear + flip) for comparison: %.2f ms median; %.1f 3D draw calls per stage frame\n",
              emptyMs[emptyMs.size() / 2], static_cast<double>(calls) / renderMs.size());
  std::printf("  the map's scenery alone (three layers + flip): %.2f ms median\n", sceneryMs[sceneryMs.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string game = argc > 1 ? argv[1] : VQ_DEMO_GAME_DIR;
  if (!std::filesystem::exists(game + "/data/define/obj_common.txt")) {
    std::printf("demo content not found in %s (build demo_content or pass the game folder)\n", game.c_str());
    return 1;
  }
  std::printf("CPU: %s\n", CpuModel().c_str());
  vq::SetLogLevel(vq::LogLevel::Error);
  vq::SetBackendKind(vq::BackendKind::Headless);
  if (vq::PlatformInit() != 0) return 1;
  vq::SetDataRoot(game);
  LoadServices();
  // Every scene end writes the save file: the demo folder's is put back afterwards.
  const vq::bench::CFileKeeper save(std::filesystem::path(game) / "data" / "savedata.dat");
  vq::RegisterScene(vq::SceneId::Title,
                    [](int) -> std::unique_ptr<vq::CScene> { return std::make_unique<CEmptyScene>(); });
  vq::CGame::SetWeaponSelectRunner([](vq::CPlayer&, int) {});
  std::printf("headless, %d played frames per stage (goals: mean <= 1 ms, map change <= 100 ms, memory <= 150 MB)\n",
              kMeasuredFrames);
  for (int stage = 0; stage <= 8; ++stage) {
    if (vq::FileRead_size(("data\\map\\mp0" + std::to_string(stage) + "001.srm").c_str()) <= 0) continue;
    const stageFigures f = RunStage(stage);
    std::printf("stage %d: CPU %.3f ms/frame mean, %.3f ms worst (%d frames); map change %.1f ms; peak RSS %.1f MB\n",
                f.stage, f.meanMs, f.worstMs, f.frames, f.mapChangeMs, f.peakKb / 1024.0);
  }
  RunCrowd();
  RunRender(game);
  return 0;
}
