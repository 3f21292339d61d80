// The game executable end to end on the demo content: the real backend off-screen
// shows the team logo; the headless backend runs a fixed number of frames.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace vq {
namespace {

int RunGame(const std::string& arguments) {
  const std::string command = std::string("\"") + VQ_GAME_EXECUTABLE + "\" --data-dir \"" + VQ_GAME_DIR + "\" " +
                              arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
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

TEST(GameEndToEnd, HeadlessRunEndsWithZeroAfterTheFrameCount) { EXPECT_EQ(RunGame("--headless --frames 300"), 0); }

TEST(GameEndToEnd, BadOptionIsRefused) { EXPECT_NE(RunGame("--frames lots"), 0); }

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
