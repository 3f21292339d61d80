// Text: code page 932 decoding, glyph layout on the recorded draw list, and real
// pixels from the off-screen window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/glyph_atlas.h"
#include "platform/log.h"

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace vq {
namespace {

// Runs DecodeCp932 over a NUL-terminated byte string and keeps only the number of code points it
// reports through count. The buffer has one slot per input byte plus one, which is enough as long
// as no byte yields more than one code point.
std::u32string Decode(const char* bytes) {
  const int length = static_cast<int>(std::strlen(bytes));
  std::vector<char32_t> out(static_cast<std::size_t>(length) + 1);
  int count = 0;
  DecodeCp932(bytes, length, out.data(), count);
  return std::u32string(out.data(), static_cast<std::size_t>(count));
}

// Table-driven: each case compares the whole decoded string, so an extra or missing code point
// fails as surely as a wrong one.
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
  // Streaming the raw bytes into the message identifies which case failed.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << "bytes " << c.bytes;
}

TEST(TextTest, GlyphsAdvanceAndSpacingAddsUp) {
  test::StartHeadlessPlatform();
  // Size 0 is not a literal size; the next line checks that it reads back as 16.
  SetFontSize(0);
  EXPECT_EQ(GetFontSize(), 16) << "size 0 selects the default";
  SetFontSpace(0);
  ClearDrawScreen();
  // The draw must report 0, and each character becomes one quad on the headless draw list, so "AB"
  // gives exactly two.
  ASSERT_EQ(DrawString(100, 50, "AB", GetColor(255, 0, 0)), 0);
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), 2u);
  // Corner 0 is used as each quad's leading corner and y[2] as its lower edge. The lower edge must
  // stay above 50 + 17, one pixel past the 16-pixel size.
  EXPECT_LT(quads[0].x[0], quads[1].x[0]);
  EXPECT_GE(quads[0].y[0], 50.0f);
  EXPECT_LT(quads[0].y[2], 50.0f + 17) << "glyphs sit inside the line";
  EXPECT_EQ(quads[0].r, 255);
  EXPECT_EQ(quads[0].g, 0) << "the colour tints the glyph";

  // Both characters are measured at spacing 0. At spacing 3 the width grows by 6, which is 3 for
  // each of the two characters, so the last one gets spacing too.
  const int plain = GetDrawStringWidth("AB", 2);
  SetFontSpace(3);
  EXPECT_EQ(GetDrawStringWidth("AB", 2), plain + 6) << "the spacing follows every character";
  SetFontSpace(0);
  SetFontSize(32);
  EXPECT_GT(GetDrawStringWidth("AB", 2), plain) << "a bigger font is wider";
  SetFontSize(0);

  // A sum of 765 means all three channels are back at 255 after the red draw.
  int r = 0, g = 0, b = 0;
  GetDrawBright(&r, &g, &b);
  EXPECT_EQ(r + g + b, 3 * 255) << "drawing text leaves the draw colour as it was";
}

// Kanji of code page 932, lead byte 0x89, in order (all assigned): distinct characters.
std::string Kanji(int first, int count) {
  // Each character is two bytes, the lead 0x89 and the trail 0x40 + i. For example, Kanji(0, 2)
  // gives 89 40 89 41: four bytes, two characters.
  std::string out;
  for (int i = first; i < first + count; ++i) {
    out += '\x89';
    out += static_cast<char>(0x40 + i);  // trail byte; the tests keep clear of 0x7f, which is none
  }
  return out;
}

constexpr int kAtlasTexels = 1024;  // side of the atlas page

// The atlas texels a glyph quad samples, from its texture coordinates.
platform::atlasRect TexelRect(const platform::Quad2D& q) {
  // The smallest and largest of the four coordinates give the sampled box whatever the corner
  // order. For example, u from 0.25 to 0.2578125 gives x 256 and width 8.
  const float u0 = *std::min_element(q.u, q.u + 4), u1 = *std::max_element(q.u, q.u + 4);
  const float v0 = *std::min_element(q.v, q.v + 4), v1 = *std::max_element(q.v, q.v + 4);
  // Each edge is rounded on its own and the size is taken as a difference, so the rectangle is in
  // whole texels and compares exactly with an upload rectangle.
  const int x = static_cast<int>(std::lround(u0 * kAtlasTexels)), y = static_cast<int>(std::lround(v0 * kAtlasTexels));
  return {x, y, static_cast<int>(std::lround(u1 * kAtlasTexels)) - x,
          static_cast<int>(std::lround(v1 * kAtlasTexels)) - y};
}

// Puts the region a texture upload covered into the same x, y, width, height form as TexelRect.
platform::atlasRect Sent(const platform::textureUpload& upload) {
  return {upload.x, upload.y, upload.width, upload.height};
}

// Edges may coincide, so a rectangle counts as inside itself.
bool Inside(const platform::atlasRect& inner, const platform::atlasRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// A fresh headless platform (and with it an empty atlas page) at the default font size.
void StartWithEmptyAtlas() {
  test::StartHeadlessPlatform();
  SetFontSize(0);
  SetFontSpace(0);
}

TEST(TextTest, PreparingPutsExactlyTheDistinctGlyphsIntoTheAtlasAndTheDrawAddsNone) {
  StartWithEmptyAtlas();
  ClearDrawScreen();
  // Drawing A first means the baseline stats and upload count below are taken after the atlas
  // already exists. The preparation is then measured on its own.
  DrawString(0, 0, "A", GetColor(255, 255, 255));                                  // the atlas exists and holds A
  const std::string text = Kanji(0, 1) + Kanji(1, 1) + Kanji(0, 1) + Kanji(2, 1);  // three distinct, one twice
  const glyphAtlasStats before = GlyphAtlasStats();
  const std::size_t uploadsBefore = platform::HeadlessTextureUploads().size();

  // PrepareText returns how many glyphs it newly added: four characters with one repeated give 3.
  EXPECT_EQ(PrepareText(text, 0), 3);
  EXPECT_EQ(GlyphAtlasStats().glyphs, before.glyphs + 3);
  ASSERT_EQ(platform::HeadlessTextureUploads().size(), uploadsBefore + 1) << "one update for the whole text";
  const platform::atlasRect sent = Sent(platform::HeadlessTextureUploads().back());
  EXPECT_EQ(PrepareText(text, 0), 0) << "a prepared text adds nothing";
  EXPECT_EQ(GetFontSize(), 16) << "preparing leaves the drawing size alone";

  ClearDrawScreen();
  ASSERT_EQ(DrawString(10, 20, text.c_str(), GetColor(255, 255, 255)), 0);
  EXPECT_EQ(GlyphAtlasStats().glyphs, before.glyphs + 3) << "the draw rasterised nothing";
  EXPECT_EQ(platform::HeadlessTextureUploads().size(), uploadsBefore + 1) << "the draw sent nothing";
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(TexelRect(quads[0]), TexelRect(quads[2])) << "the same character, the same texels";
  platform::atlasRect glyphs;
  // The repeated character adds nothing to the union, because its texels equal those of quad 0.
  for (const platform::Quad2D& q : quads) glyphs = platform::UniteRects(glyphs, TexelRect(q));
  EXPECT_EQ(sent, glyphs) << "the update is the union of the new glyphs, not the page and not A";
  // The upload must be under 1% of the page, that is, under 1024 * 1024 / 100 = 10485 texels.
  EXPECT_LT(sent.width * sent.height, kAtlasTexels * kAtlasTexels / 100);

  // Size 24 makes new glyphs. Then -3 falls back to the default 16, so the call without a size
  // finds Kanji(5, 1) already there and adds 0.
  EXPECT_EQ(PrepareText(text, 24), 3) << "another size is another set of glyphs";
  EXPECT_EQ(PrepareText(Kanji(5, 1), -3), 1) << "0 or less: the default size";
  EXPECT_EQ(PrepareText(Kanji(5, 1)), 0) << "without a size: the current one (the default)";
  EXPECT_EQ(PrepareText("", 0), 0);
}

TEST(TextTest, TextDrawnWithNewGlyphsSendsOnlyTheirRectangle) {
  StartWithEmptyAtlas();
  ClearDrawScreen();
  DrawString(0, 0, "AB", GetColor(255, 255, 255));
  const std::size_t uploadsBefore = platform::HeadlessTextureUploads().size();
  ClearDrawScreen();
  const std::string text = "AB" + Kanji(10, 2);
  // Quads 0 and 1 are the A and B cached by the earlier draw. Quads 2 and 3 are the new kanji, and
  // only their union may be uploaded.
  DrawString(0, 0, text.c_str(), GetColor(255, 255, 255));
  ASSERT_EQ(platform::HeadlessTextureUploads().size(), uploadsBefore + 1);
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_EQ(Sent(platform::HeadlessTextureUploads().back()),
            platform::UniteRects(TexelRect(quads[2]), TexelRect(quads[3])))
      << "A and B were sent before";
  ClearDrawScreen();
  DrawString(0, 0, text.c_str(), GetColor(255, 255, 255));
  EXPECT_EQ(platform::HeadlessTextureUploads().size(), uploadsBefore + 1) << "a warm draw sends nothing";
}

// At 256 pixels a page holds about 16 kanji: the full-page paths are reached quickly.
constexpr int kHugeSize = 256;

TEST(TextTest, APageFilledByEarlierTextStartsAfreshAndTheLineIsDrawnWhole) {
  StartWithEmptyAtlas();
  SetFontSize(kHugeSize);
  const std::string earlier = Kanji(20, 12);
  // The page starts empty here, so this count is the capacity for these twelve glyphs at 256
  // pixels.
  ASSERT_EQ(PrepareText(earlier), 12) << "an empty page holds twelve";
  ClearDrawScreen();
  DrawString(0, 0, earlier.c_str(), GetColor(255, 255, 255));
  std::vector<platform::atlasRect> earlierRects;
  // The texels of the earlier glyphs are recorded now, before the restart frees their places on
  // the page.
  for (const platform::Quad2D& q : platform::HeadlessDrawList()) earlierRects.push_back(TexelRect(q));
  const glyphAtlasStats before = GlyphAtlasStats();

  ClearDrawScreen();
  // The trail bytes 0x68 to 0x73 do not overlap the earlier 0x54 to 0x5f, so all twelve glyphs are
  // new.
  const std::string line = Kanji(40, 12);  // does not fit beside the first twelve
  DrawString(0, 0, line.c_str(), GetColor(255, 255, 255));
  // The default size is restored right after the draw so that later steps and tests start at 16.
  SetFontSize(0);
  EXPECT_EQ(GlyphAtlasStats().restarts, before.restarts + 1);
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), 12u) << "no glyph of the line is lost to the restart";
  std::set<std::pair<int, int>> corners;
  for (const platform::Quad2D& q : quads) {
    // Every quad must still hold a valid image after the restart, not one released with the old
    // page.
    EXPECT_TRUE(IsValidGraph(q.image)) << "no glyph is drawn through a released image";
    corners.insert({TexelRect(q).x, TexelRect(q).y});
  }
  EXPECT_EQ(corners.size(), 12u) << "twelve characters, twelve places on the page";
  const platform::atlasRect sent = Sent(platform::HeadlessTextureUploads().back());
  // The final upload must cover the old glyphs' texels, which the restart cleared, as well as
  // every new glyph.
  for (const platform::atlasRect& r : earlierRects) EXPECT_TRUE(Inside(r, sent)) << "the cleared texels are sent too";
  for (const platform::Quad2D& q : quads) EXPECT_TRUE(Inside(TexelRect(q), sent));
}

TEST(TextTest, ATextBiggerThanThePageKeepsWhatFitsFromItsStart) {
  StartWithEmptyAtlas();
  std::vector<std::string> warnings;
  // The lambda holds warnings by reference. It keeps messages at Warning and at any level ordered
  // below it.
  SetLogSink([&](LogLevel level, const std::string& text) {
    if (level <= LogLevel::Warning) warnings.push_back(text);
  });
  SetFontSize(kHugeSize);
  const std::string text = Kanji(0, 40);
  const int restarts = GlyphAtlasStats().restarts;
  const int fits = PrepareText(text);
  // Some but not all of the forty glyphs fit, so the result is strictly between 8 and 40.
  EXPECT_GT(fits, 8);
  EXPECT_LT(fits, 40);
  EXPECT_EQ(PrepareText(text), 0) << "nothing more fits, and what is there stays";
  EXPECT_EQ(GlyphAtlasStats().restarts, restarts) << "a text never pushes out its own glyphs while prepared";
  // Kanji(100, 2) uses trail bytes 0xa4 and 0xa5, which are new glyphs, so the full page must
  // restart to hold them.
  EXPECT_EQ(PrepareText(Kanji(100, 2)), 2) << "another text's glyphs push them out once";
  EXPECT_EQ(GlyphAtlasStats().restarts, restarts + 1);
  EXPECT_EQ(PrepareText(text), fits) << "and the first text's in turn";

  ClearDrawScreen();
  // The text is drawn twice. The list checked is the second draw's, and the warning must still
  // appear only once across the whole test.
  DrawString(0, 0, text.c_str(), GetColor(255, 255, 255));
  ClearDrawScreen();
  DrawString(0, 0, text.c_str(), GetColor(255, 255, 255));
  SetFontSize(0);
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(static_cast<int>(quads.size()), fits) << "as many as an empty page holds";
  // Strictly rising x positions show that the drawn characters form one run from the start of the
  // text.
  for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].x[0], quads[i - 1].x[0]) << "from the start";
  EXPECT_LT(quads[0].x[0], static_cast<float>(kHugeSize)) << "the first character is drawn";
  int tooMuch = 0;
  for (const std::string& w : warnings)
    tooMuch += w.find("needs more room than the glyph atlas has") != std::string::npos;
  EXPECT_EQ(tooMuch, 1) << "logged once, not every frame";
  // The sink is reset before warnings goes out of scope, since the lambda refers to that vector.
  SetLogSink(nullptr);
}

TEST(TextTest, RealWindowShowsTheText) {
  // The headless platform is ended before the backend kind changes, and PlatformInit then opens
  // the SDL window.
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
      // Only the red byte of each RGBA pixel is read, at index (y * width + x) * 4. A white glyph
      // pixel is above 128 there.
      const bool bright = rgba[(static_cast<std::size_t>(y) * width + x) * 4] > 128;
      // The box from (10, 10) to (199, 49) is the area the 32-pixel line starting at (10, 10) is
      // expected to occupy.
      const bool inside = x >= 10 && x < 200 && y >= 10 && y < 50;
      (inside ? lit : litOutside) += bright ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 100) << "the glyphs cover pixels of the text line";
  EXPECT_EQ(litOutside, 0) << "nothing is drawn elsewhere";
  PlatformEnd();
  // Switches back to headless so that later tests get the recorded draw list again.
  SetBackendKind(BackendKind::Headless);
}

}  // namespace
}  // namespace vq
