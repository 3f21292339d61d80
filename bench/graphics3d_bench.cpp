// 3D figures: segment tests per second against a map model of about 20,000 triangles,
// and the real backend's CPU time per frame (off-screen, llvmpipe; all threads) drawing
// that model, seen from above, with 500 billboards at 800 x 480, against the bare SDL2 +
// OpenGL program's full-screen quad (bare_gl.cpp) in interleaved rounds (VQ_BENCH_ROUNDS,
// 5). With an argument, a frame is written there as a PNG. Prints figures; asserts nothing.
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <stb/stb_image_write.h>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/gltf_writer.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/renderer3d.h"
#include "platform/sdl/sdl_backend.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rolling ground of 100 x 100 quads (20,000 triangles) over x -2000..2000, z -200..600,
// plus a few walls, as one "CA" frame and one drawn frame.
void WriteMap(const std::filesystem::path& dir) {
  vq::test::GltfNode ground = vq::test::MakeNode("ground"), ca = vq::test::MakeNode("CA");
  constexpr int kCells = 100;
  auto height = [](float x, float z) { return 20.0f * std::sin(x * 0.01f) + 10.0f * std::cos(z * 0.02f); };
  for (vq::test::GltfNode* node : {&ground, &ca}) {
    for (int i = 0; i <= kCells; ++i) {
      for (int k = 0; k <= kCells; ++k) {
        const float x = -2000.0f + 4000.0f * i / kCells, z = -200.0f + 800.0f * k / kCells;
        node->positions.emplace_back(x, height(x, z), z);
        node->uvs.emplace_back(i * 0.25f, k * 0.25f);
      }
    }
    for (int i = 0; i < kCells; ++i) {
      for (int k = 0; k < kCells; ++k) {
        const std::uint32_t a = i * (kCells + 1) + k, b = a + kCells + 1;
        // The drawn ground faces up, towards the camera above it; the collision frame keeps
        // the winding it was measured with.
        if (node == &ground) {
          node->indices.insert(node->indices.end(), {a, b + 1, a + 1, a, b, b + 1});
        } else {
          node->indices.insert(node->indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
      }
    }
    node->material = 0;
  }
  std::vector<std::uint8_t> checker(16 * 16 * 4);
  for (int i = 0; i < 16 * 16; ++i) {
    const std::uint8_t v = ((i % 16) / 8 + (i / 16) / 8) % 2 ? 230 : 110;
    checker[i * 4] = v;
    checker[i * 4 + 1] = v;
    checker[i * 4 + 2] = static_cast<std::uint8_t>(v / 2);
    checker[i * 4 + 3] = 255;
  }
  std::filesystem::create_directories(dir);
  stbi_write_png((dir / "ground.png").string().c_str(), 16, 16, 4, checker.data(), 16 * 4);
  vq::test::WriteGltf(dir, "map", {ground, ca}, {vq::test::MakeMaterial({0.9f, 1.0f, 0.8f, 1.0f}, "ground.png")});
}

void BenchCollision(int model, int frame) {
  int dx = 0, dy = 0, dz = 0;
  if (vq::MV1GetCollInfoDivisions(model, frame, &dx, &dy, &dz) != 0) dx = dy = dz = 0;
  const std::string grid =
      std::to_string(dx) + " x " + std::to_string(dy) + " x " + std::to_string(dz) + " grid built (32 x 32 x 1 asked)";
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> xs(-1990.0f, 1990.0f), zs(-190.0f, 590.0f), ys(-40.0f, 40.0f);
  struct Segment {
    vq::VECTOR a, b;
  };
  std::vector<Segment> floor, side;
  for (int i = 0; i < 4096; ++i) {
    const float x = xs(random), z = zs(random), y = ys(random);
    floor.push_back({vq::VGet(x, y + 10.0f, z), vq::VGet(x, y - 6.0f, z)});        // a floor probe, dy = -3
    side.push_back({vq::VGet(x, y + 7.0f, z), vq::VGet(x + 7.2f, y + 35.0f, z)});  // a slanted wall probe
  }
  for (const auto& [name, segments] : {std::pair{"floor probes", &floor}, std::pair{"side probes", &side}}) {
    int hits = 0;
    long long count = 0;
    const auto start = Clock::now();
    double seconds = 0.0;
    do {
      for (const Segment& s : *segments) hits += vq::MV1CollCheck_Line(model, -1, s.a, s.b).HitFlag;
      count += static_cast<long long>(segments->size());
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 1.0);
    std::printf("segment tests (%s, 20,000-triangle map, %s): %.2f million/s, %.0f%% hit\n", name, grid.c_str(),
                count / seconds / 1e6, 100.0 * hits / count);
  }
}

void BenchFrames(int model, int sprite, const char* picturePath, const std::string& bareProgram) {
  // Above the ground, looking down at it: the ground fills the lower two thirds of the picture.
  vq::SetCameraPositionAndTarget_UpVecY(vq::VGet(0, 260, -520), vq::VGet(0, 0, 200));
  vq::SetCameraNearFar(10.0f, 5000.0f);
  vq::SetupCamera_Perspective(1.0471976f);
  vq::SetFogEnable(true);
  vq::SetFogColor(30, 30, 60);
  vq::SetFogStartEnd(600.0f, 1500.0f);
  const int light = vq::CreatePointLightHandle(vq::VGet(0, 80, 100), 400.0f, 1.0f, 0.001f, 0.0f);
  vq::SetLightDifColorHandle(light, vq::GetColorF(1.0f, 0.5f, 0.2f, 0.0f));
  vq::CRenderer3D* renderer = vq::platform::Backend().Renderer3D();
  auto frame = [&](int n) {
    vq::ClearDrawScreen();
    vq::MV1DrawFrame(model, vq::MV1SearchFrame(model, "ground"));  // the "CA" frame is not drawn
    for (int i = 0; i < 500; ++i) {
      const float x = -900.0f + (i % 50) * 36.0f, z = -100.0f + (i / 50) * 60.0f;
      vq::DrawBillboard3D(vq::VGet(x, 30.0f + 10.0f * std::sin((n + i) * 0.1f), z), 0.5f, 0.0f, 32.0f, 0.0f, sprite,
                          true, (i & 1) != 0);
    }
    vq::DrawBox(0, 0, 200, 20, vq::GetColor(255, 255, 255), true);
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
  };
  for (int n = 0; n < 10; ++n) frame(n);  // warm-up: uploads, shader compilation
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  vq::CaptureScreen(rgba, width, height);
  if (picturePath != nullptr && stbi_write_png(picturePath, width, height, 4, rgba.data(), width * 4) != 0)
    std::printf("picture written to %s\n", picturePath);
  // The game's own full-screen quad, for comparison with the bare program's.
  std::vector<std::uint8_t> fill(800 * 480 * 4, 200);
  const int background = vq::MakeGraphFromRgba(800, 480, fill.data());
  auto quadFrame = [&](int) {
    vq::ClearDrawScreen();
    vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
    vq::DrawGraphF(0, 0, background, false);
    vq::ScreenFlip();
    vq::platform::SdlFinishGpuWork();
  };
  for (int n = 0; n < 10; ++n) quadFrame(n);
  // CPU time of all threads (llvmpipe's rasteriser threads included) per frame, in
  // interleaved rounds with the unit: the bare program's full-screen quad.
  constexpr int kFrames = 40;
  const int rounds = vq::bench::RoundsFromEnvironment("VQ_BENCH_ROUNDS", 5);
  auto cpuPerFrame = [&](auto&& draw) {
    const double start = vq::bench::CpuSeconds();
    for (int n = 0; n < kFrames; ++n) draw(n);
    return (vq::bench::CpuSeconds() - start) * 1000.0 / kFrames;
  };
  std::vector<double> bare, frames, quads, ratios;
  const std::uint64_t callsBefore = renderer ? renderer->DrawCallCount() : 0;
  for (int r = 0; r < rounds; ++r) {
    bare.push_back(vq::bench::BareQuadCpuMs(bareProgram, kFrames));
    frames.push_back(cpuPerFrame(frame));
    quads.push_back(cpuPerFrame(quadFrame));
    ratios.push_back(frames.back() / std::max(bare.back(), 1e-3));
  }
  const std::uint64_t calls = renderer ? renderer->DrawCallCount() - callsBefore : 0;
  vq::DeleteGraph(background);
  using vq::bench::Median;
  std::printf(
      "frame with the 20,000-triangle ground in view, fog, a point light and 500 billboards at 800 x 480, each "
      "frame waited for: %.2f ms CPU (all threads), %.1f 3D draw calls per frame;\n  the unit, the bare SDL2 + "
      "OpenGL program's full-screen linear-filtered quad: %.2f ms; ratio %.2f; the game's own full-screen quad "
      "%.2f ms (%.2f units); medians of %d interleaved rounds\n",
      Median(frames), static_cast<double>(calls) / (kFrames * rounds), Median(bare), Median(ratios), Median(quads),
      Median(quads) / std::max(Median(bare), 1e-3), rounds);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "vq-graphics3d-bench";
  std::filesystem::remove_all(root);
  WriteMap(root / "data" / "model");
  vq::SetDataRoot(root.string());
  vq::SetBackendKind(vq::BackendKind::Sdl);
  vq::SetWaitVSyncFlag(false);
  const bool real = vq::PlatformInit() == 0;
  if (!real) std::printf("the SDL backend did not start; collision only\n");
  const int model = vq::MV1LoadModel("data\\model\\map.gltf");
  if (model < 0) {
    std::printf("the benchmark map could not be loaded\n");
    return 1;
  }
  const int collisionFrame = vq::MV1SearchFrame(model, "CA");
  vq::MV1SetupCollInfo(model, collisionFrame, 32, 32, 1);
  BenchCollision(model, collisionFrame);
  if (real) {
    std::vector<std::uint8_t> pixels(32 * 64 * 4);
    for (int i = 0; i < 32 * 64; ++i) {
      pixels[i * 4] = 255;
      pixels[i * 4 + 1] = static_cast<std::uint8_t>(i % 256);
      pixels[i * 4 + 2] = 64;
      pixels[i * 4 + 3] = (i % 32) < 4 ? 0 : 255;
    }
    BenchFrames(model, vq::MakeGraphFromRgba(32, 64, pixels.data()), argc > 1 ? argv[1] : nullptr, VQ_BARE_GL);
  }
  vq::MV1InitModel();
  vq::PlatformEnd();
  std::filesystem::remove_all(root);
  return 0;
}
