// Recording the pad word of every poll and replaying it gives the same input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/scene.h"
#include "core/frame.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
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

// A screen whose every frame draws a white box at x = the pad word it polled, and that ends
// the way menus do: its black last frame is flipped and the scene returns without waiting.
class CEchoScene : public CScene {
 public:
  explicit CEchoScene(int frames) : frames_(frames) {}
  std::unique_ptr<CScene> Run() override {
    bool fadingIn = false;
    for (int frame = 0;; ++frame) {
      UpdateInput();
      polled.push_back({FrameCount(), GetPadWord()});
      ClearDrawScreen();
      const int x = static_cast<int>(GetPadWord());
      DrawBox(x, 0, x + 1, 1, GetColor(255, 255, 255), true);
      if (DrawMenuFade(fadingIn, frame == frames_ - 1, 255)) break;
      EndFrame();
    }
    return nullptr;
  }
  static inline std::vector<std::pair<long long, std::uint32_t>> polled;  // (FrameCount, word) at each poll

 private:
  int frames_;
};

// (frame number, x of the echo box in the picture the frame showed) at the end of each frame.
std::vector<std::pair<long long, int>> framesEnded;

void RecordEndedFrame(long long finished) {
  int x = -1;
  for (const platform::Quad2D& quad : platform::HeadlessLastFrame()) {
    if (quad.r == 255 && quad.g == 255 && quad.b == 255 && quad.image == -1) x = static_cast<int>(quad.x[0]);
  }
  framesEnded.push_back({finished - 1, x});
}

// A scene's last frame polls a pad word and flips its picture, but was never counted, so
// --screenshot-at N and line N of a replay drifted apart by one per scene passed.
TEST(ReplayTest, FrameNumbersFollowThePadWordsAcrossSceneEnds) {
  test::TempDir dir;
  const std::string path = (dir.path() / "words.rec").string();
  std::string text = "# one word per frame\n";
  std::vector<std::uint32_t> words;
  for (std::uint32_t i = 0; i < 12; ++i) {
    words.push_back(100 + 10 * i);
    text += std::to_string(100 + 10 * i) + "\n";  // hexadecimal, but distinct all the same
  }
  test::WriteFile(path, text);
  test::StartHeadlessPlatform();
  ResetInput();
  UpdateInput();  // whatever frame earlier tests left open ends here
  WaitFrame();
  const long long first = FrameCount();
  ASSERT_TRUE(StartInputReplay(path));
  CEchoScene::polled.clear();
  framesEnded.clear();
  FrameHooks().afterFrame = RecordEndedFrame;
  for (int frames : {3, 1, 4, 4}) CEchoScene(frames).Run();
  UpdateInput();  // the first frame of the next scene ends the last one
  FrameHooks().afterFrame = nullptr;
  StopInputReplay();

  ASSERT_EQ(CEchoScene::polled.size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CEchoScene::polled[i].first, first + static_cast<long long>(i)) << "frame i polls line i";
    EXPECT_EQ(CEchoScene::polled[i].second, std::stoul(std::to_string(words[i]), nullptr, 16));
  }
  ASSERT_EQ(framesEnded.size(), words.size()) << "every frame ends once, the scenes' last ones too";
  for (std::size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(framesEnded[i].first, first + static_cast<long long>(i));
    EXPECT_EQ(static_cast<std::uint32_t>(framesEnded[i].second), CEchoScene::polled[i].second)
        << "the picture at the end of frame N is the one drawn with pad word N";
  }
}

// The words of an inactive window's frames keep their lines: line N stays frame N.
TEST(ReplayTest, InactiveFramesTakeTheirLines) {
  test::TempDir dir;
  const std::string replay = (dir.path() / "in.rec").string(), record = (dir.path() / "out.rec").string();
  test::WriteFile(replay, "10\n20\n40\n");
  test::StartHeadlessPlatform();
  ResetInput();
  ASSERT_TRUE(StartInputReplay(replay));
  ASSERT_TRUE(StartInputRecording(record));
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0x10u);
  platform::HeadlessDevices().windowActive = false;
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0u);
  platform::HeadlessDevices().windowActive = true;
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0x40u) << "the inactive frame used line 2";
  FinishInputRecording();
  StopInputReplay();
  EXPECT_EQ(ReadWords(record), (std::vector<std::uint32_t>{0x10, 0, 0x40}));
}

// Replays that cannot be played: refused whole, with the file (and line) named and live input kept.
struct badReplayCase {
  const char* name;
  std::function<std::string(const std::filesystem::path& dir)> make;  // returns the path to replay
  const char* says;                                                   // in the error line
  int line;                                                           // named as path:line (0: none)
};

class BadReplayTest : public ::testing::TestWithParam<badReplayCase> {};

TEST_P(BadReplayTest, IsRefusedWithItsReason) {
  test::TempDir dir;
  const std::string path = GetParam().make(dir.path());
  std::vector<std::string> errors;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Error) errors.push_back(line);
  });
  test::StartHeadlessPlatform();
  ResetInput();
  platform::HeadlessDevices().padBits = 0x40;
  const bool started = StartInputReplay(path);
  SetLogSink({});
  EXPECT_FALSE(started);
  UpdateInput();
  EXPECT_EQ(GetPadWord(), 0x40u) << "a refused replay leaves live input";
  StopInputReplay();
  ASSERT_EQ(errors.size(), 1u);
  const std::string where = GetParam().line > 0 ? path + ":" + std::to_string(GetParam().line) + ":" : path;
  EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
}

std::string Make(const std::filesystem::path& path, const std::string& content) {
  test::WriteFile(path, content);
  return path.string();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadReplayTest,
    ::testing::Values(
        badReplayCase{"Folder",
                      [](const std::filesystem::path& dir) {
                        std::filesystem::create_directories(dir / "run.rec");
                        return (dir / "run.rec").string();
                      },
                      "a folder, not a regular file", 0},
        badReplayCase{"Fifo",
                      [](const std::filesystem::path& dir) {
                        const std::string path = (dir / "run.rec").string();
                        mkfifo(path.c_str(), 0600);  // opening it for reading must not wait for a writer
                        return path;
                      },
                      "a FIFO, not a regular file", 0},
        badReplayCase{"Device", [](const std::filesystem::path&) { return std::string("/dev/zero"); },
                      "a character device, not a regular file", 0},
        badReplayCase{"LineWithoutEnd",
                      [](const std::filesystem::path& dir) { return Make(dir / "run.rec", std::string(1 << 20, '0')); },
                      "a line longer than 128 characters", 1},
        badReplayCase{"LongCommentLine",
                      [](const std::filesystem::path& dir) {
                        return Make(dir / "run.rec", "00000010\n\n#" + std::string(128, 'x') + "\n00000000\n");
                      },
                      "a line longer than 128 characters", 3},
        badReplayCase{"MoreDigitsThanAPadWord",
                      [](const std::filesystem::path& dir) { return Make(dir / "run.rec", "10\n0x100000000\n"); },
                      "9 hexadecimal digits are more than a pad word holds", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// What a pad-word line may look like: the recorder's form, a 0x prefix, spaces and a CR
// around it, a line of exactly the longest length, and text that is no number (read as 0).
TEST(ReplayTest, LinesThatAreReadAsPadWords) {
  test::TempDir dir;
  const std::string path = (dir.path() / "run.rec").string();
  const std::string longest = "#" + std::string(kMaxReplayLineLength - 1, 'c');
  test::WriteFile(path, "00001004\n0xFFFFFFFF\r\n  20 \n" + longest + "\nzz\n7");
  test::StartHeadlessPlatform();
  ResetInput();
  SetLogSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(StartInputReplay(path));
  SetLogSink({});
  for (std::uint32_t word : {0x1004u, 0xffffffffu, 0x20u, 0u, 7u}) {
    UpdateInput();
    EXPECT_EQ(GetPadWord(), word);
  }
  StopInputReplay();
}

// --record replaces only a regular file: a link, device, FIFO or folder at the path is
// refused before the run and left as it was.
struct badRecordingCase {
  const char* name;
  std::function<void(const std::filesystem::path& path, const std::filesystem::path& victim)> make;
  const char* says;
};

class BadRecordingTest : public ::testing::TestWithParam<badRecordingCase> {};

TEST_P(BadRecordingTest, IsRefusedAndLeftAsItWas) {
  test::TempDir dir;
  const std::filesystem::path path = dir.path() / "run.rec", victim = dir.path() / "victim.txt";
  test::WriteFile(victim, "not yours\n");
  GetParam().make(path, victim);
  struct stat before {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  std::vector<std::string> errors;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Error) errors.push_back(line);
  });
  test::StartHeadlessPlatform();
  ResetInput();
  const bool started = StartInputRecording(path.string());
  UpdateInput();
  FinishInputRecording();
  SetLogSink({});
  EXPECT_FALSE(started);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "the object at the path is not replaced";
  EXPECT_EQ(after.st_ino, before.st_ino);
  std::ifstream in(victim);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not yours") << "nothing is written through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordingTest,
    ::testing::Values(badRecordingCase{"SymbolicLink",
                                       [](const std::filesystem::path& path, const std::filesystem::path& victim) {
                                         std::filesystem::create_symlink(victim, path);
                                       },
                                       "it is a symbolic link"},
                      badRecordingCase{"Device",
                                       [](const std::filesystem::path& path, const std::filesystem::path&) {
                                         // A node like /dev/null, made here so that no real device is at risk.
                                         ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
                                             << "needs root";
                                       },
                                       "it is a character device"},
                      badRecordingCase{"Fifo",
                                       [](const std::filesystem::path& path, const std::filesystem::path&) {
                                         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                                       },
                                       "it is a FIFO"},
                      badRecordingCase{"Folder",
                                       [](const std::filesystem::path& path, const std::filesystem::path&) {
                                         std::filesystem::create_directories(path);
                                       },
                                       "it is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The recording is written through a temporary file of its own: a RUN.tmp that is there
// already (a link to someone's file, or a file of the user's) is neither followed nor replaced.
TEST(ReplayTest, RecordingLeavesAnExistingTmpAlone) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "RUN.tmp is a link" : "RUN.tmp is a file");
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / "run.rec", victim = dir.path() / "victim.txt";
    const std::filesystem::path temp = dir.path() / "run.rec.tmp";
    test::WriteFile(victim, "not yours\n");
    if (link) {
      std::filesystem::create_symlink(victim, temp);
    } else {
      test::WriteFile(temp, "the user's notes\n");
    }
    test::StartHeadlessPlatform();
    ResetInput();
    ASSERT_TRUE(StartInputRecording(path.string()));
    platform::HeadlessDevices().padBits = 0x10;
    UpdateInput();
    FinishInputRecording();
    EXPECT_EQ(ReadWords(path.string()), (std::vector<std::uint32_t>{0x10}));
    std::ifstream in(victim);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "not yours");
    EXPECT_EQ(std::filesystem::is_symlink(temp), link);
    if (!link) {
      std::ifstream notes(temp);
      std::getline(notes, content);
      EXPECT_EQ(content, "the user's notes");
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 3u) << "no temporary file is left behind";
  }
}

}  // namespace
}  // namespace vq
