// Frames of play as the player gets them: the game run by the autopilot from the start of
// a stage (--stage N --autoplay) on the real backend off-screen (SDL_VIDEODRIVER=offscreen,
// llvmpipe), in a child process per stage. Every frame's CPU time (all threads) and heap
// allocations (all threads: malloc is interposed in this program, so the GL driver's own
// allocations count too) are recorded, each frame's drawing waited for; per map it prints
// the frames played, the median and the longest frame with its number, the frames over
// two frame budgets (33.3 ms) and the allocations per frame. The game's own thread is
// timed apart too: a stall from loading shows there without the rasteriser's threads.
// Frames whose picture is wholly black (a map being loaded behind the fade) are counted
// apart: a stall there is not seen.
//
//   play_stall_bench [STAGE...]   (default: stages 6 and 8, whose second maps hold bosses)
//   play_stall_bench game         the whole game from the logo (about 9 minutes)
//   VQ_STALL_FRAMES=N             frames per stage (default 3000: about 50 s at 60 frames/s)
//   VQ_STALL_TRACE=FIRST-LAST     also counts the allocations of those frames by call stack
//                                 (file+offset; addr2line -e FILE OFFSET names the lines)
//
// Prints figures; asserts nothing.
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/frame.h"
#include "core/session.h"
#include "game/game.h"
#include "platform/sdl/sdl_backend.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<long long> gAllocations{0};

// Where the allocations of some frames come from (VQ_STALL_TRACE=FIRST-LAST): the return
// addresses of each allocation on the game's thread, counted by call stack.
constexpr int kTraceDepth = 16;
struct callStack {
  void* at[kTraceDepth] = {};
  int depth = 0;
  bool operator<(const callStack& o) const {
    return std::lexicographical_compare(at, at + depth, o.at, o.at + o.depth);
  }
};
std::atomic<bool> gTracing{false};
thread_local bool tInsideTrace = false;
std::map<callStack, long long>* gStacks = nullptr;
long long gOtherThreads = 0;

void Trace() {
  if (!gTracing.load(std::memory_order_relaxed) || tInsideTrace) return;
  tInsideTrace = true;
  if (gettid() == getpid()) {
    callStack stack;
    stack.depth = backtrace(stack.at, kTraceDepth);
    ++(*gStacks)[stack];
  } else {
    ++gOtherThreads;  // the rasteriser's threads: no game code on their stacks
  }
  tInsideTrace = false;
}
}  // namespace

// Every allocation of the process, whichever library makes it.
extern "C" {
void* malloc(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Trace();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Trace();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Trace();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  Trace();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}

namespace {

constexpr double kTwoBudgetsMs = 2000.0 / 60.0;

struct frameRecord {
  double cpuMs = 0.0;      // all threads
  double mainCpuMs = 0.0;  // the game's thread alone: loading shows here, without the rasteriser
  long long allocations = 0;
  long long frame = 0;
};

struct mapFigures {
  std::vector<frameRecord> played, black;
};

std::map<std::string, mapFigures> figures;
std::vector<std::string> mapOrder;
std::string currentMap;  // the map being played ("" before the first)
long long traceFirst = -1, traceLast = -1;
double lastCpu = 0.0, lastMainCpu = 0.0;
long long lastAllocations = 0;

double MainThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Every frame from the stage's first on, scenario and menu frames inside the stage too,
// each charged with its drawing (waited for here).
void AfterFrame(long long frame) {
  vq::platform::SdlFinishGpuWork();
  const double cpu = vq::bench::CpuSeconds() * 1000.0, mainCpu = MainThreadMs();
  const long long allocations = gAllocations.load(std::memory_order_relaxed);
  if (!currentMap.empty()) {
    if (figures.find(currentMap) == figures.end()) mapOrder.push_back(currentMap);
    mapFigures& f = figures[currentMap];
    (vq::screenFade >= 255 ? f.black : f.played)
        .push_back({cpu - lastCpu, mainCpu - lastMainCpu, allocations - lastAllocations, frame});
  }
  lastCpu = cpu;
  lastMainCpu = mainCpu;
  lastAllocations = allocations;
  gTracing.store(frame >= traceFirst && frame < traceLast, std::memory_order_relaxed);
}

// The traced call stacks, most allocations first, as addr2line turns them into lines.
void PrintTrace() {
  if (gStacks == nullptr || traceFirst < 0) return;
  gTracing.store(false);
  std::vector<std::pair<long long, callStack>> stacks;
  long long total = gOtherThreads;
  for (const auto& [stack, count] : *gStacks) {
    stacks.emplace_back(count, stack);
    total += count;
  }
  std::sort(stacks.begin(), stacks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const double frames = static_cast<double>(traceLast - traceFirst);
  std::printf("allocations of frames %lld to %lld: %.1f a frame, %.1f of them on other threads\n", traceFirst,
              traceLast - 1, static_cast<double>(total) / frames, static_cast<double>(gOtherThreads) / frames);
  for (std::size_t i = 0; i < stacks.size() && i < 25; ++i) {
    std::printf("  %.2f a frame:", static_cast<double>(stacks[i].first) / frames);
    for (int d = 1; d < stacks[i].second.depth; ++d) {
      Dl_info info{};
      void* at = stacks[i].second.at[d];
      if (dladdr(at, &info) != 0 && info.dli_fname != nullptr) {
        const char* name = std::strrchr(info.dli_fname, '/');
        std::printf(" %s+0x%lx", name ? name + 1 : info.dli_fname,
                    static_cast<unsigned long>(static_cast<char*>(at) - static_cast<char*>(info.dli_fbase)));
      }
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void PrintFigures() {
  for (const std::string& name : mapOrder) {
    const mapFigures& f = figures[name];
    if (f.played.empty()) continue;
    std::vector<double> cpu, allocations;
    frameRecord longest, longestMain;
    int over = 0;
    for (const frameRecord& r : f.played) {
      cpu.push_back(r.cpuMs);
      allocations.push_back(static_cast<double>(r.allocations));
      if (r.cpuMs > longest.cpuMs) longest = r;
      if (r.mainCpuMs > longestMain.mainCpuMs) longestMain = r;
      if (r.cpuMs > kTwoBudgetsMs) ++over;
    }
    double longestBlack = 0.0;
    for (const frameRecord& r : f.black) longestBlack = std::max(longestBlack, r.mainCpuMs);
    std::printf(
        "  %-8s %5zu frames: median %5.1f ms; longest %5.1f ms (frame %lld, %lld allocations); %3d over two budgets;\n"
        "           the game's thread alone: longest %5.1f ms (frame %lld, %lld allocations); allocations per frame: "
        "median %.0f;\n           %zu black frames, the game's thread longest %.1f ms\n",
        name.c_str(), f.played.size(), vq::bench::Median(cpu), longest.cpuMs, longest.frame, longest.allocations, over,
        longestMain.mainCpuMs, longestMain.frame, longestMain.allocations, vq::bench::Median(allocations),
        f.black.size(), longestBlack);
  }
  std::fflush(stdout);
}

// Plays the stage in this (forked) process and ends it.
// stage -1: the whole game from the logo to its end.
[[noreturn]] void PlayStage(const std::string& game, int stage, int frames) {
  vq::FrameHooks().afterFrame = AfterFrame;
  vq::CGame::SetFrameObserver([](vq::CGame& g) { currentMap = g.MapName(); });
  std::atexit(PrintFigures);
  if (const char* trace = std::getenv("VQ_STALL_TRACE")) {
    if (std::sscanf(trace, "%lld-%lld", &traceFirst, &traceLast) == 2 && traceLast > traceFirst) {
      gStacks = new std::map<callStack, long long>;
      void* warm[1];
      backtrace(warm, 1);  // loads what backtrace needs before any allocation is traced
      std::atexit(PrintTrace);
    } else {
      traceFirst = -1;
    }
  }
  if (stage < 0) vq::bench::RunGameAndExit({"quellvarinostrade", "--data-dir", game, "--autoplay"});
  vq::bench::RunGameAndExit({"quellvarinostrade", "--data-dir", game, "--stage", std::to_string(stage), "--autoplay",
                             "--frames", std::to_string(frames)});
}

}  // namespace

int main(int argc, char** argv) {
  const std::string game = VQ_GAME_DIR;
  if (!std::filesystem::exists(game + "/data.dat") && !std::filesystem::exists(game + "/data")) {
    std::printf("demo content not assembled in %s\n", game.c_str());
    return 0;
  }
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  const int frames = vq::bench::RoundsFromEnvironment("VQ_STALL_FRAMES", 3000);
  std::vector<int> stages;
  for (int i = 1; i < argc; ++i) stages.push_back(std::string(argv[i]) == "game" ? -1 : std::atoi(argv[i]));
  if (stages.empty()) stages = {6, 8};
  const vq::bench::CFileKeeper save(std::filesystem::path(game) / "data" / "savedata.dat");
  const vq::bench::CFileKeeper config(std::filesystem::path(game) / "config.ini");
  std::printf(
      "frames of play by the autopilot, real renderer off-screen, CPU time of all threads per frame and heap "
      "allocations of all threads; two frame budgets are %.1f ms:\n",
      kTwoBudgetsMs);
  for (int stage : stages) {
    if (stage < 0) {
      std::printf("the whole game from the logo:\n");
    } else {
      std::printf("stage %d, %d frames from its start:\n", stage, frames);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) PlayStage(game, stage, frames);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  (the game did not end normally)\n");
  }
  return 0;
}
