// The options screen, driven by replayed input on the headless backend: value editing,
// fast runs, defaults, button assignment and what leaving writes to config.ini.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/config.h"
#include "core/input.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "scenes/option.h"
#include "scenes/scene_links.h"
#include "scene_test_support.h"
#include "support/test_support.h"

namespace vq {
namespace {

constexpr std::uint32_t kUp = 1u << 3, kDown = 1u << 0, kLeft = 1u << 1, kRight = 1u << 2, kDecide = 1u << 4,
                        kCancel = 1u << 5;
constexpr int kFadeFrames = 29;

class OptionTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    RegisterScene(SceneId::Title, [](int) -> std::unique_ptr<CScene> { return nullptr; });
  }

  // Frames after the fade-in; then cancel (to the leave row) and decide to leave, on the
  // pad bits those buttons have once the frames are played.
  void Run(std::vector<std::uint32_t> frames, std::uint32_t cancel = kCancel, std::uint32_t decide = kDecide) {
    std::vector<std::uint32_t> words(kFadeFrames, 0);
    words.insert(words.end(), frames.begin(), frames.end());
    for (std::uint32_t word : {0u, cancel, 0u, decide}) words.push_back(word);
    const auto path = dir_.path() / "input.rec";
    {
      std::ofstream out(path);
      for (std::uint32_t word : words) out << std::hex << word << "\n";
    }
    ASSERT_TRUE(StartInputReplay(path.string()));
    COption option;
    option.Run();
  }

  std::string ConfigText() {
    std::ifstream in(dir_.path() / "config.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

std::vector<std::uint32_t> Repeat(std::uint32_t word, int frames) { return std::vector<std::uint32_t>(frames, word); }

TEST_F(OptionTest, ValuesMoveOneStepPerPress) {
  Run({kRight, 0, kRight, 0, kDown, 0, kRight, 0, kDown, 0, kLeft, 0});
  EXPECT_EQ(settings.stock, 5);
  EXPECT_EQ(settings.difficulty, 2);
  EXPECT_EQ(settings.bgmPercent, 39);
  EXPECT_DOUBLE_EQ(settings.bgmVolume, 0.39);
}

TEST_F(OptionTest, ValuesStayInsideTheirRanges) {
  std::vector<std::uint32_t> frames;
  for (int i = 0; i < 5; ++i) frames.insert(frames.end(), {kLeft, 0});  // stock 3 -> 0, no further
  frames.insert(frames.end(), {kDown, 0});
  for (int i = 0; i < 4; ++i) frames.insert(frames.end(), {kRight, 0});  // difficulty 1 -> 2, no further
  Run(frames);
  EXPECT_EQ(settings.stock, 0);
  EXPECT_EQ(settings.difficulty, 2);
}

TEST_F(OptionTest, HoldingRightStartsAFastRunAfterThirtyFrames) {
  // BGM row (two rows down) starts at 40. Held for 40 frames: one step on the press,
  // none while the hold counter is at or below 30, then one per frame.
  std::vector<std::uint32_t> frames = {kDown, 0, kDown, 0};
  const std::vector<std::uint32_t> hold = Repeat(kRight, 40);
  frames.insert(frames.end(), hold.begin(), hold.end());
  Run(frames);
  EXPECT_EQ(settings.bgmPercent, 40 + 1 + (40 - 31)) << "one step on the press, then one per frame from frame 32";
}

TEST_F(OptionTest, LeftAndRightTogetherLowerTheValue) {
  Run({kLeft | kRight, 0});
  EXPECT_EQ(settings.stock, 2);
}

TEST_F(OptionTest, RestoringDefaultsUsesTheScreensOwnSet) {
  std::vector<std::uint32_t> frames;
  for (int i = 0; i < 5; ++i) frames.insert(frames.end(), {kDown, 0});
  frames.insert(frames.end(), {kDecide, 0});
  test::WriteFile(dir_.path() / "config.ini", "[Game_Config]\nStock=9\nSE=90\nVoice=10\n");
  Run(frames);
  EXPECT_EQ(settings.stock, 3);
  EXPECT_EQ(settings.sePercent, 40) << "the screen's default differs from the file default 60";
  EXPECT_EQ(settings.voicePercent, 60);
}

TEST_F(OptionTest, CancelMovesToTheLeaveRowWithoutLeaving) {
  // Cancel, then a right press: the leave row has no value, so nothing changes. Three up
  // presses from the leave row reach the voice row (7 -> 4), whose value a right press
  // raises: the screen was still open, on the leave row, after the cancel.
  Run({kCancel, 0, kRight, 0, kUp, 0, kUp, 0, kUp, 0, kRight, 0});
  EXPECT_EQ(settings.stock, 3);
  EXPECT_EQ(settings.voicePercent, 61);
}

TEST_F(OptionTest, AssigningNeedsAPadAndTakesFiveDistinctButtons) {
  std::vector<std::uint32_t> toAssignRow;
  for (int i = 0; i < 6; ++i) toAssignRow.insert(toAssignRow.end(), {kDown, 0});

  // Without a pad the assignment does not start: the presses below change nothing.
  std::vector<std::uint32_t> frames = toAssignRow;
  frames.insert(frames.end(), {kDecide, 0, 1u << 9, 0});
  Run(frames);
  EXPECT_EQ(settings.keyConfig[0], 4);

  platform::HeadlessDevices().padCount = 1;
  frames = toAssignRow;
  // The decide that starts it, still held, is not taken; bit 9 twice is taken once.
  frames.insert(frames.end(), {kDecide, kDecide, 0, 1u << 9, 0, 1u << 9, 0, 1u << 8, 0, (1u << 4) | (1u << 20), 0,
                               1u << 31, 0, 1u << 12, 0});
  Run(frames, 1u << 8, 1u << 9);  // cancel and decide now sit on the pad bits just assigned
  const int expected[5] = {9, 8, 4, 31, 12};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(settings.keyConfig[i], expected[i]) << "button " << i;
}

TEST_F(OptionTest, ButtonsRowWithoutAControllerSaysSo) {
  const char* notice = COption::AssignRowNotice(6, 0);
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(std::string(notice).find("No game controller"), std::string::npos);
  EXPECT_EQ(COption::AssignRowNotice(6, 1), nullptr) << "with a controller the row works";
  for (int row : {0, 1, 5, 7}) EXPECT_EQ(COption::AssignRowNotice(row, 0), nullptr) << "row " << row;
}

TEST_F(OptionTest, LeavingWritesBothGroupsAndKeepsOtherSections) {
  test::WriteFile(dir_.path() / "config.ini", "[Window_Config]\nFullScreen=1\n[Game_Config]\nStock=7\n");
  Run({kRight, 0});
  const std::string text = ConfigText();
  EXPECT_NE(text.find("[Window_Config]"), std::string::npos);
  EXPECT_NE(text.find("FullScreen=1"), std::string::npos);
  EXPECT_NE(text.find("Stock=8"), std::string::npos) << "the screen starts from the file's values";
  EXPECT_NE(text.find("[Key_Config]"), std::string::npos);
  EXPECT_LT(text.find("Stock=8"), text.find("[Key_Config]")) << "group 0 is written before group 1";
}

}  // namespace
}  // namespace vq
