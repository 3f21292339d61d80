// Soak: the whole game headless on the demo content for many frames of random pad input,
// going round every scene there is (a scene that would end the game leads back to the
// title). Prints the resident memory at the start, every 100,000 frames and at the end;
// a run whose memory keeps rising has a leak. Not a timed test: it prints figures.
//
//   soak_bench [FRAMES]     (default 1,000,000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/frame.h"

namespace {

constexpr long long kReportEvery = 100000;
long long totalFrames = 1000000;
std::chrono::steady_clock::time_point started;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

void Report(const char* when, long long frame) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("soak: %-5s frame %8lld  resident %7ld KiB  %6.1f s\n", when, frame, ResidentKiB(), seconds);
  std::fflush(stdout);
}

void AfterFrame(long long frame) {
  if (frame == totalFrames) {
    Report("end", frame);
  } else if (frame % kReportEvery == 0) {
    Report("at", frame);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) totalFrames = std::atoll(argv[1]);
  if (totalFrames <= 0) {
    std::fprintf(stderr, "usage: soak_bench [FRAMES]\n");
    return 2;
  }
  // A copy of the demo game folder: the options screen writes config.ini and the game its save.
  const std::filesystem::path work = std::filesystem::temp_directory_path() / ("vq-soak-" + std::to_string(getpid()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  for (const char* item : {"data", "data.dat"}) {
    const std::filesystem::path from = std::filesystem::path(VQ_GAME_DIR) / item;
    if (std::filesystem::exists(from)) {
      std::filesystem::copy(from, work / item, std::filesystem::copy_options::recursive);
    }
  }
  // Random pad words over the directions and the game's buttons (bits 0..12), held for a
  // few frames each so menus see presses and releases; seeded, so every run is the same.
  std::mt19937 random(20261213);
  {
    std::ofstream replay(work / "soak.rec");
    std::uint32_t word = 0;
    for (long long frame = 0; frame < totalFrames; ++frame) {
      if (random() % 6 == 0) word = random() & 0x1fffu;
      char line[16];
      std::snprintf(line, sizeof line, "%08x\n", word);
      replay << line;
    }
  }
  vq::FrameHooks().afterFrame = AfterFrame;
  vq::FrameHooks().restartAtTitle = true;
  started = std::chrono::steady_clock::now();
  Report("start", 0);
  const std::string frames = std::to_string(totalFrames), dir = work.string(), replay = (work / "soak.rec").string();
  std::vector<std::string> args = {"soak_bench", "--headless", "--data-dir", dir,        "--frames",
                                   frames,       "--seed",     "1",          "--replay", replay};
  std::vector<char*> argvGame;
  for (std::string& a : args) argvGame.push_back(a.data());
  // Returns only for a bad option; otherwise the game ends the process after the frames.
  return vq::RunGame(static_cast<int>(argvGame.size()), argvGame.data());
}
