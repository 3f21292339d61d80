// The logical pad: press versus hold, blocking, inactive windows and the key mapping.
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/input.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vq {
namespace {

// The pad bit of the decide button by default (4).
constexpr int kDecideBit = kDefaultKeyConfig[static_cast<int>(gameButton::Decide)];

// Each test starts from a fresh headless platform, the default joypad-to-key mapping, a reset
// session and cleared input history, so the first Poll of a test is the first poll after
// ResetInput.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartHeadlessPlatform();
    ResetJoypadKeyMapping();
    session.Reset();
    ResetInput();
  }
  // One Poll stands for one frame: the headless pad word is set first so that UpdateInput reads
  // exactly these bits.
  void Poll(std::uint32_t padBits) {
    platform::HeadlessDevices().padBits = padBits;
    UpdateInput();
  }
};

// GetButton reads 0 for up, 1 for a press new at this poll and 2 for a button held since an
// earlier poll.
TEST_F(InputTest, ButtonDownAtStartReadsHeldUntilReleased) {
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 2) << "after ResetInput the first poll must never read as a new press";
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 2);
  Poll(0);
  EXPECT_EQ(GetButton(kDecideBit), 0);
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 1) << "a release and a new press gives 1";
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 2);
}

TEST_F(InputTest, ButtonHeldAcrossASceneChangeStaysHeld) {
  Poll(0);
  Poll(PadMask(kDecideBit));
  // ASSERT rather than EXPECT: the held check below means something only if this poll really gave
  // a new press.
  ASSERT_EQ(GetButton(kDecideBit), 1);
  // A new scene polls again with the button still down: it must not decide again.
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 2);
}

TEST_F(InputTest, BlockedButtonReadsUpButKeepsItsHistory) {
  Poll(0);
  // The block is set before the poll, yet the poll still takes the bit as down, as the later read
  // of 2 shows.
  buttonBlocked[kDecideBit] = 1;
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 0);
  Poll(PadMask(kDecideBit));
  // Unblocking without another poll turns the read from 0 into 2, so the block is applied when
  // GetButton reads, not when UpdateInput stores.
  buttonBlocked[kDecideBit] = 0;
  EXPECT_EQ(GetButton(kDecideBit), 2) << "held throughout the block, so it reads held once unblocked";
}

TEST_F(InputTest, InactiveWindowReadsNothingAndKeepsHistory) {
  Poll(0);
  Poll(PadMask(kDecideBit));
  // While the window is inactive the poll reads nothing, but the state from the last active poll
  // is kept.
  platform::HeadlessDevices().windowActive = false;
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 0);
  platform::HeadlessDevices().windowActive = true;
  Poll(PadMask(kDecideBit));
  EXPECT_EQ(GetButton(kDecideBit), 2) << "held before the window lost focus";

  // Pressed only while inactive: a new press once the window is back.
  Poll(0);
  platform::HeadlessDevices().windowActive = false;
  // Bit 5 goes down only during the inactive poll, which stores nothing, so the next active poll
  // takes it as a new press.
  Poll(PadMask(5));
  platform::HeadlessDevices().windowActive = true;
  Poll(PadMask(5));
  EXPECT_EQ(GetButton(5), 1);
}

TEST_F(InputTest, TwoGameButtonsOnOneBitReadTheSame) {
  // Two config entries share bit 6, so one pad press drives both game buttons through the same
  // press and hold history.
  settings.keyConfig[0] = settings.keyConfig[2] = 6;
  Poll(0);
  Poll(PadMask(6));
  EXPECT_EQ(GetButton(gameButton::Decide), 1);
  EXPECT_EQ(GetButton(gameButton::Button2), 1);
  Poll(PadMask(6));
  EXPECT_EQ(GetButton(gameButton::Decide), 2);
  EXPECT_EQ(GetButton(gameButton::Button2), 2);
  // settings is global and SetUp does not reset it, so the test puts back the defaults itself.
  settings = gameSettings{};
}

TEST_F(InputTest, PressedIsTheNewPressOfTheMappedBitAndReadsBlockedAsUp) {
  settings.keyConfig[static_cast<int>(gameButton::Pause)] = 9;
  Poll(0);
  // The press is on the bit the button used before the remap; nothing is read for it now.
  Poll(PadMask(12));
  EXPECT_FALSE(Pressed(gameButton::Pause)) << "the default bit no longer drives the button";
  Poll(PadMask(9));
  EXPECT_EQ(PadBit(gameButton::Pause), 9);
  EXPECT_TRUE(Pressed(gameButton::Pause)) << "down now, up at the poll before";
  EXPECT_TRUE(Pressed(9));
  Poll(PadMask(9));
  EXPECT_FALSE(Pressed(gameButton::Pause)) << "held is not newly pressed";
  EXPECT_EQ(GetButton(gameButton::Pause), 2);
  Poll(0);
  buttonBlocked[9] = 1;
  Poll(PadMask(9));
  EXPECT_FALSE(Pressed(gameButton::Pause)) << "a blocked bit reads as up";
  EXPECT_EQ(GetButton(gameButton::Pause), 0);
  buttonBlocked[9] = 0;
  Poll(0);
  Poll(PadMask(kPadLeft));
  EXPECT_TRUE(Pressed(kPadLeft));
  EXPECT_FALSE(Pressed(kPadRight));
  settings = gameSettings{};
  // settings is back at defaults here; indices below 0 or at 32 and above, outside the 32-bit
  // word, read as up and not as a fault.
  EXPECT_EQ(GetButton(-1), 0) << "bits outside the pad word read as up";
  EXPECT_EQ(GetButton(32), 0);
}

TEST_F(InputTest, KeyboardDrivesPadBitsThroughTheMapping) {
  struct Case {
    int key;
    std::uint32_t expected;
  };
  const Case defaults[] = {
      {KEY_INPUT_DOWN, PAD_INPUT_DOWN}, {KEY_INPUT_LEFT, PAD_INPUT_LEFT}, {KEY_INPUT_RIGHT, PAD_INPUT_RIGHT},
      {KEY_INPUT_UP, PAD_INPUT_UP},     {KEY_INPUT_Z, PAD_INPUT_1},       {KEY_INPUT_X, PAD_INPUT_2},
  };
  // Each default key alone, with no pad bits coming in, must give exactly its one pad bit.
  for (const Case& c : defaults) {
    std::uint8_t keys[kKeyCount] = {};
    keys[c.key] = 1;
    EXPECT_EQ(CombinePadWithKeyboard(0, keys), c.expected) << "key " << c.key;
  }
  // Space mapped onto bit 12 replaces that bit's default key only.
  SetJoypadInputToKeyInput(PadMask(12), KEY_INPUT_SPACE);
  // A fresh all-zero key array, so that no key from the default loop is still down.
  std::uint8_t keys[kKeyCount] = {};
  keys[KEY_INPUT_SPACE] = 1;
  EXPECT_EQ(CombinePadWithKeyboard(0, keys), PadMask(12));
  keys[KEY_INPUT_SPACE] = 0;
  keys[KEY_INPUT_RETURN] = 1;
  EXPECT_EQ(CombinePadWithKeyboard(0, keys), 0u) << "the replaced default key no longer drives bit 12";
  keys[KEY_INPUT_RETURN] = 0;
  keys[KEY_INPUT_Z] = 1;
  // Pad bits and keyboard bits are ORed: bit 9 from the pad and bit 1 from Z both come out.
  EXPECT_EQ(CombinePadWithKeyboard(PadMask(9), keys), PadMask(9) | PAD_INPUT_1) << "pad and keyboard combine";
}

// The options screen takes a key for a button from GetNewKeyPress: only a key that went down
// at this poll counts, the lowest code of several, and keys held since start-up do not.
TEST_F(InputTest, NewKeyPressIsTheKeyThatWentDownAtThisPoll) {
  // The headless key array outlives the test, so every key set here is cleared at the end.
  auto& keys = platform::HeadlessDevices().keys;
  keys[KEY_INPUT_X] = 1;  // down before the first poll: held, not new
  Poll(0);
  EXPECT_EQ(GetNewKeyPress(), -1);
  keys[KEY_INPUT_V] = 1;
  keys[KEY_INPUT_C] = 1;
  Poll(0);
  EXPECT_EQ(GetNewKeyPress(), KEY_INPUT_C) << "C (6) and V (25) went down together: the lower code";
  Poll(0);
  EXPECT_EQ(GetNewKeyPress(), -1) << "still held";
  keys[KEY_INPUT_X] = 0;
  Poll(0);
  keys[KEY_INPUT_X] = 1;
  Poll(0);
  EXPECT_EQ(GetNewKeyPress(), KEY_INPUT_X) << "released and pressed again";
  platform::HeadlessDevices().windowActive = false;
  keys[KEY_INPUT_Q] = 1;
  Poll(0);
  EXPECT_EQ(GetNewKeyPress(), -1) << "an inactive window reads no keys";
  platform::HeadlessDevices().windowActive = true;
  // Clears every key so that X, C, V and Q held here do not read as down in later tests.
  for (auto& key : keys) key = 0;
}

// Round trip for every code that has a name; codes without one give null and are skipped.
TEST(KeyNames, NamesAndCodesMatchAndReservedKeysAreNotBindable) {
  for (int key = 0; key < kKeyCount; ++key) {
    const char* name = KeyName(key);
    if (name) {
      EXPECT_EQ(KeyFromName(name), key) << name;
    }
  }
  EXPECT_EQ(KeyFromName("space"), KEY_INPUT_SPACE);
  // Only whole names match: a cut-short name or an empty one gives -1.
  EXPECT_EQ(KeyFromName("Spac"), -1);
  EXPECT_EQ(KeyFromName(""), -1);
  EXPECT_TRUE(IsBindableKey(KEY_INPUT_Z));
  EXPECT_TRUE(IsBindableKey(KEY_INPUT_LSHIFT));
  const int reserved[] = {KEY_INPUT_ESCAPE,
                          KEY_INPUT_F5,
                          KEY_INPUT_F12,
                          KEY_INPUT_UP,
                          KEY_INPUT_DOWN,
                          KEY_INPUT_LEFT,
                          KEY_INPUT_RIGHT,
                          0,
                          255};
  // Escape, F5, F12, the four arrows and codes 0 and 255 cannot be bound.
  for (int key : reserved) EXPECT_FALSE(IsBindableKey(key)) << key;
}

TEST(InputDeathTest, EscapeEndsTheProcessWithZeroOnlyWhileActive) {
  // EXPECT_EXIT runs the block in a child process, so the exit that Escape causes at its first
  // poll ends only the child.
  EXPECT_EXIT(
      {
        test::StartHeadlessPlatform();
        ResetInput();
        platform::HeadlessDevices().keys[KEY_INPUT_ESCAPE] = 1;
        UpdateInput();
      },
      ::testing::ExitedWithCode(0), "");
  // This half runs in the test process itself: if the held Escape were read, the test binary would
  // exit here.
  test::StartHeadlessPlatform();
  ResetInput();
  platform::HeadlessDevices().keys[KEY_INPUT_ESCAPE] = 1;
  platform::HeadlessDevices().windowActive = false;
  UpdateInput();  // an inactive window is not polled, so Escape is not seen
  // Resets the whole device state so that the held Escape and the inactive window do not reach
  // later tests.
  platform::HeadlessDevices() = platform::HeadlessDeviceState{};
  SUCCEED();
}

}  // namespace
}  // namespace vq
