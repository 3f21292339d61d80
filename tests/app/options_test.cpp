// Command-line options: relative paths are taken from the folder the command was run in,
// --screenshot-at may be repeated, and a screenshot the run never reaches is refused.
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/test_support.h"

namespace vq {
namespace {

// The vector is taken by value, so inserting the program name as argv[0] leaves the caller's list
// unchanged; its size becomes argc.
std::optional<launchOptions> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "quellvarinostrade");
  return ParseLaunchOptions(static_cast<int>(args.size()), args.data(), error);
}

// Runs the test body inside a temporary folder and returns to the old one afterwards.
class OptionsTest : public ::testing::Test {
 protected:
  // The current folder is process-wide, so every relative path the parser meets in a test resolves
  // inside dir_.
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  // Restoring here, before dir_ is destroyed, keeps the process out of a folder that is about to
  // be removed.
  void TearDown() override { std::filesystem::current_path(old_); }
  std::filesystem::path Here(const char* name) const {
    // canonical resolves any symbolic link in the temporary folder's own path, so the expected
    // value has the same absolute, normalized form the parser yields.
    return (std::filesystem::canonical(dir_.path()) / name).lexically_normal();
  }
  // Declared before old_, so it is destroyed after it, and only once TearDown has left it.
  test::TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(OptionsTest, RelativePathsAreTakenFromTheCurrentFolder) {
  std::string error;
  const auto options = Parse({"--record", "run.rec", "--replay", "sub/../in.rec", "--trace", "t.csv", "--data-dir",
                              "game", "--screenshot-at", "3", "shot.png"},
                             error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->recordPath, Here("run.rec").string());
  // sub does not exist, so "sub/../in.rec" can become in.rec only by lexical normalization, not by
  // asking the file system.
  EXPECT_EQ(options->replayPath, Here("in.rec").string());
  EXPECT_EQ(options->tracePath, Here("t.csv").string());
  EXPECT_EQ(options->dataDir, Here("game").string());
  ASSERT_EQ(options->screenshots.size(), 1u);
  EXPECT_EQ(options->screenshots[0].path, Here("shot.png").string());
}

TEST_F(OptionsTest, AbsolutePathsAreKept) {
  std::string error;
  const auto options = Parse({"--record", "/var/tmp/run.rec"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->recordPath, "/var/tmp/run.rec");
}

TEST_F(OptionsTest, ScreenshotsMayBeRepeatedInTheirOrder) {
  std::string error;
  const auto options =
      Parse({"--frames", "100", "--screenshot-at", "10", "/a.png", "--screenshot-at", "99", "/b.png"}, error);
  ASSERT_TRUE(options) << error;
  ASSERT_EQ(options->screenshots.size(), 2u);
  EXPECT_EQ(options->screenshots[0].frame, 10);
  EXPECT_EQ(options->screenshots[0].path, "/a.png");
  EXPECT_EQ(options->screenshots[1].frame, 99);
  EXPECT_EQ(options->screenshots[1].path, "/b.png");
}

TEST_F(OptionsTest, RefusedOptionsNameTheProblem) {
  struct Case {
    std::vector<const char*> args;
    const char* errorPart;
  };
  // In the second case --frames follows the screenshot, so the frame check is made once all
  // options are read and names the limit it failed against.
  const Case cases[] = {
      // A run of 100 frames shows frames 0..99: frame 100 is never drawn.
      {{"--frames", "100", "--screenshot-at", "100", "/x.png"}, "the run ends before that frame"},
      {{"--screenshot-at", "5", "/x.png", "--frames", "5"}, "--frames 5"},
      {{"--screenshot-at", "-1", "/x.png"}, "needs a frame number"},
      {{"--screenshot-at", "4"}, "needs two values"},
      {{"--record", ""}, "needs a path"},
      {{"--replay"}, "needs a value"},
      {{"--screenshot-size", "800"}, "needs a size WxH"},
      {{"--screenshot-size", "0x480"}, "needs a size WxH"},
      {{"--screenshot-size", "800x-1"}, "needs a size WxH"},
      {{"--screenshot-size", "20000x480"}, "needs a size WxH"},
      {{"--screenshot-size"}, "needs a value"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Each case starts with a fresh error string, so a message left over from an earlier case
    // cannot satisfy the check.
    EXPECT_FALSE(Parse(c.args, error)) << c.errorPart;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
}

TEST_F(OptionsTest, ScreenshotSizeIsWidthByHeight) {
  std::string error;
  const auto options = Parse({"--screenshot-size", "1600x960"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->screenshotWidth, 1600);
  EXPECT_EQ(options->screenshotHeight, 960);
  // error is reused from the successful parse above; an empty argument list must still parse.
  const auto none = Parse({}, error);
  ASSERT_TRUE(none) << error;
  EXPECT_EQ(none->screenshotWidth, 0) << "the picture's own size by default";
}

TEST_F(OptionsTest, ScreenshotWithoutFrameLimitIsAccepted) {
  std::string error;
  // With no --frames there is no last frame to check the screenshot against, so any frame number
  // is kept.
  const auto options = Parse({"--screenshot-at", "100000", "/x.png"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->screenshots.at(0).frame, 100000);
}

}  // namespace
}  // namespace vq
