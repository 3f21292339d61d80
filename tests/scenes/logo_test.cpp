// The logo scene on the headless backend: frame counts of fade in, hold and fade
// out, what the frames draw, and decide skipping the hold.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <vector>

#include "core/frame.h"
#include "core/input.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/graphics.h"
#include "scenes/logo.h"
#include "support/pad_words.h"
#include "support/test_support.h"

namespace vq {
namespace {

class LogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> pixels(800 * 480 * 4, 200);
    const auto logoPath = dir_.path() / "data" / "system" / "teamlogo.png";
    std::filesystem::create_directories(logoPath.parent_path());
    ASSERT_TRUE(stbi_write_png(logoPath.c_str(), 800, 480, 4, pixels.data(), 800 * 4));
    SetDataRoot(dir_.path().string());
    test::StartHeadlessPlatform();
    ResetInput();
    ResetFrameTiming();
  }
  void TearDown() override { SetDataRoot("."); }
  test::TempDir dir_;
};

TEST_F(LogoTest, FadesInHoldsAndFadesOut) {
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  CLogo logo;
  EXPECT_EQ(screenFade, 255);
  EXPECT_EQ(logo.Run(), nullptr);
  EXPECT_EQ(platform::HeadlessFlipCount() - flipsBefore, 51u + 60u + 51u);
  EXPECT_EQ(screenFade, 255);

  // The last frame: the logo drawn opaque, then the fade box fully black.
  const std::vector<platform::Quad2D>& frame = platform::HeadlessLastFrame();
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(frame[0].op, platform::DrawOp::Graph);
  EXPECT_TRUE(IsValidGraph(frame[0].image)) << "the logo image must have loaded";
  EXPECT_FALSE(frame[0].transparent);
  EXPECT_EQ(frame[0].x[0], 0.0f);
  EXPECT_EQ(frame[0].x[1], 800.0f);
  EXPECT_EQ(frame[1].op, platform::DrawOp::Box);
  EXPECT_EQ(frame[1].blendMode, DX_BLENDMODE_ALPHA);
  EXPECT_EQ(frame[1].blendValue, 255);
}

TEST_F(LogoTest, HeldDecideSkipsTheHold) {
  platform::HeadlessDevices().padBits = test::kDecide;  // decide held from the start
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  CLogo logo;
  logo.Run();
  EXPECT_EQ(platform::HeadlessFlipCount() - flipsBefore, 51u + 51u);
}

TEST_F(LogoTest, MissingLogoDrawsNothingButStillRuns) {
  SetDataRoot((dir_.path() / "empty").string());
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  CLogo logo;
  logo.Run();
  EXPECT_EQ(platform::HeadlessFlipCount() - flipsBefore, 162u);
  ASSERT_EQ(platform::HeadlessLastFrame().size(), 1u) << "only the fade box";
}

}  // namespace
}  // namespace vq
