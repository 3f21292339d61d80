// Text: code page 932 decoding, glyph layout on the recorded draw list, and real
// pixels from the off-screen window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace vq {
namespace {

std::u32string Decode(const char* bytes) {
  const int length = static_cast<int>(std::strlen(bytes));
  std::vector<char32_t> out(static_cast<std::size_t>(length) + 1);
  int count = 0;
  DecodeCp932(bytes, length, out.data(), count);
  return std::u32string(out.data(), static_cast<std::size_t>(count));
}

TEST(TextTest, DecodesCodePage932) {
  struct Case {
    const char* bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"Hello", U"Hello"},     {"\x82\xa0\x82\xa2", U"\u3042\u3044"},  // hiragana a, i
      {"\x87\x40", U"\u2460"},                                         // circled one: only in the Windows code page
      {"\\", U"\\"},                                                   // a backslash, not a yen sign
      {"\xb1", U"\uff71"},                                             // half-width katakana a
      {"A\x82", U"A\ufffd"},                                           // a lead byte cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << "bytes " << c.bytes;
}

TEST(TextTest, GlyphsAdvanceAndSpacingAddsUp) {
  test::StartHeadlessPlatform();
  SetFontSize(0);
  EXPECT_EQ(GetFontSize(), 16) << "size 0 selects the default";
  SetFontSpace(0);
  ClearDrawScreen();
  ASSERT_EQ(DrawString(100, 50, "AB", GetColor(255, 0, 0)), 0);
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_LT(quads[0].x[0], quads[1].x[0]);
  EXPECT_GE(quads[0].y[0], 50.0f);
  EXPECT_LT(quads[0].y[2], 50.0f + 17) << "glyphs sit inside the line";
  EXPECT_EQ(quads[0].r, 255);
  EXPECT_EQ(quads[0].g, 0) << "the colour tints the glyph";

  const int plain = GetDrawStringWidth("AB", 2);
  SetFontSpace(3);
  EXPECT_EQ(GetDrawStringWidth("AB", 2), plain + 6) << "the spacing follows every character";
  SetFontSpace(0);
  SetFontSize(32);
  EXPECT_GT(GetDrawStringWidth("AB", 2), plain) << "a bigger font is wider";
  SetFontSize(0);

  int r = 0, g = 0, b = 0;
  GetDrawBright(&r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 255) << "drawing text leaves the draw colour as it was";
}

TEST(TextTest, RealWindowShowsTheText) {
  PlatformEnd();
  SetBackendKind(BackendKind::Sdl);
  ASSERT_EQ(PlatformInit(), 0) << "the off-screen window must open";
  ClearDrawScreen();
  SetFontSize(32);
  DrawString(10, 10, "\x82\xa0 Quell", GetColor(255, 255, 255));
  SetFontSize(0);
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(CaptureScreen(rgba, width, height));
  int lit = 0, litOutside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool bright = rgba[(static_cast<std::size_t>(y) * width + x) * 4] > 128;
      const bool inside = x >= 10 && x < 200 && y >= 10 && y < 50;
      (inside ? lit : litOutside) += bright ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 100) << "the glyphs cover pixels of the text line";
  EXPECT_EQ(litOutside, 0) << "nothing is drawn elsewhere";
  PlatformEnd();
  SetBackendKind(BackendKind::Headless);
}

}  // namespace
}  // namespace vq
