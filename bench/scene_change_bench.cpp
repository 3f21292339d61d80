// Frame times around every scene change of a real game run: the autopilot plays the
// demo content from the logo through the title, stage 0, its map change and its result
// screen on the real backend (SDL_VIDEODRIVER=offscreen gives Mesa's llvmpipe), paced
// at 60 frames per second as a player sees it. For each change it prints the hand-over
// (the frames in which the next scene or map is loaded while the screen is black) and
// the worst frame of the 180 frames that follow (up to the next change), as a multiple of the frame budget
// (16.7 ms; a frame above 2 missed its slot and the next one), with the CPU time per
// frame of the 30 frames around it and how many of them took over 1.5 budgets: a
// first-use stall is one costly frame among ordinary ones, while a scene that draws
// much is slow frame after frame. The run's median frame is the baseline measured
// alongside. Prints figures; asserts nothing.
//
//   scene_change_bench [FRAMES]     (default 2500: past the stage 0 result screen)
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/startup.h"
#include "core/frame.h"

namespace {

constexpr long long kMaxFrames = 20000;
constexpr int kWindow = 180;  // frames of the new scene examined after the hand-over
constexpr double kBudgetMs = 1000.0 / 60.0;
double* frameEnds = nullptr;  // shared with the parent: steady clock at the end of each frame, ms
double* frameCpu = nullptr;   // process CPU time (all threads) at the end of each frame, ms

void AfterFrame(long long frame) {
  if (frame >= 0 && frame < kMaxFrames) {
    frameEnds[frame] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    frameCpu[frame] = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  }
}

struct change {
  long long frame;
  std::string what;
};

}  // namespace

int main(int argc, char** argv) {
  const long long frames = std::clamp(argc > 1 ? std::atoll(argv[1]) : 2500LL, 100LL, kMaxFrames - 1);
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("vq-scene-change-" + std::to_string(getpid()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  for (const char* item : {"data", "data.dat"}) {
    const std::filesystem::path from = std::filesystem::path(VQ_GAME_DIR) / item;
    if (std::filesystem::exists(from))
      std::filesystem::copy(from, work / item, std::filesystem::copy_options::recursive);
  }
  if (!std::filesystem::exists(work / "data.dat") && !std::filesystem::exists(work / "data")) {
    std::printf("demo content not assembled in %s\n", VQ_GAME_DIR);
    return 0;
  }
  frameEnds = static_cast<double*>(
      mmap(nullptr, sizeof(double) * kMaxFrames, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (frameEnds == MAP_FAILED) return 1;
  frameCpu = static_cast<double*>(
      mmap(nullptr, sizeof(double) * kMaxFrames, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (frameCpu == MAP_FAILED) return 1;
  std::fill(frameEnds, frameEnds + kMaxFrames, 0.0);
  const std::filesystem::path log = work / "game.log";
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(log.string().c_str(), "w", stderr)) std::_Exit(4);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vq::FrameHooks().afterFrame = AfterFrame;
    const std::string count = std::to_string(frames), dir = work.string();
    vq::bench::RunGameAndExit(
        {"scene_change_bench", "--autoplay", "--verbose", "--data-dir", dir, "--frames", count, "--seed", "1"});
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("the game process failed (status %d); its log is %s\n", status, log.string().c_str());
    return 1;
  }

  // Scene and map changes as the autopilot logs them: "autoplay: frame N: screen title".
  std::vector<change> changes;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find("autoplay: frame ");
    if (at == std::string::npos) continue;
    char* end = nullptr;
    const long long frame = std::strtoll(line.c_str() + at + 16, &end, 10);
    if (end == nullptr || *end != ':') continue;
    changes.push_back({frame, std::string(end + 2)});
  }
  // intervals[i]: frame i's time, from the end of frame i-1 to the end of frame i (0
  // where either end is unknown). The hook counts frames from 1.
  const long long ran = frames + 1;
  std::vector<double> intervals(static_cast<std::size_t>(ran), 0.0);
  std::vector<double> sorted;
  for (long long i = 1; i < ran; ++i) {
    if (frameEnds[i] > 0.0 && frameEnds[i - 1] > 0.0) {
      intervals[i] = frameEnds[i] - frameEnds[i - 1];
      sorted.push_back(intervals[i]);
    }
  }
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  // CPU time of all threads per frame: a frame slow for a first use stands out from the
  // frames around it; one slow because of what the scene draws has neighbours as costly.
  auto cpuOf = [&](long long i) { return i >= 1 && i < ran ? frameCpu[i] - frameCpu[i - 1] : 0.0; };
  std::vector<double> cpuSorted;
  for (long long i = 1; i < ran; ++i) cpuSorted.push_back(cpuOf(i));
  std::sort(cpuSorted.begin(), cpuSorted.end());
  const double medianCpu = cpuSorted.empty() ? 0.0 : cpuSorted[cpuSorted.size() / 2];
  constexpr long long kAround = 15;  // frames on each side of a worst frame
  std::printf("scene changes of an autopilot run, demo content, real backend, %zu frames timed, paced at 60/s:\n",
              sorted.size());
  std::printf("  median frame %.2f ms (budget %.2f ms), %.1f ms CPU\n", median, kBudgetMs, medianCpu);
  std::printf("  %-26s %8s %22s %10s %16s %8s\n", "change (frame)", "hand-over", "worst later frame", "x budget",
              "CPU/frame near", "slow near");
  for (std::size_t k = 0; k < changes.size(); ++k) {
    const change& c = changes[k];
    if (c.frame < 1 || c.frame >= ran) continue;
    // The window ends where the next change begins.
    long long windowEnd = std::min(ran, c.frame + 2 + kWindow);
    for (std::size_t n = k + 1; n < changes.size(); ++n) {
      if (changes[n].frame > c.frame) {
        windowEnd = std::min(windowEnd, changes[n].frame - 1);
        break;
      }
    }
    double handOver = 0.0;
    for (long long i = std::max(1LL, c.frame - 1); i <= std::min(ran - 1, c.frame + 1); ++i)
      handOver = std::max(handOver, intervals[i]);
    double worst = 0.0;
    long long worstFrame = -1;
    for (long long i = c.frame + 2; i < windowEnd; ++i) {
      if (intervals[i] > worst) worst = intervals[i], worstFrame = i;
    }
    char label[64];
    std::snprintf(label, sizeof label, "%s (%lld)", c.what.c_str(), c.frame);
    double nearCpu = 0.0;
    int nearFrames = 0, nearSlow = 0;
    for (long long i = worstFrame - kAround; i <= worstFrame + kAround; ++i) {
      if (i == worstFrame || i < 1 || i >= ran) continue;
      nearCpu += cpuOf(i);
      ++nearFrames;
      if (intervals[i] > 1.5 * kBudgetMs) ++nearSlow;
    }
    nearCpu = nearFrames ? nearCpu / nearFrames : 0.0;
    std::printf("  %-26s %6.1f ms %10.1f ms (frame %5lld) %8.2f %10.1f ms %8d\n", label, handOver, worst, worstFrame,
                worst / kBudgetMs, nearCpu, nearSlow);
    if (worst > 2.0 * kBudgetMs) {
      std::printf("    over twice the budget: %s\n",
                  nearSlow >= 3 ? "frames around it are slow too (what the scene draws, not a first use)"
                                : "among ordinary frames (a stall)");
    }
  }
  // The slowest frames of the whole run, wherever they fall.
  std::vector<long long> order;
  for (long long i = 1; i < ran; ++i) order.push_back(i);
  std::partial_sort(order.begin(), order.begin() + std::min<std::size_t>(8, order.size()), order.end(),
                    [&](long long a, long long b) { return intervals[a] > intervals[b]; });
  std::printf(
      "  slowest frames (wall, and CPU time of all threads; a frame with little CPU time waited for the "
      "machine):\n   ");
  for (std::size_t i = 0; i < std::min<std::size_t>(8, order.size()); ++i)
    std::printf(" %lld (%.0f ms, %.0f ms CPU)", order[i], intervals[order[i]],
                frameCpu[order[i]] - frameCpu[order[i] - 1]);
  std::printf("\n");
  std::filesystem::remove_all(work);
  return 0;
}
