#pragma once
// Shared pieces of the front-end scene tests: the fixture, a stand-in for the scene that follows,
// scripted pad words, small pictures on disk and lookups in a recorded frame.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/input.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "core/scene_links.h"
#include "support/marker_scene.h"
#include "support/pad_words.h"
#include "support/test_support.h"

namespace vq::test {

constexpr int kMenuFadeFrames = 29;  // 255 / 9, rounded up

// Fixture of the scene tests: a temporary data root, the headless platform, default
// settings and fresh input; afterwards input replay stops and the data root is restored.
// Tests that need pictures write them before calling SetUp.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(dir_.path().string());
    StartHeadlessPlatform();
    session.Reset();
    ResetInput();
  }
  void TearDown() override {
    StopInputReplay();
    SetDataRoot(".");
  }

  TempDir dir_;
};

// Ends the test program when a scene under test has not returned within the time given:
// a scene whose input went wrong would otherwise wait for input that never comes.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(60))
      : thread_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "the scene under test did not end\n");
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Replays these pad words, one per frame; the pad reads 0 once they run out.
inline void ReplayWords(const std::filesystem::path& dir, const std::vector<std::uint32_t>& words) {
  const auto path = dir / "input.rec";
  {
    std::ofstream out(path);
    for (std::uint32_t word : words) out << std::hex << word << "\n";
  }
  ASSERT_TRUE(StartInputReplay(path.string()));
}

// `frames` idle frames followed by `then`.
inline std::vector<std::uint32_t> After(int frames, std::vector<std::uint32_t> then) {
  std::vector<std::uint32_t> words(frames, 0);
  words.insert(words.end(), then.begin(), then.end());
  return words;
}

// A flat grey picture of that size at a content path below root (slashes as folders).
inline void WritePicture(const std::filesystem::path& root, const std::filesystem::path& relative, int width,
                         int height) {
  const auto path = root / relative;
  std::filesystem::create_directories(path.parent_path());
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 180);
  ASSERT_NE(stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4), 0);
}

// Quads of a frame whose first corner is at (x, y).
inline std::vector<platform::Quad2D> QuadsAt(const std::vector<platform::Quad2D>& frame, float x, float y) {
  std::vector<platform::Quad2D> found;
  for (const platform::Quad2D& quad : frame) {
    if (quad.op != platform::DrawOp::Box && quad.x[0] == x && quad.y[0] == y) found.push_back(quad);
  }
  return found;
}

// Pictures drawn in a frame (everything but boxes).
inline std::size_t PictureCount(const std::vector<platform::Quad2D>& frame) {
  std::size_t count = 0;
  for (const platform::Quad2D& quad : frame) count += quad.op != platform::DrawOp::Box;
  return count;
}

}  // namespace vq::test
