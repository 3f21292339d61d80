// The options screen, driven by replayed input on the headless backend: value editing,
// fast runs, defaults, button assignment and what leaving writes to config.ini.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/config.h"
#include "core/front_text.h"
#include "core/input.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/text.h"
#include "scenes/option.h"
#include "core/scene_links.h"
#include "scene_test_support.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::kCancel;
using test::kDecide;
using test::kDown;
using test::kLeft;
using test::kRight;
using test::kUp;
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

TEST_F(OptionTest, TheScreensTextsAreInTheGlyphAtlasOnceItIsBuilt) {
  constexpr int kLabelSize = 17;  // the screen's label and prompt size, pixels
  for (int language : {0, 2}) {
    SCOPED_TRACE(language);
    settings.language = language;
    SetFontSize(0);
    const COption option;  // built while the screen is black
    for (frontText id : {frontText::KeysRow, frontText::KeyPrompt0, frontText::KeyPrompt4, frontText::KeyRefused}) {
      EXPECT_EQ(PrepareText(FrontText(id), kLabelSize, textEncoding::Utf8), 0)
          << "text " << static_cast<int>(id) << " was there";
    }
    EXPECT_EQ(PrepareText(FrontText(frontText::NoController), GetFontSize(), textEncoding::Utf8), 0)
        << "at the size it is drawn in";
    EXPECT_GT(PrepareText(FrontText(frontText::KeyPrompt0), kLabelSize + 1, textEncoding::Utf8), 0)
        << "the check can fail";
  }
  settings.language = 0;
}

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
  // Cancel, then a right press: the leave row has no value, so nothing changes. Four up
  // presses from the leave row reach the voice row (8 -> 4), whose value a right press
  // raises: the screen was still open, on the leave row, after the cancel.
  Run({kCancel, 0, kRight, 0, kUp, 0, kUp, 0, kUp, 0, kUp, 0, kRight, 0});
  EXPECT_EQ(settings.stock, 3);
  EXPECT_EQ(settings.voicePercent, 61);
}

TEST_F(OptionTest, AssigningNeedsAPadAndTakesFiveDistinctButtons) {
  std::vector<std::uint32_t> toAssignRow;
  for (int i = 0; i < 7; ++i) toAssignRow.insert(toAssignRow.end(), {kDown, 0});

  // Without a pad the assignment does not start: the presses below change nothing.
  std::vector<std::uint32_t> frames = toAssignRow;
  frames.insert(frames.end(), {kDecide, 0, PadMask(9), 0});
  Run(frames);
  EXPECT_EQ(settings.keyConfig[0], 4);

  platform::HeadlessDevices().padCount = 1;
  frames = toAssignRow;
  // The decide that starts it, still held, is not taken; bit 9 twice is taken once.
  frames.insert(frames.end(), {kDecide, kDecide, 0, PadMask(9), 0, PadMask(9), 0, PadMask(8), 0,
                               PadMask(4) | PadMask(20), 0, PadMask(31), 0, PadMask(12), 0});
  Run(frames, PadMask(8), PadMask(9));  // cancel and decide now sit on the pad bits just assigned
  const int expected[5] = {9, 8, 4, 31, 12};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(settings.keyConfig[i], expected[i]) << "button " << i;
}

TEST_F(OptionTest, ButtonsRowWithoutAControllerSaysSo) {
  settings.language = 1;
  const char* notice = COption::AssignRowNotice(7, 0);
  ASSERT_NE(notice, nullptr);
  EXPECT_NE(std::string(notice).find("No game controller"), std::string::npos);
  EXPECT_EQ(COption::AssignRowNotice(7, 1), nullptr) << "with a controller the row works";
  for (int row : {0, 1, 5, 6, 8}) EXPECT_EQ(COption::AssignRowNotice(row, 0), nullptr) << "row " << row;
}

// The KEYS row, frame by frame. A replay carries no keyboard, so the frames are played through
// the pad source, which the input layer asks once per poll before it reads the keyboard: each
// frame sets the headless keyboard and gives the pad word.
class OptionKeysTest : public OptionTest {
 protected:
  struct frame {
    std::uint32_t pad;
    int key;  // key down in this frame, 0 none
  };
  void RunKeys(std::vector<frame> frames) {
    std::vector<frame> all(kFadeFrames, frame{0, 0});
    all.insert(all.end(), frames.begin(), frames.end());
    for (std::uint32_t word : {0u, kCancel, 0u, kDecide}) all.push_back(frame{word, 0});
    std::size_t next = 0;
    SetPadSource([&all, &next]() -> std::uint32_t {
      auto& keys = platform::HeadlessDevices().keys;
      for (auto& key : keys) key = 0;
      if (next >= all.size()) return 0;
      const frame f = all[next++];
      if (f.key > 0) keys[f.key] = 1;
      return f.pad;
    });
    COption option;
    option.Run();
    SetPadSource({});
    for (auto& key : platform::HeadlessDevices().keys) key = 0;
  }
};

TEST_F(OptionKeysTest, ChoosingTheRowAndPressingKeysAssignsThemARepeatIsRefused) {
  std::vector<frame> frames;
  for (int i = 0; i < 6; ++i) frames.insert(frames.end(), {{kDown, 0}, {0, 0}});  // to the KEYS row
  const int k = KeyFromName("K"), j = KeyFromName("J"), l = KeyFromName("L"), m = KeyFromName("M");
  frames.insert(frames.end(), {{kDecide, 0},
                               {0, k},
                               {0, 0},
                               {0, k},  // already button 0's: refused, button 1 still waits
                               {0, 0},
                               {0, KEY_INPUT_F12},  // reserved: refused
                               {0, 0},
                               {0, j},
                               {0, 0},
                               {0, KEY_INPUT_X},  // X was cancel's key; free again in this run
                               {0, 0},
                               {0, l},
                               {0, 0},
                               {0, m},
                               {0, 0}});
  RunKeys(frames);
  const int expected[kButtonCount] = {k, j, KEY_INPUT_X, l, m};
  for (int i = 0; i < kButtonCount; ++i) EXPECT_EQ(settings.keyboardKeys[i], expected[i]) << "button " << i;
  const std::string text = ConfigText();
  EXPECT_NE(text.find("[Keyboard_Config]\n0=K\n1=J\n2=X\n3=L\n4=M\n"), std::string::npos) << text;
  // The new keys drive the game buttons at once: K presses decide's pad bit, Z no longer does.
  std::uint8_t keyboard[kKeyCount] = {};
  keyboard[k] = 1;
  EXPECT_EQ(CombinePadWithKeyboard(0, keyboard) & PadMask(PadBit(gameButton::Decide)),
            PadMask(PadBit(gameButton::Decide)));
  keyboard[k] = 0;
  keyboard[KEY_INPUT_Z] = 1;
  EXPECT_EQ(
      CombinePadWithKeyboard(0, keyboard) & (PadMask(PadBit(gameButton::Decide)) | PadMask(PadBit(gameButton::Cancel))),
      0u);
}

TEST_F(OptionTest, KeysRowTakesFiveDistinctBindableKeys) {
  int keys[kButtonCount] = {KEY_INPUT_Z, KEY_INPUT_X, KEY_INPUT_C, KEY_INPUT_V, KEY_INPUT_SPACE};
  const int k = KeyFromName("K"), j = KeyFromName("J");
  EXPECT_EQ(COption::TakeKeyboardKey(-1, 0, keys), 0) << "no key this frame";
  EXPECT_EQ(COption::TakeKeyboardKey(k, 0, keys), 1);
  EXPECT_EQ(keys[0], k);
  EXPECT_EQ(COption::TakeKeyboardKey(k, 1, keys), -1) << "K is already button 0's";
  EXPECT_EQ(keys[1], KEY_INPUT_X) << "a refused key leaves the slot alone";
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_ESCAPE, 1, keys), -1);
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_UP, 1, keys), -1);
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_F12, 1, keys), -1);
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_Z, 1, keys), 1) << "Z was button 0's old key, free again";
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_SPACE, 2, keys), 1)
      << "button 4's old key may go to button 2: button 4 gets a new one in this run";
  EXPECT_EQ(COption::TakeKeyboardKey(j, 3, keys), 1);
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_SPACE, 4, keys), -1);
  EXPECT_EQ(COption::TakeKeyboardKey(KEY_INPUT_RETURN, 4, keys), 1);
  const int expected[kButtonCount] = {k, KEY_INPUT_Z, KEY_INPUT_SPACE, j, KEY_INPUT_RETURN};
  for (int i = 0; i < kButtonCount; ++i) EXPECT_EQ(keys[i], expected[i]) << "button " << i;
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
