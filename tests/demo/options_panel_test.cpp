// The demo's front-end pictures against the places the engine draws them, for every language.
// Options screen: each difficulty label, highlight included, and each key prompt lie inside
// the panel of the background they are drawn on (a prompt also below the EXIT row). Weapon
// select: each help text keeps to the part of its cell that is on screen where it stops, and the
// panel ends above the bottom band. Measured on the pictures the game loads: the opaque extent
// of each cell at the place the screen draws it, against the panel's gold border found in
// option.png on the same row.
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

// Opaque extent (left, top, right, bottom) of the atlas cell (x, y, w, h); right < 0 when empty.
struct extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
extent Opaque(const picture& p, int x0, int y0, int w, int h) {
  extent e;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (p.At(x, y)[3] == 0) continue;
      e.left = std::min(e.left, x), e.right = std::max(e.right, x);
      e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
    }
  }
  return e;
}

const char* const kLanguages[] = {"Japanese", "English", "French"};

// A picture of data/system/ with words: the language's own copy when it has one.
picture LanguagePicture(const char* language, const char* name) {
  const fs::path data = fs::path(VQ_DEMO_GAME_DIR) / "data";
  const fs::path own = data / "language" / language / "system" / name;
  return Load(fs::exists(own) ? own : data / "system" / name);
}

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

// While keys are assigned the screen draws prompt k (k_menu.png row k, 416 x 32) at (202, 384)
// over the rows; the EXIT row is drawn from y 368 to 400.
TEST(OptionsPanel, KeyPromptsStayInsideThePanelBelowTheExitRow) {
  constexpr int kPromptX = 202, kPromptY = 384, kExitRowEnd = 400;
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const picture sheet = LanguagePicture(language, "k_menu.png");
    const picture background = LanguagePicture(language, "option.png");
    ASSERT_EQ(background.width, 800);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("prompt " + std::to_string(k));
      const extent e = Opaque(sheet, 0, 32 * k, 416, 32);
      ASSERT_GE(e.right, 0) << "the prompt draws something";
      const int left = kPromptX + e.left, right = kPromptX + e.right;
      const int top = kPromptY + e.top - 32 * k, bottom = kPromptY + e.bottom - 32 * k;
      EXPECT_GE(top, kExitRowEnd) << "the prompt covers the EXIT row";
      for (int y = top; y <= bottom; ++y) {
        int leftBorder = -1, rightBorder = -1;
        for (int x = left; x >= 0 && leftBorder < 0; --x) {
          if (Gold(background.At(x, y))) leftBorder = x;
        }
        for (int x = right; x < background.width && rightBorder < 0; ++x) {
          if (Gold(background.At(x, y))) rightBorder = x;
        }
        EXPECT_GT(leftBorder, 0) << "no border left of the prompt on row " << y;
        EXPECT_GT(rightBorder, 0) << "no border right of the prompt on row " << y;
      }
      int borderBelow = -1;
      for (int y = bottom + 1; y < background.height && borderBelow < 0; ++y) {
        if (Gold(background.At((left + right) / 2, y))) borderBelow = y;
      }
      EXPECT_GT(borderBelow, bottom) << "the panel's lower border under the prompt";
    }
  }
}

// The weapon select slides its help texts in and stops them at x -32 (text 0, select01.png
// (192, 0, 272, 32)) and x 640 (text 1, (192, 32, 192, 32)); its panel ((320, 128, 704, 128))
// is drawn at (97, 337) and the bottom band covers the screen from y 448.
TEST(WeaponSelectPicture, HelpTextsAndPanelStayOnScreen) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const picture atlas = LanguagePicture(language, "select01.png");
    const extent text0 = Opaque(atlas, 192, 0, 272, 32);
    ASSERT_GE(text0.right, 0);
    EXPECT_GE(-32 + text0.left - 192, 0) << "text 0 starts left of the screen";
    EXPECT_LT(-32 + text0.right - 192, 800);
    const extent text1 = Opaque(atlas, 192, 32, 192, 32);
    ASSERT_GE(text1.right, 0);
    EXPECT_LT(640 + text1.right - 192, 800) << "text 1 runs past the right edge";
    const extent panel = Opaque(atlas, 320, 128, 704, 128);
    ASSERT_GE(panel.right, 0);
    EXPECT_LT(337 + panel.bottom - 128, 448) << "the panel runs under the bottom band";
    EXPECT_LT(97 + panel.right - 320, 800) << "the panel runs past the right edge";
  }
}

}  // namespace
