// A scenario frame drawn by the real SDL + OpenGL backend off-screen: a picture and a
// Japanese message (code page 932 file), checked in the pixels read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "core/config.h"
#include "core/input.h"
#include "object/object_fixture.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "scenario/scenario.h"
#include "support/test_support.h"

namespace vq::test {
namespace {

class ScenarioScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformEnd();
    SetBackendKind(BackendKind::Sdl);
    ChangeWindowMode(true);
    SetWaitVSyncFlag(false);
    ASSERT_EQ(PlatformInit(), 0) << "the real backend must start off-screen";
    SetDataRoot(dir_.path().string());
    session.Reset();
    ResetInput();
  }
  void TearDown() override {
    SetDataRoot(".");
    PlatformEnd();
    SetBackendKind(BackendKind::Headless);
  }
  TempDir dir_;
};

TEST_F(ScenarioScreenshotTest, APictureAndJapaneseTextReachTheScreen) {
  // MakeBmp pixels are (192, 128, 64).
  WriteFile(dir_.path() / "data/language/Japanese/scn_pict/p.bmp", MakeBmp(100, 60));
  // "m,こんにちは@世界" in code page 932.
  WriteFile(dir_.path() / "data/scenario/300.sce",
            "img,0,p.bmp,40,30,0,0,0,x,0\ntext_offset,200,300\ntext_style,0,40\n"
            "m,\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd@\x90\xa2\x8a\x45\npause\n");
  CScenarioManager manager;
  manager.CallScenario(300, false);
  SetBackgroundColor(0, 0, 0);
  ClearDrawScreen();
  UpdateInput();
  ASSERT_EQ(manager.RunScenario(), 0);

  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(CaptureScreen(rgba, width, height));
  ASSERT_EQ(width, 800);
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
  };
  auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(a[c] - b[c]) > 2) return false;
    return true;
  };
  EXPECT_TRUE(near(at(41, 31), {192, 128, 64})) << "the picture's top-left corner at (40, 30)";
  EXPECT_TRUE(near(at(138, 88), {192, 128, 64}));
  EXPECT_TRUE(near(at(141, 91), {0, 0, 0})) << "and nothing past its size";

  // Bright text pixels in each of the two line bands; none between the message and the picture.
  auto brightIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200) ++n;
    return n;
  };
  const int firstLine = brightIn(200, 300, 400, 320);  // five characters of 16 pixels
  const int secondLine = brightIn(200, 340, 240, 360);
  EXPECT_GT(firstLine, 60) << "the first line is drawn in white";
  EXPECT_GT(secondLine, 20) << "the second line starts 40 pixels lower";
  EXPECT_EQ(brightIn(200, 320, 400, 340), 0) << "nothing between the lines at a 40-pixel spacing";
  EXPECT_EQ(brightIn(290, 340, 400, 360), 0) << "the second line is two characters long";
  manager.DropScenario();
}

}  // namespace
}  // namespace vq::test
