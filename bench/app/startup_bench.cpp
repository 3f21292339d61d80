// Start-up to the first frame off-screen (SDL_VIDEODRIVER=offscreen: Mesa's llvmpipe
// without a GPU): the game executable run with --frames 1, which starts, shows the
// logo's first frame and ends, against the bare SDL2 + OpenGL program of bare_gl.cpp
// doing the same (window, context, a shader program, a texture, one frame shown, end).
// Both run as separate processes from fork to exit, in interleaved rounds; the figures
// are the CPU time of all their threads (the machine is shared) and wall time, medians.
// What the game does only from the flip after its first picture on (the 2D and 3D
// renderers' warm-ups, loading FFmpeg's libraries for the opening movie) is not part of
// this figure: that work fills the frames that follow.
//
//   startup_bench [ROUNDS]   (default 9, or VQ_BENCH_ROUNDS)
//
// Prints figures; asserts nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

int main(int argc, char** argv) {
  const std::string game = VQ_GAME_DIR, bare = VQ_BARE_GL;
  const int rounds =
      argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : vq::bench::RoundsFromEnvironment("VQ_BENCH_ROUNDS", 9);
  if (!std::filesystem::exists(game + "/data.dat") && !std::filesystem::exists(game + "/data")) {
    std::printf("demo content not assembled in %s\n", game.c_str());
    return 0;
  }
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The game's exit may write its settings and progress: the demo folder's are put back.
  const vq::bench::CFileKeeper save(std::filesystem::path(game) / "data" / "savedata.dat");
  const vq::bench::CFileKeeper config(std::filesystem::path(game) / "config.ini");

  std::vector<double> bareCpu, bareWall, gameCpu, gameWall, ratios;
  int failures = 0;
  for (int r = 0; r < rounds; ++r) {
    const vq::bench::childRun b = vq::bench::RunChild({bare, "startup"});
    const vq::bench::childRun g = vq::bench::RunChild({game + "/quellvarinostrade", "--frames", "1"});
    if (b.status != 0 || g.status != 0) {
      ++failures;
      continue;
    }
    bareCpu.push_back(b.cpuMs);
    bareWall.push_back(b.wallMs);
    gameCpu.push_back(g.cpuMs);
    gameWall.push_back(g.wallMs);
    ratios.push_back(g.cpuMs / std::max(b.cpuMs, 1e-3));
  }
  if (ratios.empty()) {
    std::printf("start-up: no round ran (%d failed)\n", failures);
    return 0;
  }
  using vq::bench::Median;
  std::printf("start-up to the first frame and exit, off-screen, medians of %zu interleaved rounds%s:\n", ratios.size(),
              failures > 0 ? " (some rounds failed and were left out)" : "");
  std::printf("  bare SDL2 + OpenGL program: %.1f ms CPU (all threads), %.1f ms wall\n", Median(bareCpu),
              Median(bareWall));
  std::printf("  the game (--frames 1):      %.1f ms CPU (all threads), %.1f ms wall\n", Median(gameCpu),
              Median(gameWall));
  const double ratio = Median(ratios);
  std::printf("  CPU ratio game / bare %.2f (per round:", ratio);
  for (double x : ratios) std::printf(" %.2f", x);
  std::printf("); wall ratio %.2f; goal at most 1.5 (CPU): %s\n", Median(gameWall) / Median(bareWall),
              ratio <= 1.5 ? "met" : "NOT met");
  return 0;
}
