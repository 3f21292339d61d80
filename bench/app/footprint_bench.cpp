// Start-up time and memory of the game executable, run as a separate process exactly as a
// player starts it (its shared libraries loaded by the dynamic loader), headless and
// off-screen (real OpenGL with SDL_VIDEODRIVER=offscreen, llvmpipe on machines without a
// GPU). Prints figures; asserts nothing.
//
// Start-up: from fork to the end of the first frame (the "ran 1 frames" line that
// --frames 1 --verbose logs right after the first flip), and to the process's exit; beside
// it the same for --help, which loads every shared library and runs the static
// constructors but nothing else, and for /bin/true (process creation alone). Medians of
// several rounds (the machines are shared).
//
// Memory: the demo's stage 1 played by the autopilot to its result screen; the process's
// mappings are sampled every 20 ms: its own memory (heap, stacks, anonymous mappings:
// resident minus every page that belongs to a shared library or the executable), beside
// the whole resident size, the file-backed library pages (shared with other processes)
// and the libraries' private copies (their pages written by relocation). The game runs
// with --verbose and logs its own figures at start-up and at every scene and map (own
// memory, resident size, malloc, the bytes of the textures it holds and the copies kept
// beside them); they are printed as a table, with whether own memory stayed within the
// 64 MB goal, and notes on where the off-screen figure goes.
//
//   footprint_bench [ROUNDS] [STAGE_FRAMES]   (defaults 7 and 3300)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory_use.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// Resident, file-backed and own memory of a running process (all 0 once it has ended).
vq::platform::memoryUse Sample(pid_t pid) {
  return vq::platform::ReadMappedMemory(("/proc/" + std::to_string(pid) + "/smaps").c_str());
}

enum class mode { headless, offscreen };

// Starts the game (or another program) with its output to `outFd` (-1: /dev/null).
pid_t Start(const std::vector<std::string>& args, mode m, int outFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (m == mode::offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const int out = outFd >= 0 ? outFd : open("/dev/null", O_WRONLY);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  std::_Exit(127);
}

struct startTimes {
  double firstFrame = -1.0;  // ms; -1 when the marker never came
  double exit = 0.0;         // ms
  bool ok = false;
};

// Runs one process to its end; `marker` (may be empty) is looked for in its output.
startTimes Time(const std::vector<std::string>& args, mode m, const char* marker) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = Start(args, m, pipeFds[1]);
  close(pipeFds[1]);
  startTimes t;
  std::string seen;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    if (t.firstFrame < 0.0 && marker[0] != '\0') {
      seen.append(buffer, static_cast<std::size_t>(n));
      if (seen.find(marker) != std::string::npos) t.firstFrame = Ms(t0, Clock::now());
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  t.exit = Ms(t0, Clock::now());
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

void StartUp(const std::string& exe, const std::string& dataDir, mode m, int rounds) {
  const char* name = m == mode::headless ? "headless" : "off-screen";
  std::vector<std::string> first = {exe, "--data-dir", dataDir, "--frames", "1", "--verbose"};
  if (m == mode::headless) first.insert(first.begin() + 1, "--headless");
  std::vector<double> frame, exitMs, help, helpExit, trueMs;
  bool ok = true;
  for (int r = 0; r < rounds; ++r) {
    const startTimes t = Time(first, m, "ran 1 frames");
    ok = ok && t.ok && t.firstFrame >= 0.0;
    frame.push_back(t.firstFrame);
    exitMs.push_back(t.exit);
    helpExit.push_back(Time({exe, "--help"}, m, "").exit);
    trueMs.push_back(Time({"/bin/true"}, m, "").exit);
  }
  std::printf(
      "start-up, %s (median of %d): first frame shown %.1f ms, process ended %.1f ms; --help (shared libraries and "
      "static set-up only) %.1f ms; /bin/true %.1f ms%s\n",
      name, rounds, Median(frame), Median(exitMs), Median(helpExit), Median(trueMs),
      ok ? "" : "  (A RUN FAILED OR SHOWED NO FRAME)");
  std::fflush(stdout);
}

// One "memory at WHERE: ..." line the game logs with --verbose at start-up and at every
// scene and map the autopilot enters (figures read by the game itself, in KiB).
struct checkpoint {
  std::string where;
  long own = 0, resident = 0, mallocUsed = 0, mallocFree = 0, textures = 0, textureKiB = 0, copyKiB = 0;
};

bool ParseCheckpoint(const std::string& line, checkpoint& c) {
  const std::size_t at = line.find("memory at ");
  const std::size_t colon = at == std::string::npos ? at : line.find(": own ", at);
  if (colon == std::string::npos) return false;
  c.where = line.substr(at + 10, colon - at - 10);
  long libraries = 0, written = 0;
  return std::sscanf(line.c_str() + colon,
                     ": own %ld KiB, resident %ld KiB (libraries %ld KiB, their written pages %ld KiB); malloc in use "
                     "%ld KiB, free in its heaps %ld KiB; %ld textures %ld KiB, copies beside them %ld KiB",
                     &c.own, &c.resident, &libraries, &written, &c.mallocUsed, &c.mallocFree, &c.textures,
                     &c.textureKiB, &c.copyKiB) == 9;
}

// The goal for the program's own memory through a stage: 64 MB.
constexpr long kOwnGoalKiB = 64L * 1000 * 1000 / 1024;

void Memory(const std::string& exe, const std::string& dataDir, mode m, int frames) {
  const char* name = m == mode::headless ? "headless" : "off-screen";
  std::vector<std::string> args = {exe,        "--data-dir",           dataDir,    "--stage",
                                   "1",        "--autoplay",           "--seed",   "1",
                                   "--frames", std::to_string(frames), "--verbose"};
  if (m == mode::headless) args.insert(args.begin() + 1, "--headless");
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = Start(args, m, pipeFds[1]);
  close(pipeFds[1]);
  vq::platform::memoryUse peakOwn, peakRss, last;
  std::vector<checkpoint> checkpoints;
  std::string pending;
  int status = 0;
  bool open = true;
  while (waitpid(pid, &status, WNOHANG) == 0 || open) {
    const vq::platform::memoryUse s = Sample(pid);
    if (s.residentKiB > 0) last = s;
    if (s.ownKiB > peakOwn.ownKiB) peakOwn = s;
    if (s.residentKiB > peakRss.residentKiB) peakRss = s;
    // Reads what the game logged while waiting up to 20 ms for the next sample.
    pollfd wait{pipeFds[0], POLLIN, 0};
    if (open && poll(&wait, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) {
        open = false;
      } else {
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
          checkpoint c;
          if (ParseCheckpoint(pending.substr(0, end), c)) checkpoints.push_back(c);
        }
      }
    } else if (!open) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  close(pipeFds[0]);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  auto mib = [](long kib) { return kib / 1024.0; };
  std::printf(
      "memory, %s, stage 1 by the autopilot (%d frames, %.1f s):\n"
      "  own memory (heap, stacks, anonymous mappings) peak %.1f MiB; resident then %.1f MiB = own + %.1f MiB "
      "shared library and executable pages + %.1f MiB the libraries' private copies\n"
      "  resident peak %.1f MiB; at the end own %.1f MiB, resident %.1f MiB%s\n",
      name, frames, Ms(t0, Clock::now()) / 1000.0, mib(peakOwn.ownKiB), mib(peakOwn.residentKiB),
      mib(peakOwn.libraryKiB), mib(peakOwn.libraryCopyKiB), mib(peakRss.residentKiB), mib(last.ownKiB),
      mib(last.residentKiB), ok ? "" : "  (THE RUN FAILED)");
  std::printf("  %-22s %9s %9s %9s %9s %14s %8s\n", "at (game's own figures)", "own", "resident", "malloc", "free in",
              "textures", "copies");
  std::printf("  %-22s %9s %9s %9s %9s %14s %8s\n", "", "MiB", "MiB", "in use", "heaps", "(count, MiB)", "MiB");
  for (const checkpoint& c : checkpoints) {
    std::printf("  %-22s %9.1f %9.1f %9.1f %9.1f %4ld %9.1f %8.2f\n", c.where.c_str(), mib(c.own), mib(c.resident),
                mib(c.mallocUsed), mib(c.mallocFree), c.textures, mib(c.textureKiB), mib(c.copyKiB));
  }
  if (checkpoints.empty()) std::printf("  (the game logged no memory figures)\n");
  const bool met = peakOwn.ownKiB <= kOwnGoalKiB;
  std::printf("  goal: own memory at most 64 MB (%.1f MiB) through the stage: %s (peak %.1f MiB)\n", mib(kOwnGoalKiB),
              met ? "met" : "NOT MET", mib(peakOwn.ownKiB));
  std::fflush(stdout);
}

// Where the off-screen figure goes, measured on Mesa 22.3 llvmpipe (two cores) with
// heaptrack, malloc figures around each GL program link, /proc/self/smaps, and runs with
// the renderer's start-up warm-up left out; the table above shows what the game counts.
void PrintOffScreenNotes() {
  std::printf(
      "where the off-screen own memory goes (Mesa 22.3 llvmpipe, stage 1; measured by hand with heaptrack,\n"
      "malloc figures around each GL link and a run without the 3D warm-up, not by this program):\n"
      "  - nearly all of it is the malloc heap; JIT'd pixel code is under 1 MiB (~130 variants)\n"
      "  - each GL program the 3D renderer links and warms up grows malloc by ~0.4-1.1 MiB; it had 40\n"
      "    variants (peak 74-77 MiB). Fog and sunlight now come per vertex, fog and the blend modes\n"
      "    that fog to black share one program, and unlit meshes take the sunlit program, which\n"
      "    leaves 18: start-up 33 MiB instead of 46 MiB\n"
      "  - texture pixels: llvmpipe keeps every texture in system memory, 4 bytes a texel (the table's\n"
      "    textures column, 16 MiB in stage 1: player sheet 4.4, glyph atlas 4, bosses 2, ...)\n"
      "  - the font keeps one byte a texel of its 1024 x 1024 glyph atlas (1 MiB; an RGBA copy took 4)\n"
      "  - ours beside the textures: one-bit coverage masks of transparent textures (copies column,\n"
      "    0.3 MiB; the alpha planes they replaced took 2.5 MiB)\n"
      "  - before frames in flight were bounded to two, llvmpipe queued dozens of frames of binned\n"
      "    commands while a map was played: ~20 MiB more (peak 95 MiB)\n"
      "  - malloc_trim at scene and map changes gives back 2-4 MiB of freed heap pages, and a fixed\n"
      "    128 KiB threshold for mapped blocks (TuneHeap) keeps the rasteriser threads' heaps from\n"
      "    holding ~4 MiB of freed buffers\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3300;
  // A copy of the demo game folder: the game writes its config.ini and save there.
  const fs::path work = fs::temp_directory_path() / ("vq-footprint-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  for (const char* item : {"data", "data.dat"}) {
    const fs::path from = fs::path(VQ_GAME_DIR) / item;
    if (fs::exists(from)) fs::copy(from, work / item, fs::copy_options::recursive);
  }
  const std::string exe = VQ_GAME_EXE;
  for (mode m : {mode::headless, mode::offscreen}) StartUp(exe, work.string(), m, rounds);
  for (mode m : {mode::headless, mode::offscreen}) Memory(exe, work.string(), m, frames);
  PrintOffScreenNotes();
  fs::remove_all(work);
  return 0;
}
