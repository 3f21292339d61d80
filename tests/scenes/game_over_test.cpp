// Game over and ending on the headless backend: their lengths, that no button shortens
// them, and that both lead to the title.
#include <gtest/gtest.h>

#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "define/sound_lists.h"
#include "platform/file.h"
#include "scene_test_support.h"
#include "scenes/game_over.h"
#include "support/test_support.h"

namespace vq {
namespace {

class EndScreensTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    test::RegisterMarkers({SceneId::Title});
  }

  // Every button pressed and released in turn, for `frames` frames.
  void MashButtons(int frames) {
    const std::uint32_t buttons[] = {test::kDecide,  test::kCancel, test::kButton2,
                                     test::kButton3, test::kPause,  test::kLeft};
    std::vector<std::uint32_t> words;
    for (int i = 0; i < frames; ++i) words.push_back(i % 2 ? 0 : buttons[(i / 2) % 6]);
    test::ReplayWords(dir_.path(), words);
  }

  // Runs the scene; gives the frames it showed.
  std::uint64_t RunToTitle(CScene& scene) {
    const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
    test::Watchdog watchdog;
    auto next = scene.Run();
    const test::CMarkerScene* marker = test::Marker(next);
    EXPECT_TRUE(marker && marker->id == SceneId::Title);
    return platform::HeadlessFlipCount() - flipsBefore;
  }
};

TEST_F(EndScreensTest, GameOverFadesInHoldsAndFadesOut) {
  // 85 frames in, 180 held (the last fade-in frame is the first of them), 85 out.
  constexpr std::uint64_t kFrames = 85 + 179 + 85;
  {
    CGameOver gameOver;
    EXPECT_EQ(screenFade, 255);
    EXPECT_EQ(RunToTitle(gameOver), kFrames);
  }
  MashButtons(400);
  CGameOver mashed;
  EXPECT_EQ(RunToTitle(mashed), kFrames) << "no button shortens the game over";
  EXPECT_EQ(screenFade, 255);
}

TEST_F(EndScreensTest, GameOverMusicPlaysAtFullLevel) {
  SetBGMLevel(40);  // as a stage's music fade-out may leave it
  CGameOver gameOver;
  RunToTitle(gameOver);
  EXPECT_EQ(GetBGMLevel(), 255);
}

TEST_F(EndScreensTest, GameOverDrawsThePictureUnderTheFade) {
  test::WritePicture(dir_.path(), "data/system/gameover.png", 800, 480);
  CGameOver gameOver;
  RunToTitle(gameOver);
  const auto& frame = platform::HeadlessLastFrame();
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_FALSE(frame[0].transparent) << "the picture is drawn opaque";
  EXPECT_EQ(frame[1].op, platform::DrawOp::Box);
  EXPECT_EQ(frame[1].blendValue, 255);
}

TEST_F(EndScreensTest, EndingWithoutItsScriptReturnsAtOnce) {
  CEnding ending;
  EXPECT_EQ(screenFade, 255);
  EXPECT_EQ(RunToTitle(ending), 0u) << "no frame is shown";
}

TEST_F(EndScreensTest, EndingPlaysItsScriptAndIgnoresButtons) {
  test::WriteFile(dir_.path() / "data" / "scenario" / "99.sce", "wait,60\nm,The end\nwait,30\nend\n");
  // Frame 1 starts the first wait and its 60 frames follow; the next frame shows the text
  // and starts the second wait, whose 30 frames follow; the frame that reaches the end is
  // not shown.
  constexpr std::uint64_t kFrames = 1 + 60 + 1 + 30;
  {
    CEnding ending;
    EXPECT_EQ(RunToTitle(ending), kFrames);
  }
  MashButtons(200);
  CEnding mashed;
  EXPECT_EQ(RunToTitle(mashed), kFrames) << "no button shortens the ending";
}

}  // namespace
}  // namespace vq
