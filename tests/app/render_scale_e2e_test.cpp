// The game on the demo content, real backend off-screen, at RenderScale 1 and 2: the logo,
// the title, a stage and a weapon select drawn at 1600 x 960 and reduced to 800 x 480 show
// the same screen as at 800 x 480 (the layout is in game units at every scale), within what
// finer edges and letters change.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

Picture Load(const fs::path& path) {
  Picture picture;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
  if (pixels) {
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(pixels);
  }
  return picture;
}

// Runs the game with the demo content in a folder of its own whose config.ini sets the
// render scale; returns the exit status, the log in *log.
int RunAtScale(int scale, const std::string& arguments, const fs::path& folder, std::string* log) {
  fs::create_directories(folder);
  fs::copy_file(fs::path(VQ_GAME_DIR) / "data.dat", folder / "data.dat", fs::copy_options::overwrite_existing);
  std::ofstream(folder / "config.ini") << "[Graphic_Config]\nvsync=0\nRenderScale=" << scale << "\n";
  const fs::path logFile = folder / "log.txt";
  const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LANG=C LC_ALL=C \"" +
                              std::string(VQ_GAME_EXECUTABLE) + "\" --data-dir \"" + folder.string() + "\" --verbose " +
                              arguments + " > /dev/null 2> \"" + logFile.string() + "\"";
  const int status = std::system(command.c_str());
  std::ifstream in(logFile);
  std::stringstream text;
  text << in.rdbuf();
  *log = text.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// Mean over the pixels of the largest channel difference, and the share of pixels whose
// largest difference is above 64.
struct difference {
  double mean = 0.0;
  double farShare = 0.0;
};
difference Compare(const Picture& a, const Picture& b) {
  difference d;
  const std::size_t pixels = a.rgba.size() / 4;
  std::size_t far = 0;
  double total = 0.0;
  for (std::size_t i = 0; i < pixels; ++i) {
    int largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]));
    total += largest;
    if (largest > 64) ++far;
  }
  d.mean = total / static_cast<double>(pixels);
  d.farShare = static_cast<double>(far) / static_cast<double>(pixels);
  return d;
}

TEST(RenderScaleEndToEnd, ScreensAtScale2ReducedMatchScale1) {
  test::TempDir dir;
  struct run {
    const char* arguments;
    std::vector<std::pair<int, const char*>> shots;  // frame, screen
  };
  const run runs[] = {
      {"--autoplay --frames 401", {{60, "logo"}, {150, "title"}, {400, "stage 0"}}},
      {"--stage 1 --autoplay --frames 121", {{120, "weapon select"}}},
  };
  for (const run& r : runs) {
    Picture pictures[2][3];
    for (int scale : {1, 2}) {
      const fs::path folder = dir.path() / ("scale" + std::to_string(scale));
      std::string arguments = r.arguments;
      for (const auto& [frame, screen] : r.shots) {
        arguments += " --screenshot-at " + std::to_string(frame) + " \"" +
                     (folder / (std::to_string(frame) + ".png")).string() + "\"";
      }
      if (scale != 1) arguments += " --screenshot-size 800x480";
      std::string log;
      ASSERT_EQ(RunAtScale(scale, arguments, folder, &log), 0) << log;
      // The scale is logged, and the picture is drawn at it (the window of a fixed scale
      // is kept to the off-screen display's 1024 x 768, so the picture is scaled into it).
      EXPECT_NE(log.find(scale == 1 ? "render scale 1.00: picture 800 x 480" : "render scale 2.00: picture 1600 x 960"),
                std::string::npos)
          << log;
      for (std::size_t k = 0; k < r.shots.size(); ++k) {
        pictures[scale - 1][k] = Load(folder / (std::to_string(r.shots[k].first) + ".png"));
        ASSERT_EQ(pictures[scale - 1][k].width, 800) << r.shots[k].second;
        ASSERT_EQ(pictures[scale - 1][k].height, 480) << r.shots[k].second;
      }
    }
    for (std::size_t k = 0; k < r.shots.size(); ++k) {
      SCOPED_TRACE(r.shots[k].second);
      const difference d = Compare(pictures[0][k], pictures[1][k]);
      std::printf("%s: scale 2 reduced against scale 1: mean difference %.2f, %.2f%% of pixels above 64\n",
                  r.shots[k].second, d.mean, 100.0 * d.farShare);
      EXPECT_LT(d.mean, 3.0);
      EXPECT_LT(d.farShare, 0.01);
    }
  }
}

}  // namespace
}  // namespace vq
