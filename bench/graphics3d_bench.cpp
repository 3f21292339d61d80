// 3D figures: segment tests per second against a map model of about 20,000 triangles,
// and the real backend's frame time (off-screen, llvmpipe) drawing that model with 500
// billboards at 800 x 480. Prints figures; asserts nothing.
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

#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/gltf_writer.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/renderer3d.h"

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
        node->indices.insert(node->indices.end(), {a, a + 1, b + 1, a, b + 1, b});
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

void BenchFrames(int model, int sprite) {
  vq::SetCameraPositionAndTarget_UpVecY(vq::VGet(0, 150, -700), vq::VGet(0, 100, 0));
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
  };
  for (int n = 0; n < 10; ++n) frame(n);  // warm-up: uploads, shader compilation
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  vq::CaptureScreen(rgba, width, height);
  const std::uint64_t callsBefore = renderer ? renderer->DrawCallCount() : 0;
  constexpr int kFrames = 120;
  const std::clock_t cpuStart = std::clock();
  const auto start = Clock::now();
  for (int n = 0; n < kFrames; ++n) frame(n);
  vq::CaptureScreen(rgba, width, height);  // waits for the last frame to finish
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;
  // Process CPU time includes llvmpipe's rasteriser threads; on a loaded machine it is
  // the steadier figure of the two.
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / kFrames;
  const std::uint64_t calls = renderer ? renderer->DrawCallCount() - callsBefore : 0;
  // The unit, measured in the same run: a frame that fills the screen once with one
  // opaque textured quad.
  std::vector<std::uint8_t> fill(800 * 480 * 4, 200);
  const int background = vq::MakeGraphFromRgba(800, 480, fill.data());
  auto quadFrame = [&] {
    vq::ClearDrawScreen();
    vq::SetDrawBlendMode(vq::DX_BLENDMODE_NOBLEND, 255);
    vq::DrawGraphF(0, 0, background, false);
    vq::ScreenFlip();
  };
  for (int n = 0; n < 10; ++n) quadFrame();
  vq::CaptureScreen(rgba, width, height);
  const auto quadStart = Clock::now();
  for (int n = 0; n < kFrames; ++n) quadFrame();
  vq::CaptureScreen(rgba, width, height);
  const double quadMs = std::chrono::duration<double, std::milli>(Clock::now() - quadStart).count() / kFrames;
  vq::DeleteGraph(background);
  std::printf(
      "frame with the 20,000-triangle map, fog, a point light and 500 billboards at 800 x 480: %.2f ms "
      "wall (%.0f frames/s), %.2f ms CPU in all threads, %.1f 3D draw calls per frame; one full-screen opaque "
      "quad frame %.2f ms, ratio %.2f\n",
      ms, 1000.0 / ms, cpuMs, static_cast<double>(calls) / kFrames, quadMs, ms / quadMs);
}

}  // namespace

int main() {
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
    BenchFrames(model, vq::MakeGraphFromRgba(32, 64, pixels.data()));
  }
  vq::MV1InitModel();
  vq::PlatformEnd();
  std::filesystem::remove_all(root);
  return 0;
}
