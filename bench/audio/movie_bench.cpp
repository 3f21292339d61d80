// Movie playback cost per picture: a 5 s 800 x 480 WMV2 movie (made with the ffmpeg tool)
// decoded, converted to RGBA and copied into its image's texture, as the opening plays it,
// with the real OpenGL backend (SDL_VIDEODRIVER=offscreen when there is no display). Beside
// it, in the same run, the same without the texture copy, so the copy's share shows; and
// both against the 16.7 ms frame budget and the movie's own picture period. Medians of
// several rounds. Prints figures; asserts nothing.
//
//   movie_bench [ROUNDS]   (default 5)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/movie/movie_player.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

using vq::bench::CpuSeconds;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kMoviePeriodMs = 1000.0 / 30.0;  // the test movie's pictures per second

struct pass {
  double cpuMs = 0.0, wallMs = 0.0;  // per picture
  int frames = 0;
};

pass Decode(const std::string& name, bool upload) {
  int width = 0, height = 0;
  const double c0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const int frames = vq::movie::DecodeAllFrames(name, width, height, upload);
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = (CpuSeconds() - c0) * 1000.0;
  if (frames <= 0) return {};
  return {cpu / frames, wall / frames, frames};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = fs::temp_directory_path() / ("vq-movie-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string make =
      "ffmpeg -v error -y -f lavfi -i \"testsrc2=size=800x480:rate=30:duration=5\" -f lavfi -i "
      "\"sine=frequency=440:sample_rate=44100:duration=5\" -c:v wmv2 -b:v 2500k -c:a wmav2 "
      "-b:a 128k \"" +
      (dir / "movie.wmv").string() + "\"";
  if (std::system(make.c_str()) != 0) {
    std::printf("movie: skipped (ffmpeg cannot make the test file)\n");
    fs::remove_all(dir);
    return 0;
  }
  vq::SetLogLevel(vq::LogLevel::Error);
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  vq::SetBackendKind(vq::BackendKind::Sdl);
  vq::ChangeWindowMode(true);
  vq::SetWaitVSyncFlag(false);
  const char* backend = "OpenGL";
  if (vq::PlatformInit() != 0) {
    vq::PlatformEnd();
    vq::SetBackendKind(vq::BackendKind::Headless);
    if (vq::PlatformInit() != 0) return 1;
    backend = "headless (no OpenGL here: the copy is the headless backend's)";
  }
  vq::SetDataRoot(dir.string());

  std::vector<double> decodeCpu, uploadCpu, decodeWall, uploadWall;
  int frames = 0;
  for (int r = 0; r < rounds; ++r) {
    const pass d = Decode("movie.wmv", false);
    const pass u = Decode("movie.wmv", true);
    decodeCpu.push_back(d.cpuMs);
    uploadCpu.push_back(u.cpuMs);
    decodeWall.push_back(d.wallMs);
    uploadWall.push_back(u.wallMs);
    frames = u.frames;
  }
  const double playing = Median(uploadCpu), decoding = Median(decodeCpu);
  std::printf("movie, %d pictures of 800 x 480 WMV2, %s backend, median of %d rounds:\n", frames, backend, rounds);
  std::printf(
      "  decode + RGBA + texture copy: %.2f ms CPU per picture (%.2f ms wall) = %.0f pictures/s; %.0f%% of the %.1f "
      "ms frame budget, %.0f%% of the movie's %.1f ms picture period\n",
      playing, Median(uploadWall), 1000.0 / playing, 100.0 * playing / kFrameBudgetMs, kFrameBudgetMs,
      100.0 * playing / kMoviePeriodMs, kMoviePeriodMs);
  std::printf(
      "  decode + RGBA alone (baseline): %.2f ms CPU per picture (%.2f ms wall); the texture copy adds %.2f ms "
      "(x%.2f)\n",
      decoding, Median(decodeWall), playing - decoding, playing / decoding);
  vq::PlatformEnd();
  fs::remove_all(dir);
  return 0;
}
