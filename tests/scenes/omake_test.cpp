// The extras on the headless backend: the confirmation, the episode list and the episode
// played as a script; every way out leads to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "platform/file.h"
#include "scene_test_support.h"
#include "scenes/omake.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::kCancel;
using test::kDecide;
using test::kLeft;
using test::kRight;
constexpr std::uint32_t D = kDecide, C = kCancel, L = kLeft, R = kRight;
constexpr int kFade = test::kMenuFadeFrames;
// Frames of a menu step that is decided on its first frame of input: the fade-in, then
// the fade-out starting on the deciding frame.
constexpr int kQuickMenuFrames = kFade + kFade;
// Episode k's script waits 10 (k + 1) frames, so the frame count tells which one ran.
constexpr int kEpisodeWait = 10;

class OmakeTest : public test::SceneTest {
 protected:
  void SetUp() override {
    for (int k = 0; k < COmake::kEpisodes; ++k) {
      test::WriteFile(dir_.path() / "data" / "scenario" / (std::to_string(10001 + k) + ".sce"),
                      "wait," + std::to_string(kEpisodeWait * (k + 1)) + "\nend\n");
    }
    SceneTest::SetUp();
    test::RegisterMarkers({SceneId::Title});
  }

  // Runs the extras: `confirm` from the confirmation's first frame of input (its last word
  // decides), then `list` from the list's first frame of input.
  // Gives the frames shown.
  std::uint64_t Run(std::vector<std::uint32_t> confirm, std::vector<std::uint32_t> list = {}) {
    std::vector<std::uint32_t> words = test::After(kFade, confirm);
    if (!list.empty()) {
      // The confirmation's last word decides; its fade-out and the list's fade-in follow.
      words.resize(words.size() - 1 + kQuickMenuFrames, 0);
      words.insert(words.end(), list.begin(), list.end());
    }
    test::ReplayWords(dir_.path(), words);
    const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
    test::Watchdog watchdog;
    COmake omake;
    auto next = omake.Run();
    const test::CMarkerScene* marker = test::Marker(next);
    EXPECT_TRUE(marker && marker->id == SceneId::Title) << "the extras always lead to the title";
    return platform::HeadlessFlipCount() - flipsBefore;
  }
};

// An episode's script frames: the wait, plus the frame that starts it; the frame on which
// it ends is not shown.
std::uint64_t EpisodeFrames(int episode) { return kEpisodeWait * (episode + 1) + 1; }

TEST_F(OmakeTest, CancelOnTheConfirmationReturnsWithoutTheList) {
  EXPECT_EQ(Run({C}), static_cast<std::uint64_t>(kQuickMenuFrames));
}

TEST_F(OmakeTest, AnsweringNoReturnsToTheTitle) {
  // Right to "no" (2 frames later than the quickest), then decide.
  EXPECT_EQ(Run({R, 0, D}), static_cast<std::uint64_t>(kQuickMenuFrames + 2));
  // Right stops at "no"; left comes back to "yes", which opens the list (then cancelled).
  EXPECT_EQ(Run({R, 0, R, 0, L, 0, D}, {C}), static_cast<std::uint64_t>(kQuickMenuFrames + 6 + kQuickMenuFrames));
}

TEST_F(OmakeTest, CancelOnTheListReturnsToTheTitleNotTheConfirmation) {
  EXPECT_EQ(Run({D}, {C}), static_cast<std::uint64_t>(2 * kQuickMenuFrames));
}

TEST_F(OmakeTest, TheChosenEpisodePlaysToItsEnd) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> list;
    int episode;
  };
  const std::vector<Case> cases = {
      {"the first episode", {D}, 0},
      {"one to the right", {R, 0, D}, 1},
      {"right stops at the fourth", {R, 0, R, 0, R, 0, R, 0, R, 0, D}, 3},
      {"left stops at the first", {L, 0, L, 0, D}, 0},
      {"there and back", {R, 0, R, 0, L, 0, D}, 1},
  };
  for (const Case& c : cases) {
    const std::uint64_t listFrames = kQuickMenuFrames + (c.list.size() - 1);
    EXPECT_EQ(Run({D}, c.list), kQuickMenuFrames + listFrames + EpisodeFrames(c.episode)) << c.what;
  }
}

TEST_F(OmakeTest, MissingEpisodeScriptReturnsAtOnce) {
  std::filesystem::remove(dir_.path() / "data" / "scenario" / "10002.sce");
  EXPECT_EQ(Run({D}, {R, 0, D}), static_cast<std::uint64_t>(kQuickMenuFrames + kQuickMenuFrames + 2));
}

TEST_F(OmakeTest, TheTitleAfterAnEpisodeStartsBlack) {
  Run({D}, {D});
  EXPECT_EQ(screenFade, 255);
}

class OmakeDrawTest : public OmakeTest {
 protected:
  void SetUp() override {
    test::WritePicture(dir_.path(), "data/system/menu.png", 256, 448);
    test::WritePicture(dir_.path(), "data/language/Japanese/system/mes001.png", 800, 256);
    OmakeTest::SetUp();
  }
};

TEST_F(OmakeDrawTest, ConfirmationShowsTheMessageAndTheAnswer) {
  Run({R, 0, C});  // the last frame: cancel forces "no"
  const auto& frame = platform::HeadlessLastFrame();
  EXPECT_EQ(test::QuadsAt(frame, 0, 64).size(), 1u) << "the message";
  const auto yes = test::QuadsAt(frame, 250, 340);
  const auto no = test::QuadsAt(frame, 428, 340);
  ASSERT_EQ(yes.size(), 1u);
  ASSERT_EQ(no.size(), 1u);
  EXPECT_FLOAT_EQ(yes[0].u[0], 0.5f) << "yes normal (x 128)";
  EXPECT_FLOAT_EQ(yes[0].v[0], 384.0f / 448.0f);
  EXPECT_FLOAT_EQ(no[0].u[0], 0.0f) << "no selected (x 0)";
  EXPECT_FLOAT_EQ(no[0].v[0], 416.0f / 448.0f);
}

TEST_F(OmakeDrawTest, EpisodeListHighlightsTheCursor) {
  Run({D}, {R, 0, R, 0, C});
  const auto& frame = platform::HeadlessLastFrame();
  for (int k = 0; k < COmake::kEpisodes; ++k) {
    const auto item = test::QuadsAt(frame, 40.0f + 200 * k, 220);
    ASSERT_EQ(item.size(), 1u) << "item " << k;
    EXPECT_FLOAT_EQ(item[0].u[0], k == 2 ? 0.0f : 0.5f) << "item " << k;
    EXPECT_FLOAT_EQ(item[0].v[0], (256.0f + 32 * k) / 448.0f) << "item " << k;
  }
}

}  // namespace
}  // namespace vq
