// Recording the pad word of every poll and replaying it gives the same input.
#include <gtest/gtest.h>

#include <fstream>

#include "core/input.h"
#include "platform/headless/headless_backend.h"
#include "support/test_support.h"

namespace vq {
namespace {

TEST(ReplayTest, RecordedWordsReplayInOrderThenReadZero) {
  test::TempDir dir;
  const std::string path = (dir.path() / "run.rec").string();
  test::StartHeadlessPlatform();
  ResetInput();
  ASSERT_TRUE(StartInputRecording(path));
  const std::uint32_t words[] = {0, 0x10, 0x10, 0x1004, 0};
  for (std::uint32_t word : words) {
    platform::HeadlessDevices().padBits = word;
    UpdateInput();
  }
  FinishInputRecording();

  platform::HeadlessDevices().padBits = 0xffff;  // live input is ignored while replaying
  ASSERT_TRUE(StartInputReplay(path));
  for (std::uint32_t word : words) {
    UpdateInput();
    EXPECT_EQ(GetPadWord(), word);
  }
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0u) << "past the end of a replay the pad is idle";
  StopInputReplay();
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0xffffu) << "live input again once the replay is stopped";
}

TEST(ReplayTest, PadSourceReplacesTheDevicesIsRecordedAndYieldsToAReplay) {
  test::TempDir dir;
  const std::string path = (dir.path() / "pilot.rec").string();
  test::StartHeadlessPlatform();
  ResetInput();
  platform::HeadlessDevices().padBits = 0x8;  // a device press the pad source hides
  std::uint32_t next = 0x10;
  SetPadSource([&next] { return next; });
  ASSERT_TRUE(StartInputRecording(path));
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0x10u);
  EXPECT_EQ(GetButton(4), 2) << "held at start-up, as a device press would be";
  next = 0;
  UpdateInput();
  next = 0x10;
  UpdateInput();
  EXPECT_EQ(GetButton(4), 1) << "a fresh press after a release, as from a pad";
  FinishInputRecording();

  // A replay wins over the pad source: the recorded words come back, not the source's.
  next = 0x20;
  ASSERT_TRUE(StartInputReplay(path));
  for (std::uint32_t word : {0x10u, 0u, 0x10u}) {
    UpdateInput();
    EXPECT_EQ(GetPadWord(), word);
  }
  StopInputReplay();
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0x20u);
  SetPadSource(nullptr);
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0x8u) << "the devices again once the source is removed";
}

TEST(ReplayTest, MissingReplayFileIsRefused) { EXPECT_FALSE(StartInputReplay("/nonexistent/folder/run.rec")); }

}  // namespace
}  // namespace vq
