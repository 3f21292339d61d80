// Small helpers the benchmark programs share.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/input.h"
#include "core/sintable.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "stage/camera.h"

namespace vq::bench {

// CPU time of this process, in seconds. The benchmarks measure rates in CPU time because the
// build machines are shared: wall time says more about the neighbours than about the code.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Keeps a file's bytes (or its absence) and puts them back when it goes: benchmarks that play
// through the demo folder leave its save file as they found it.
class CFileKeeper {
 public:
  explicit CFileKeeper(std::filesystem::path path) : path_(std::move(path)), existed_(std::filesystem::exists(path_)) {
    if (existed_) {
      std::ifstream in(path_, std::ios::binary);
      bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  ~CFileKeeper() {
    if (existed_) {
      std::ofstream(path_, std::ios::binary) << bytes_;
    } else {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  CFileKeeper(const CFileKeeper&) = delete;
  CFileKeeper& operator=(const CFileKeeper&) = delete;

 private:
  std::filesystem::path path_;
  bool existed_;
  std::string bytes_;
};

// Runs the game with these arguments in this (forked child) process and ends the process
// with 0 when the game ended normally, 3 otherwise. Never returns.
[[noreturn]] inline void RunGameAndExit(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::_Exit(vq::RunGame(static_cast<int>(argv.size()), argv.data()) == 0 ? 0 : 3);
}

// Whether the demo content is assembled in `game` (says so when not); when it is, the real
// backend is chosen for PlatformInit: off-screen unless a video driver is set, a window of
// 800 x 480 without waiting for the display, errors only on the log.
inline bool ChooseRealBackendForDemo(const std::string& game) {
  if (!std::filesystem::exists(game + "/data/map/mp01001.srm")) {
    std::printf("demo content not assembled in %s\n", game.c_str());
    return false;
  }
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  vq::SetLogLevel(vq::LogLevel::Error);
  vq::SetBackendKind(vq::BackendKind::Sdl);
  vq::ChangeWindowMode(true);
  vq::SetWaitVSyncFlag(false);
  return true;
}

// What start-up loads before a stage, from the demo game folder `game`, with the random
// generator at a fixed seed so runs compare.
inline void LoadDemoServices(const std::string& game) {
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
}

// Median of the values (0 for none).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// What a finished child process cost: CPU time of all its threads (user and system) and
// wall time, in milliseconds, its exit status (-1 when it did not end normally) and its
// standard output.
struct childRun {
  double cpuMs = 0.0;
  double wallMs = 0.0;
  int status = -1;
  std::string output;
};

// Runs the program with these arguments (argv[0] included) and waits for it; its standard
// error goes to errPath when given, else to /dev/null.
inline childRun RunChild(const std::vector<std::string>& args, const std::string& errPath = {}) {
  childRun run;
  int pipeEnds[2];
  if (args.empty() || pipe(pipeEnds) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (FILE* err = std::fopen(errPath.empty() ? "/dev/null" : errPath.c_str(), "w")) dup2(fileno(err), 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::_Exit(127);
  }
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) {
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = (static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_stime.tv_sec)) * 1000.0 +
                (static_cast<double>(usage.ru_utime.tv_usec) + static_cast<double>(usage.ru_stime.tv_usec)) * 1e-3;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

// CPU time per frame, in milliseconds, of the bare SDL2 + OpenGL program drawing `frames`
// full-screen linear-filtered quads straight to its window (see bare_gl.cpp); 0 when it
// could not run. The benchmarks' unit for a frame of pixels.
inline double BareQuadCpuMs(const std::string& bareProgram, int frames) {
  const childRun run = RunChild({bareProgram, "quad", std::to_string(frames)});
  return run.status == 0 ? std::atof(run.output.c_str()) : 0.0;
}

// Rounds from the environment variable `name` (at least 1), else `fallback`.
inline int RoundsFromEnvironment(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

}  // namespace vq::bench
