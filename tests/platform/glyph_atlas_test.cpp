// The glyph atlas bookkeeping: rectangle unions, where glyphs are placed on the page and
// which rectangle a texture update must send.
#include "platform/glyph_atlas.h"

#include <gtest/gtest.h>

namespace vq::platform {
namespace {

// Rectangles here read as x, y, width, height; a zero width or height makes a rectangle empty, as
// in {10, 10, 0, 7}.
TEST(GlyphAtlasTest, UniteRectsCoversBothAndIgnoresEmptyOnes) {
  struct Case {
    const char* name;
    atlasRect a, b, expected;
  };
  const Case cases[] = {
      {"both empty", {}, {}, {}},
      {"empty left keeps right", {}, {3, 4, 5, 6}, {3, 4, 5, 6}},
      {"empty right keeps left", {3, 4, 5, 6}, {10, 10, 0, 7}, {3, 4, 5, 6}},
      {"side by side on one row", {0, 0, 10, 12}, {11, 0, 8, 9}, {0, 0, 19, 12}},
      {"rows apart", {500, 0, 10, 12}, {0, 13, 8, 9}, {0, 0, 510, 22}},
      {"one inside the other", {2, 2, 20, 20}, {5, 6, 3, 3}, {2, 2, 20, 20}},
      {"order does not matter", {11, 0, 8, 9}, {0, 0, 10, 12}, {0, 0, 19, 12}},
  };
  for (const Case& c : cases) EXPECT_EQ(UniteRects(c.a, c.b), c.expected) << c.name;
}

TEST(GlyphAtlasTest, GlyphsFillRowsLeftToRightWithAOnePixelGap) {
  CGlyphShelves page(64);
  int x = -1, y = -1;
  ASSERT_TRUE(page.Place(20, 10, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(page.Place(20, 14, x, y));
  EXPECT_EQ(x, 21) << "one texel between glyphs, so filtering never mixes two";
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(page.Place(21, 5, x, y));
  // Each glyph's gap counts toward the row, so the row's used width ends at 64, the full page.
  EXPECT_EQ(x, 42) << "42 + 21 + 1 = 64 still fits the row";
  ASSERT_TRUE(page.Place(2, 8, x, y));
  EXPECT_EQ(x, 0) << "a full row goes on below";
  EXPECT_EQ(y, 15) << "below the row's tallest glyph (14) and a gap";
  // Width 64 includes the last glyph's gap; height 23 is the second row's top, 15, plus its
  // 8-texel glyph, with no gap below it.
  EXPECT_EQ(page.Used(), (atlasRect{0, 0, 64, 23}));
}

TEST(GlyphAtlasTest, AFullPageRefusesWithoutChangingAnything) {
  CGlyphShelves page(32);
  int x = 0, y = 0;
  ASSERT_TRUE(page.Place(30, 20, x, y));
  const atlasRect dirty = page.Dirty();
  EXPECT_FALSE(page.Place(10, 11, x, y)) << "20 + 1 + 11 + 1 rows do not fit 32";
  EXPECT_FALSE(page.Place(32, 1, x, y)) << "a bitmap as wide as the page never fits";
  EXPECT_FALSE(page.Place(0, 5, x, y)) << "an empty bitmap takes no room";
  EXPECT_EQ(page.Dirty(), dirty);
  // The second row starts at 21 and needs 21 + 10 + 1 = 32 rows, which just fits.
  ASSERT_TRUE(page.Place(10, 10, x, y)) << "a smaller one still fits below";
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 21);
}

TEST(GlyphAtlasTest, DirtyRectangleIsTheUnionOfTheGlyphsSinceTheLastUpdate) {
  CGlyphShelves page(64);
  int x = 0, y = 0;
  EXPECT_TRUE(page.Dirty().Empty()) << "a new page was created with its pixels";
  page.Place(20, 10, x, y);
  page.Place(30, 12, x, y);
  EXPECT_EQ(page.TakeDirty(), (atlasRect{0, 0, 51, 12}));
  EXPECT_TRUE(page.Dirty().Empty()) << "taken: the texture holds these now";
  // The first row's tallest glyph is 12, so the next row begins at 13.
  page.Place(10, 6, x, y);   // (52, 0): the rest of the first row
  page.Place(40, 9, x, y);   // (0, 13): the next row
  page.Place(16, 20, x, y);  // (41, 13)
  // The union of (52, 0, 10, 6), (0, 13, 40, 9) and (41, 13, 16, 20) reaches x 62 and y 13 + 20 =
  // 33.
  EXPECT_EQ(page.TakeDirty(), (atlasRect{0, 0, 62, 33})) << "only the glyphs placed after the last update";
}

TEST(GlyphAtlasTest, StartingAfreshMarksTheUsedAreaDirty) {
  CGlyphShelves page(64);
  int x = 0, y = 0;
  page.Place(20, 10, x, y);
  page.Place(30, 12, x, y);
  page.TakeDirty();
  // 20 + 1 + 30 + 1 = 52 across; height 12 is the tallest glyph, with no gap below it.
  EXPECT_EQ(page.Used(), (atlasRect{0, 0, 52, 12})) << "one row: as far as it is filled, with its gap";
  page.Reset();
  // After a reset the dirty rectangle becomes the old used area, so the update covers the cleared
  // texels.
  EXPECT_EQ(page.Dirty(), (atlasRect{0, 0, 52, 12})) << "the cleared texels must reach the texture";
  EXPECT_EQ(page.Used(), (atlasRect{})) << "an empty page";
  ASSERT_TRUE(page.Place(5, 5, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0) << "the first glyph goes to the corner again";
  // The new glyph lies inside the old used area, so the union leaves the dirty rectangle
  // unchanged.
  EXPECT_EQ(page.Dirty(), (atlasRect{0, 0, 52, 12}));
}

}  // namespace
}  // namespace vq::platform
