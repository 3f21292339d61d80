// The game executable end to end on the demo content: the real backend off-screen
// shows the team logo; the headless backend runs a fixed number of frames.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
  const std::string command = "cd \"" + here.path().string() + "\" && (\"" + VQ_GAME_EXECUTABLE + "\" --data-dir \"" +
                              VQ_GAME_DIR + "\" --headless --record run.rec 2> log.txt & " +
                              "pid=$!; sleep 1; kill -TERM $pid; wait $pid)";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255) << "the exit status of a closed window (-1)";
  EXPECT_EQ(ReadText(logFile).find("[error]"), std::string::npos) << ReadText(logFile);
  const std::string recording = ReadText(here.path() / "run.rec");
  EXPECT_GT(std::count(recording.begin(), recording.end(), '\n'), 2) << "the recording was written at the end";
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
