// The game executable end to end on the demo content: the real backend off-screen
// shows the team logo; the headless backend runs a fixed number of frames.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace vq {
namespace {

// Runs the game on the demo content; its log (standard error) goes to *log when given.
// A non-empty `folder` is the working directory of the command.
int RunGame(const std::string& arguments, std::string* log = nullptr, const std::filesystem::path& folder = {}) {
  test::TempDir dir;
  const std::filesystem::path logFile = dir.path() / "log.txt";
  const std::string enter = folder.empty() ? std::string() : "cd \"" + folder.string() + "\" && ";
  const std::string command = enter + "\"" + VQ_GAME_EXECUTABLE + "\" --data-dir \"" + VQ_GAME_DIR + "\" " + arguments +
                              " > /dev/null 2> \"" + logFile.string() + "\"";
  const int status = std::system(command.c_str());
  if (log) {
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    *log = text.str();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

Picture Load(const std::filesystem::path& path) {
  Picture picture;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
  if (pixels) {
    picture.rgba.assign(pixels, pixels + picture.width * picture.height * 4);
    stbi_image_free(pixels);
  }
  return picture;
}

TEST(GameEndToEnd, HeadlessRunEndsWithZeroAfterTheFrameCount) {
  std::string log;
  EXPECT_EQ(RunGame("--headless --verbose --frames 300", &log), 0);
  EXPECT_NE(log.find("[info] ran 300 frames; ending"), std::string::npos) << "the run ended by its frame count\n"
                                                                          << log;
  // The demo content is what authors learn from: it loads without a single complaint.
  EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

TEST(GameEndToEnd, StartUpLoadsEveryRegistryBeforeTheFirstScene) {
  std::string log;
  ASSERT_EQ(RunGame("--headless --verbose --frames 1", &log), 0);
  // Start-up in its order; the one frame of the logo is flipped only after all of it.
  const char* const steps[] = {
      "start-up: settings read",
      "window icon \"data\\system\\icon.png\", 32 x 32",
      "start-up: platform set up",
      "start-up: button assignments read",
      "common object definitions",
      "start-up: camera types read, type 0 applied",
      "BGM pieces",
      "sprite macros",
      "start-up: progress read",
      "start-up: first scene",
      "ran 1 frames; ending",
  };
  std::size_t from = 0;
  for (const char* step : steps) {
    const std::size_t at = log.find(step, from);
    ASSERT_NE(at, std::string::npos) << "\"" << step << "\" missing or out of order\n" << log;
    from = at;
  }
  // Each registry really holds the demo's entries.
  for (const char* counted : {"common object definitions", "BGM pieces", "sprite macros"}) {
    const std::size_t at = log.find(counted);
    const std::size_t number = log.rfind("start-up: ", at);
    ASSERT_NE(number, std::string::npos);
    EXPECT_GT(std::strtol(log.c_str() + number + std::strlen("start-up: "), nullptr, 10), 0) << counted;
  }
}

TEST(GameEndToEnd, BadOptionIsRefused) { EXPECT_NE(RunGame("--frames lots"), 0); }

// The demo's stages are 0 to 8: --stage 9 would be an empty map with no way out.
TEST(GameEndToEnd, AStageTheContentLacksIsRefusedAndOneItHasStarts) {
  std::string log;
  EXPECT_NE(RunGame("--headless --stage 9 --frames 5", &log), 0);
  EXPECT_NE(log.find("[error] --stage 9: this content has no stage 9 (data\\map\\mp09001.srm is missing)"),
            std::string::npos)
      << log;
  EXPECT_EQ(RunGame("--headless --stage 8 --frames 5", &log), 0) << log;
  EXPECT_EQ(log.find("--stage"), std::string::npos) << log;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GameEndToEnd, RelativePathsAreTakenFromTheFolderTheCommandRunsIn) {
  test::TempDir here;
  std::string log;
  ASSERT_EQ(RunGame("--headless --frames 30 --record run.rec --screenshot-at 3 a.png --screenshot-at 7 b.png", &log,
                    here.path()),
            0)
      << log;
  EXPECT_TRUE(std::filesystem::exists(here.path() / "run.rec"));
  EXPECT_TRUE(std::filesystem::exists(here.path() / "a.png"));
  EXPECT_TRUE(std::filesystem::exists(here.path() / "b.png"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(VQ_GAME_DIR) / "run.rec"));
  // The recording made above replays from the same folder.
  ASSERT_EQ(RunGame("--headless --frames 30 --replay run.rec", &log, here.path()), 0) << log;
}

TEST(GameEndToEnd, UnreadableReplayNamesThePathAndTheReason) {
  test::TempDir here;
  std::string log;
  EXPECT_NE(RunGame("--headless --frames 5 --replay missing.rec", &log, here.path()), 0);
  const std::string expected =
      "\"" + (std::filesystem::canonical(here.path()) / "missing.rec").string() + "\": No such file or directory";
  EXPECT_NE(log.find(expected), std::string::npos) << log;
}

TEST(GameEndToEnd, ScreenshotThatCannotBeWrittenEndsTheRunWithItsReason) {
  test::TempDir here;
  std::string log;
  EXPECT_EQ(RunGame("--headless --frames 20 --screenshot-at 2 no-such-folder/a.png", &log, here.path()), 1);
  EXPECT_NE(log.find("no-such-folder/a.png\": No such file or directory"), std::string::npos) << log;
}

TEST(GameEndToEnd, TerminationSignalEndsTheGameAsClosingTheWindow) {
  test::TempDir here;
  const std::filesystem::path logFile = here.path() / "log.txt";
  // No frame limit: only the signal ends the run; the recording is written on the way out.
  // The signal is sent once frame 3 has ended (its screenshot is there): the game is in its
  // scene loop, catching signals and recording, however slowly the machine runs.
  const std::string command = "cd \"" + here.path().string() + "\" && (\"" + VQ_GAME_EXECUTABLE + "\" --data-dir \"" +
                              VQ_GAME_DIR + "\" --headless --record run.rec --screenshot-at 3 ready.png 2> log.txt & " +
                              "pid=$!; while [ ! -e ready.png ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done; " +
                              "kill -TERM $pid; wait $pid)";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255) << "the exit status of a closed window (-1)\n" << ReadText(logFile);
  EXPECT_EQ(ReadText(logFile).find("[error]"), std::string::npos) << ReadText(logFile);
  const std::string recording = ReadText(here.path() / "run.rec");
  EXPECT_GT(std::count(recording.begin(), recording.end(), '\n'), 4) << "the recording was written at the end";
}

// --frames, --record, --trace and --screenshot-at count the same frames: frame N is the
// frame that polled line N of the recording, across every scene change of the front end
// (a scene's last frame once polled a word without being counted).
TEST(GameEndToEnd, FramesRecordingAndTraceCountTheSameFrames) {
  test::TempDir here;
  std::string log;
  constexpr int kFrames = 2400;
  ASSERT_EQ(RunGame("--headless --autoplay --verbose --frames " + std::to_string(kFrames) +
                        " --record run.rec --trace play.csv",
                    &log, here.path()),
            0)
      << log;
  std::size_t changes = 0;
  for (std::size_t at = log.find(": screen "); at != std::string::npos; at = log.find(": screen ", at + 1)) ++changes;
  ASSERT_GE(changes, 4u) << "the run passes several scene ends\n" << log;
  const std::string recording = ReadText(here.path() / "run.rec");
  std::size_t words = 0;
  std::istringstream lines(recording);
  for (std::string line; std::getline(lines, line);) words += !line.empty() && line[0] != '#';
  EXPECT_EQ(words, static_cast<std::size_t>(kFrames)) << "one pad word per frame, no more";
  // The trace starts on the frame the autopilot saw the first map on, and its frames follow
  // one another to at most the run's last frame.
  const std::size_t entered = log.find(": map mp00001");
  ASSERT_NE(entered, std::string::npos) << log;
  const std::size_t number = log.rfind("autoplay: frame ", entered) + std::strlen("autoplay: frame ");
  const long long firstPlayed = std::strtoll(log.c_str() + number, nullptr, 10);
  std::istringstream trace(ReadText(here.path() / "play.csv"));
  std::string line;
  std::getline(trace, line);
  long long expected = firstPlayed, last = -1;
  while (std::getline(trace, line)) {
    last = std::stoll(line.substr(0, line.find(',')));
    EXPECT_EQ(last, expected) << line;
    expected = last + 1;
  }
  EXPECT_GT(last, firstPlayed);
  EXPECT_LE(last, kFrames - 1);
}

// Paths --replay, --record, --trace and --screenshot-at cannot use: refused at start-up
// (exit status 255) or, for outputs that fail while written, reported with status 1. The
// FIFOs must not block start-up; `timeout` ends the game if one does.
struct badPathCase {
  const char* name;
  // Prepares the folder the game runs in and returns the options naming the path.
  std::function<std::string(const std::filesystem::path& here)> make;
  int status;
  const char* says;
  const char* prefix = "";  // shell commands before the game (limits)
};

class BadPathTest : public ::testing::TestWithParam<badPathCase> {};

TEST_P(BadPathTest, IsRefusedOrReportedWithItsStatus) {
  test::TempDir here;
  const std::string options = GetParam().make(here.path());
  const std::string command = std::string("cd \"") + here.path().string() + "\" && (" + GetParam().prefix +
                              " timeout 300 \"" + VQ_GAME_EXECUTABLE + "\" --data-dir \"" + VQ_GAME_DIR +
                              "\" --headless " + options + " > /dev/null 2> log.txt)";
  const int status = std::system(command.c_str());
  const std::string log = ReadText(here.path() / "log.txt");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().status) << log;
  EXPECT_NE(log.find(GetParam().says), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPathTest,
    ::testing::Values(
        badPathCase{"ReplayFolder",
                    [](const std::filesystem::path& here) {
                      std::filesystem::create_directories(here / "run.rec");
                      return std::string("--frames 5 --replay run.rec");
                    },
                    255, "run.rec\": it is a folder, not a regular file"},
        badPathCase{"ReplayFifo",
                    [](const std::filesystem::path& here) {
                      ::mkfifo((here / "run.rec").c_str(), 0600);
                      return std::string("--frames 5 --replay run.rec");
                    },
                    255, "run.rec\": it is a FIFO, not a regular file"},
        badPathCase{"ReplayDevice", [](const std::filesystem::path&) { return std::string("--replay /dev/zero"); }, 255,
                    "\"/dev/zero\": it is a character device"},
        badPathCase{"ReplayLongLine",
                    [](const std::filesystem::path& here) {
                      test::WriteFile(here / "run.rec", "00000010\n" + std::string(4096, '1'));
                      return std::string("--frames 5 --replay run.rec");
                    },
                    255, "run.rec:2: a line longer than 128 characters"},
        badPathCase{"RecordFolder",
                    [](const std::filesystem::path& here) {
                      std::filesystem::create_directories(here / "run.rec");
                      return std::string("--frames 5 --record run.rec");
                    },
                    255, "run.rec\": it is a folder"},
        badPathCase{"RecordSymbolicLink",
                    [](const std::filesystem::path& here) {
                      test::WriteFile(here / "mine.txt", "mine");
                      std::filesystem::create_symlink(here / "mine.txt", here / "run.rec");
                      return std::string("--frames 5 --record run.rec");
                    },
                    255, "run.rec\": it is a symbolic link"},
        // A node like /dev/full, made here: a fault would replace it, not the system's.
        badPathCase{"RecordDevice",
                    [](const std::filesystem::path& here) {
                      ::mknod((here / "full").c_str(), S_IFCHR | 0666, makedev(1, 7));
                      return std::string("--frames 5 --record full");
                    },
                    255, "full\": it is a character device"},
        badPathCase{"TraceFolder",
                    [](const std::filesystem::path& here) {
                      std::filesystem::create_directories(here / "play.csv");
                      return std::string("--frames 5 --trace play.csv");
                    },
                    255, "play.csv\": it is a folder"},
        badPathCase{
            "TraceFullDevice",
            [](const std::filesystem::path&) { return std::string("--stage 0 --frames 400 --trace /dev/full"); }, 1,
            "could not write the trace \"/dev/full\" completely: No space left on device"},
        badPathCase{"ScreenshotFullDevice",
                    [](const std::filesystem::path&) { return std::string("--frames 5 --screenshot-at 2 /dev/full"); },
                    1, "could not write the screenshot \"/dev/full\" completely"},
        // A full disk, as a file-size limit makes one (the signal it sends is ignored, so
        // writes past the limit fail as on a full disk).
        badPathCase{"RecordingOnAFullDisk",
                    [](const std::filesystem::path&) { return std::string("--frames 12000 --record run.rec"); }, 1,
                    "could not write the input recording", "trap '' XFSZ; ulimit -f 64;"},
        badPathCase{
            "TraceOnAFullDisk",
            [](const std::filesystem::path&) { return std::string("--stage 0 --frames 3000 --trace play.csv"); }, 1,
            "could not write the trace", "trap '' XFSZ; ulimit -f 64;"}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO given to --trace is opened after a line that says start-up waits for its reader;
// the reader gets the trace.
TEST(GameEndToEnd, TraceIntoAFifoSaysItWaitsAndIsRead) {
  test::TempDir here;
  ASSERT_EQ(::mkfifo((here.path() / "play.csv").c_str(), 0600), 0);
  const std::string command = "cd \"" + here.path().string() + "\" && (timeout 300 \"" + VQ_GAME_EXECUTABLE +
                              "\" --data-dir \"" + VQ_GAME_DIR +
                              "\" --headless --stage 0 --frames 200 --trace play.csv 2> log.txt & pid=$!; " +
                              "timeout 300 cat play.csv > read.csv; wait $pid)";
  const int status = std::system(command.c_str());
  const std::string log = ReadText(here.path() / "log.txt");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_NE(log.find("is a FIFO: start-up waits until a program opens it for reading"), std::string::npos) << log;
  const std::string trace = ReadText(here.path() / "read.csv");
  EXPECT_EQ(trace.rfind("frame,map,x,", 0), 0u) << trace;
  EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 10) << trace;
}

// The sound library's own error lines (ALSA's "ALSA lib ..." on a machine without a sound
// card) go to the debug log, not to the terminal; the game says itself when it has no device.
TEST(GameEndToEnd, TheSoundLibrarysOwnErrorLinesStayOffTheTerminal) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = driver ? driver : "";
  unsetenv("SDL_AUDIODRIVER");  // the system's own audio, as a player starts the game
  std::string log;
  const int status = RunGame("--frames 30", &log);
  if (driver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  EXPECT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
}

TEST(GameEndToEnd, RealWindowShowsTheLogo) {
  test::TempDir dir;
  const std::filesystem::path shot = dir.path() / "logo.png";
  // Frame 80 lies in the logo's hold: fully faded in.
  ASSERT_EQ(RunGame("--frames 90 --screenshot-at 80 \"" + shot.string() + "\""), 0);
  const Picture screen = Load(shot);
  ASSERT_EQ(screen.width, 800);
  ASSERT_EQ(screen.height, 480);
  const Picture logo = Load(std::filesystem::path(VQ_GAME_DIR) / "data" / "system" / "teamlogo.png");
  ASSERT_EQ(logo.width, 800) << "the demo content must hold the team logo";
  ASSERT_EQ(logo.height, 480);
  double difference = 0;
  for (std::size_t i = 0; i < screen.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) difference += std::abs(int(screen.rgba[i + c]) - int(logo.rgba[i + c]));
  }
  const double mean = difference / (800.0 * 480.0 * 3.0);
  EXPECT_LT(mean, 4.0) << "the screen should show the logo as it is";
}

}  // namespace
}  // namespace vq
