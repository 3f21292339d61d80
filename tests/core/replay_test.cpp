// Recording the pad word of every poll and replaying it gives the same input.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

std::vector<std::uint32_t> ReadWords(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::uint32_t> words;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') words.push_back(static_cast<std::uint32_t>(std::stoul(line, nullptr, 16)));
  }
  return words;
}

// --record with --replay once shared one word list: the recording held the replay and the
// polls after it. It must hold exactly the words played, in order.
TEST(ReplayTest, RecordingDuringAReplayHoldsExactlyTheWordsPlayed) {
  test::TempDir dir;
  const std::string replay = (dir.path() / "in.rec").string(), record = (dir.path() / "out.rec").string();
  test::WriteFile(replay, "# three words\n00000010\n00001004\n00000020\n");
  test::StartHeadlessPlatform();
  ResetInput();
  ASSERT_TRUE(StartInputReplay(replay));
  ASSERT_TRUE(StartInputRecording(record));
  for (int frame = 0; frame < 5; ++frame) UpdateInput();
  FinishInputRecording();
  StopInputReplay();
  EXPECT_EQ(ReadWords(record), (std::vector<std::uint32_t>{0x10, 0x1004, 0x20, 0, 0}));
}

struct replaySizeCase {
  const char* name;
  std::size_t words;
  bool plays;
};

class ReplaySizeTest : public ::testing::TestWithParam<replaySizeCase> {};

TEST_P(ReplaySizeTest, AReplayPastTheLimitIsRefusedWhole) {
  test::TempDir dir;
  const std::string path = (dir.path() / "long.rec").string();
  {
    std::ofstream out(path);
    out << "# comments do not count\n";
    for (std::size_t i = 0; i < GetParam().words; ++i) out << "1\n";
  }
  test::StartHeadlessPlatform();
  ResetInput();
  platform::HeadlessDevices().padBits = 0x40;
  EXPECT_EQ(StartInputReplay(path), GetParam().plays);
  UpdateInput();
  EXPECT_EQ(GetPadWord(), GetParam().plays ? 1u : 0x40u) << "a refused replay leaves live input";
  StopInputReplay();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReplaySizeTest,
                         ::testing::Values(replaySizeCase{"AtTheLimit", kMaxReplayFrames, true},
                                           replaySizeCase{"OnePast", kMaxReplayFrames + 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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
