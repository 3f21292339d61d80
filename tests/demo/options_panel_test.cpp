// The demo's options screen: each difficulty label, highlight included, lies inside the
// panel of the background it is drawn on, for every language. Measured on the pictures the
// game loads: the opaque extent of each label cell of k_menu.png at the x the screen draws
// it, against the panel's gold border found in option.png on the same row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image_table.h"

namespace {

namespace fs = std::filesystem;

struct picture {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

picture Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  picture p;
  EXPECT_TRUE(vq::platform::DecodePicture(bytes, p.rgba, p.width, p.height)) << path;
  return p;
}

// The panel border is drawn in gold (232, 176, 74) over a dark fill.
bool Gold(const std::uint8_t* px) { return px[0] > 150 && px[1] > 100 && px[2] < 130 && px[0] - px[2] > 80; }

TEST(OptionsPanel, DifficultyLabelsAndHighlightsStayInsideThePanel) {
  const fs::path data = fs::path(VQ_DEMO_GAME_DIR) / "data";
  const int drawX[3] = {398, 465, 532};  // where the options screen draws difficulty d
  const int drawY = 138;
  for (const char* language : {"Japanese", "English", "French"}) {
    SCOPED_TRACE(language);
    const fs::path folder = data / "language" / language / "system";
    const picture sheet = Load(folder / "k_menu.png");
    const picture background =
        Load(fs::exists(folder / "option.png") ? folder / "option.png" : data / "system/option.png");
    ASSERT_GE(sheet.height, 256);
    ASSERT_EQ(background.width, 800);
    for (int row : {192, 224}) {  // selected and normal images
      for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE("difficulty " + std::to_string(d) + ", row " + std::to_string(row));
        int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
        for (int y = row; y < row + 32; ++y) {
          for (int x = 128 * d; x < 128 * d + 128; ++x) {
            if (sheet.At(x, y)[3] == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
        }
        ASSERT_GE(right, 0) << "the label draws something";
        const int screenLeft = drawX[d] + left - 128 * d, screenRight = drawX[d] + right - 128 * d;
        EXPECT_LT(screenRight, drawX[d] + 67) << "labels 67 pixels apart must not overlap";
        for (int y = drawY + top - row; y <= drawY + bottom - row; ++y) {
          int border = -1;
          for (int x = screenLeft; x < background.width && border < 0; ++x) {
            if (Gold(background.At(x, y))) border = x;
          }
          ASSERT_GT(border, 0) << "the panel's right border on row " << y;
          EXPECT_LT(screenRight, border - 1) << "the label reaches the border on row " << y;
          int leftBorder = -1;
          for (int x = screenLeft; x >= 0 && leftBorder < 0; --x) {
            if (Gold(background.At(x, y))) leftBorder = x;
          }
          EXPECT_GT(screenLeft, leftBorder) << "the label starts inside the panel on row " << y;
        }
      }
    }
  }
}

}  // namespace
