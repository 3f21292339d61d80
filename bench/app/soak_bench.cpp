// Soak: the whole game headless on the demo content for many frames of random pad input,
// going round every scene there is (a scene that would end the game leads back to the
// title; the title's quit item ends the game process, and a new one goes on with the input
// that follows). Prints the resident memory of the game process at its start, every 100,000
// frames and at the end; a run whose memory keeps rising has a leak. It prints figures only.
//
//   soak_bench [FRAMES]     (default 1,000,000)
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/startup.h"
#include "core/frame.h"

namespace {

constexpr long long kReportEvery = 100000;
long long totalFrames = 1000000;
long long offset = 0;  // frames run by earlier game processes
std::chrono::steady_clock::time_point started;
volatile long long* sharedFrames = nullptr;  // frames run so far, seen by the parent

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
  const long long total = offset + frame;
  *sharedFrames = total;
  if (frame == 1) Report("start", total - 1);
  if (total == totalFrames) {
    Report("end", total);
  } else if (total % kReportEvery == 0) {
    Report("at", total);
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
  std::vector<std::uint32_t> words(static_cast<std::size_t>(totalFrames));
  std::uint32_t word = 0;
  for (std::uint32_t& w : words) {
    if (random() % 6 == 0) word = random() & 0x1fffu;
    w = word;
  }
  sharedFrames = static_cast<volatile long long*>(
      mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (sharedFrames == MAP_FAILED) return 1;
  *sharedFrames = 0;
  started = std::chrono::steady_clock::now();
  // The title's quit item ends the game process; the run goes on in a new one with the
  // words that follow, so the memory figures are per process.
  while (*sharedFrames < totalFrames) {
    offset = *sharedFrames;
    const std::string replay = (work / "soak.rec").string();
    {
      std::ofstream out(replay);
      char line[16];
      for (long long frame = offset; frame < totalFrames; ++frame) {
        std::snprintf(line, sizeof line, "%08x\n", words[static_cast<std::size_t>(frame)]);
        out << line;
      }
    }
    std::fflush(stdout);  // or the child prints the parent's buffered lines again
    const pid_t child = fork();
    if (child == 0) {
      vq::FrameHooks().afterFrame = AfterFrame;
      vq::FrameHooks().restartAtTitle = true;
      const std::string frames = std::to_string(totalFrames - offset), dir = work.string();
      vq::bench::RunGameAndExit(
          {"soak_bench", "--headless", "--data-dir", dir, "--frames", frames, "--seed", "1", "--replay", replay});
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("soak: the game process failed at frame %lld (status %d)\n", *sharedFrames, status);
      return 1;
    }
    if (*sharedFrames < totalFrames) {
      if (*sharedFrames == offset) return 1;  // no progress
      std::printf("soak: the title's quit item ended the game at frame %lld; a new process goes on\n", *sharedFrames);
    }
  }
  std::filesystem::remove_all(work);
  return 0;
}
