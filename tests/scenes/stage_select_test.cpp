// The stage select on the headless backend: the range the save data allows, where the
// cursor starts, the arrows, and where decide and cancel lead.
#include <gtest/gtest.h>

#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "core/save.h"
#include "platform/file.h"
#include "scenes/stage_select.h"
#include "support/test_support.h"
#include "scene_test_support.h"

namespace vq {
namespace {

using test::kCancel;
using test::kDecide;
using test::kLeft;
using test::kRight;

// Each test writes the stage sheet, starts the headless platform and registers marker scenes for
// Title and Game, so the scene a run returns can be inspected instead of run.
class StageSelectTest : public test::SceneTest {
 protected:
  void SetUp() override {
    // The picture's 256-pixel height matters: the label check below divides its atlas row by 256
    // to get the expected v coordinate.
    test::WritePicture(dir_.path(), "data/system/select02.png", 256, 256);
    SceneTest::SetUp();
    test::RegisterMarkers({SceneId::Title, SceneId::Game});
  }

  // Runs the screen with these pad words after its fade-in; gives the scene it leads to.
  std::unique_ptr<CScene> Run(std::vector<std::uint32_t> afterFade) {
    // The 29 idle words cover the fade-in, so the first word of afterFade arrives on the first
    // frame that takes input.
    test::ReplayWords(dir_.path(), test::After(test::kMenuFadeFrames, afterFade));
    CStageSelect select;
    return select.Run();
  }
};

// With no recorded stage set by the test, the screen returns the game for stage 0 without flipping
// a single frame.
TEST_F(StageSelectTest, NoRecordedStageStartsStageZeroAtOnce) {
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  CStageSelect select;
  auto next = select.Run();
  const test::CMarkerScene* marker = test::Marker(next);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Game);
  EXPECT_EQ(marker->argument, 0);
  EXPECT_EQ(platform::HeadlessFlipCount(), flipsBefore) << "no frame is shown";
}

TEST_F(StageSelectTest, CursorStaysWithinTheRecordedStages) {
  struct Case {
    const char* what;
    int reached;
    std::vector<std::uint32_t> input;
    int stage;
  };
  // Each case sets the recorded stage, so the cursor starts there and stays within 1 to that
  // stage. The zero words between presses release the button; without them a held direction counts
  // once, as the fourth case shows.
  const std::vector<Case> cases = {
      {"the cursor starts on the last recorded stage", 3, {kDecide}, 3},
      {"right stops at the last recorded stage", 3, {kRight, 0, kRight, 0, kDecide}, 3},
      {"left moves one stage per press", 3, {kLeft, 0, kDecide}, 2},
      {"a held left moves once", 3, {kLeft, kLeft, kLeft, 0, kDecide}, 2},
      {"left stops at stage 1", 3, {kLeft, 0, kLeft, 0, kLeft, 0, kLeft, 0, kDecide}, 1},
      {"back to the right after the first stage", 3, {kLeft, 0, kLeft, 0, kRight, 0, kDecide}, 2},
      {"one recorded stage: left and right do nothing", 1, {kLeft, 0, kRight, 0, kDecide}, 1},
      {"all eight stages", 8, {kLeft, 0, kDecide}, 7},
      {"decide wins over cancel in the same frame", 2, {kDecide | kCancel}, 2},
  };
  for (const Case& c : cases) {
    // Each case starts a fresh screen and a new replay, so only stageReached carries the case's
    // state.
    stageReached = c.reached;
    auto next = Run(c.input);
    const test::CMarkerScene* marker = test::Marker(next);
    ASSERT_NE(marker, nullptr) << c.what;
    EXPECT_EQ(marker->id, SceneId::Game) << c.what;
    EXPECT_EQ(marker->argument, c.stage) << c.what;
  }
}

TEST_F(StageSelectTest, CancelReturnsToTheTitle) {
  stageReached = 4;
  auto next = Run({kLeft, 0, kCancel});
  const test::CMarkerScene* marker = test::Marker(next);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Title);
}

// After(26, ...) places left on frame 27 and decide on frame 28, both inside the 29-frame fade-in;
// the decide on frame 32 is the first one taken. The cursor stays on stage 3, so the left was
// dropped too.
TEST_F(StageSelectTest, InputDuringTheFadeInIsIgnored) {
  stageReached = 3;
  // Left and decide pressed on the fade-in's frames 27 and 28; then only a late decide.
  test::ReplayWords(dir_.path(), test::After(26, {kLeft, kDecide, 0, 0, 0, kDecide}));
  CStageSelect select;
  auto next = select.Run();
  const test::CMarkerScene* marker = test::Marker(next);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->argument, 3);
}

// Arrows show which way the cursor can still move; the label is the cursor's stage.
TEST_F(StageSelectTest, ArrowsAndLabelFollowTheCursor) {
  struct Case {
    const char* what;
    int reached;
    std::vector<std::uint32_t> input;
    bool left, right;
    int label;  // stage shown
  };
  const std::vector<Case> cases = {
      {"on the last stage only the left arrow", 3, {kDecide}, true, false, 3},
      {"in the middle both arrows", 3, {kLeft, 0, kDecide}, true, true, 2},
      {"on stage 1 only the right arrow", 3, {kLeft, 0, kLeft, 0, kDecide}, false, true, 1},
      {"one recorded stage: no arrow", 1, {kDecide}, false, false, 1},
  };
  for (const Case& c : cases) {
    stageReached = c.reached;
    Run(c.input);
    const auto& frame = platform::HeadlessLastFrame();
    // Left arrow at (290, 382), right arrow at (448, 382), caption at (325, 340); QuadsAt skips
    // boxes, so only pictures are counted.
    EXPECT_EQ(test::QuadsAt(frame, 290, 382).size(), c.left ? 1u : 0u) << c.what;
    EXPECT_EQ(test::QuadsAt(frame, 448, 382).size(), c.right ? 1u : 0u) << c.what;
    EXPECT_EQ(test::QuadsAt(frame, 325, 340).size(), 1u) << c.what << ": the caption";
    const auto label = test::QuadsAt(frame, 320, 382);
    ASSERT_EQ(label.size(), 1u) << c.what;
    // Label k sits at atlas row 32k of the 256-pixel sheet.
    EXPECT_FLOAT_EQ(label[0].v[0], 32.0f * (c.label - 1) / 256.0f) << c.what;
    EXPECT_FLOAT_EQ(label[0].u[0], 0.0f) << c.what;
  }
}

TEST_F(StageSelectTest, WithoutAPlaySceneTheTitleFollows) {
  // Registering a null factory for Game makes a decide on the stage fall back to the title.
  RegisterScene(SceneId::Game, nullptr);
  stageReached = 2;
  auto next = Run({kDecide});
  const test::CMarkerScene* marker = test::Marker(next);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Title);
}

}  // namespace
}  // namespace vq
