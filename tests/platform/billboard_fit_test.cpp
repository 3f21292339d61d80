// The geometry that spares the renderer pixels it would not change: what counts as
// wholly off-screen, and how far a sprite cell's transparent margin may be cut.
#include "platform/billboard_fit.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace vq::platform {
namespace {

// A camera at z = -500 looking along +z: the view at z = 0 spans about x -288..288,
// y -173..173 (60 degree field of view, 800 x 480).
glm::mat4 ViewProjection() {
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0, 0, -500), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(38.0f), 800.0f / 480.0f, 10.0f, 5000.0f);
  return projection * view;
}

// A 20 x 20 square in the z = 0 plane with its left edge at x.
void Square(float x, float y, glm::vec3 corners[4]) {
  corners[0] = {x, y + 20, 0};
  corners[1] = {x + 20, y + 20, 0};
  corners[2] = {x + 20, y, 0};
  corners[3] = {x, y, 0};
}

TEST(BillboardFit, OnlyQuadsWhollyOutsideTheViewAreOffScreen) {
  const glm::mat4 vp = ViewProjection();
  // Where the view's edges are at z = 0.
  float right = 0.0f;
  for (float x = 0.0f; x < 1000.0f; x += 0.25f) {
    const glm::vec4 c = vp * glm::vec4(x, 0, 0, 1);
    if (c.x > c.w) break;
    right = x;
  }
  ASSERT_GT(right, 100.0f);
  struct quadCase {
    const char* what;
    float x, y;
    bool offScreen;
  };
  const quadCase cases[] = {
      {"in the middle", -10, -10, false},
      {"straddling the right edge", right - 10, 0, false},
      {"just inside the right edge", right - 19.5f, 0, false},
      {"just past the right edge", right + 1, 0, true},
      {"far to the left", -right - 200, 0, true},
      {"straddling the left edge", -right - 10, 0, false},
      {"above the top", 0, 400, true},
      {"below the bottom", 0, -420, true},
  };
  for (const quadCase& c : cases) {
    glm::vec3 corners[4];
    Square(c.x, c.y, corners);
    EXPECT_EQ(QuadOffScreen(vp, corners), c.offScreen) << c.what;
  }
  // Behind the camera, and beyond the far plane.
  glm::vec3 behind[4] = {{0, 20, -600}, {20, 20, -600}, {20, 0, -600}, {0, 0, -600}};
  EXPECT_TRUE(QuadOffScreen(vp, behind));
  glm::vec3 far[4] = {{0, 20, 6000}, {20, 20, 6000}, {20, 0, 6000}, {0, 0, 6000}};
  EXPECT_TRUE(QuadOffScreen(vp, far));
  // A quad crossing the camera plane still shows its front part.
  glm::vec3 crossing[4] = {{-5, 5, -600}, {5, 5, -600}, {5, -5, 100}, {-5, -5, 100}};
  EXPECT_FALSE(QuadOffScreen(vp, crossing));
  // Boxes: one around the view's middle shows, one left of the view does not.
  EXPECT_FALSE(BoxOffScreen(vp, glm::vec3(-5000, -10, -100), glm::vec3(5000, 10, 100)));
  EXPECT_TRUE(BoxOffScreen(vp, glm::vec3(-right - 300, -10, -1), glm::vec3(-right - 100, 10, 1)));
}

// The screen rectangle of a box holds every corner's projection, with nothing to spare
// when the box is flat and square to the view, and is cut to the view.
TEST(BillboardFit, BoxScreenBoundsHoldTheProjectedCornersCutToTheView) {
  const glm::mat4 vp = ViewProjection();
  const auto ndc = [&vp](float x, float y, float z) {
    const glm::vec4 c = vp * glm::vec4(x, y, z, 1);
    return glm::vec2(c.x / c.w, c.y / c.w);
  };
  glm::vec2 low, high;
  // Flat, at z = 0: exactly its two opposite corners.
  ASSERT_TRUE(BoxScreenBounds(vp, glm::vec3(-100, 20, 0), glm::vec3(50, 60, 0), low, high));
  EXPECT_NEAR(low.x, ndc(-100, 20, 0).x, 1e-5f);
  EXPECT_NEAR(low.y, ndc(-100, 20, 0).y, 1e-5f);
  EXPECT_NEAR(high.x, ndc(50, 60, 0).x, 1e-5f);
  EXPECT_NEAR(high.y, ndc(50, 60, 0).y, 1e-5f);
  // Deep: the near face is the larger one, so it sets the bounds.
  ASSERT_TRUE(BoxScreenBounds(vp, glm::vec3(10, 10, -100), glm::vec3(30, 40, 200), low, high));
  EXPECT_NEAR(low.x, ndc(10, 10, 200).x, 1e-5f);  // nearer the middle when far away
  EXPECT_NEAR(high.x, ndc(30, 40, -100).x, 1e-5f);
  EXPECT_NEAR(high.y, ndc(30, 40, -100).y, 1e-5f);
  // Wider than the view: cut to -1..1.
  ASSERT_TRUE(BoxScreenBounds(vp, glm::vec3(-5000, -10, 0), glm::vec3(5000, 10, 0), low, high));
  EXPECT_EQ(low.x, -1.0f);
  EXPECT_EQ(high.x, 1.0f);
  EXPECT_NEAR(high.y, ndc(0, 10, 0).y, 1e-5f);
  // Reaching behind the eye (z = -500): no rectangle bounds it.
  EXPECT_FALSE(BoxScreenBounds(vp, glm::vec3(-10, -10, -600), glm::vec3(10, 10, 100), low, high));
}

// A 16 x 8 alpha plane, zero except for the given texels.
std::vector<std::uint8_t> Plane(std::initializer_list<std::pair<int, int>> set) {
  std::vector<std::uint8_t> alpha(16 * 8, 0);
  for (auto [x, y] : set) alpha[y * 16 + x] = 1;
  return alpha;
}

TEST(BillboardFit, VisibleBoxKeepsEveryTexelABilinearSampleCanReach) {
  struct boxCase {
    const char* what;
    std::vector<std::uint8_t> alpha;
    texelBox cell, expected;
  };
  const boxCase cases[] = {
      {"one texel in the middle grows by one on each side", Plane({{5, 4}}), {0, 0, 8, 8}, {4, 3, 7, 6}},
      {"cut to the cell", Plane({{0, 0}, {7, 7}}), {0, 0, 8, 8}, {0, 0, 8, 8}},
      {"all transparent: empty", Plane({}), {0, 0, 8, 8}, {}},
      {"a texel of the next cell reaches the shared edge", Plane({{8, 3}}), {0, 0, 8, 8}, {7, 2, 8, 5}},
      {"two texels away from the cell it does not", Plane({{9, 3}}), {0, 0, 8, 8}, {}},
      {"second cell of the sheet", Plane({{12, 1}, {13, 6}}), {8, 0, 16, 8}, {11, 0, 15, 8}},
  };
  for (const boxCase& c : cases) {
    EXPECT_EQ(VisibleTexelBox(c.alpha.data(), 16, 8, c.cell), c.expected) << c.what;
  }
}

// RGBA pixels of a width x height picture whose alpha is the given plane (colour white).
std::vector<std::uint8_t> Rgba(const std::vector<std::uint8_t>& alpha) {
  std::vector<std::uint8_t> rgba(alpha.size() * 4, 255);
  for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
  return rgba;
}

// The one-bit summary kept per texture instead of the alpha plane must trim exactly as
// the plane does: checked for every cell (and cells reaching past the picture) of
// pictures whose covered texels sit on the 64-texel word edges, at the picture's edges,
// alone, or nowhere. Alpha 1 (the faintest texel) must count as covered.
TEST(BillboardFit, CoverageMaskGivesTheAlphaPlanesBoxForEveryCell) {
  struct pictureCase {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> covered;
  };
  const pictureCase pictures[] = {
      {"one texel in the middle", 9, 6, {{4, 3}}},
      {"fully transparent", 9, 6, {}},
      {"corners only", 9, 6, {{0, 0}, {8, 0}, {0, 5}, {8, 5}}},
      {"a single texel picture, covered", 1, 1, {{0, 0}}},
      {"texels on both sides of the 64-texel word edge", 130, 3, {{63, 0}, {64, 1}, {127, 2}, {128, 2}}},
      {"first and last column of a 64-wide picture", 64, 2, {{0, 0}, {63, 1}}},
      {"a diagonal across three words", 140, 4, {{0, 0}, {65, 1}, {129, 2}, {139, 3}}},
  };
  for (const pictureCase& p : pictures) {
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(p.width) * p.height, 0);
    for (auto [x, y] : p.covered) alpha[y * p.width + x] = 1;
    const std::vector<std::uint8_t> rgba = Rgba(alpha);
    const CCoverageMask mask(p.width, p.height, rgba.data());
    ASSERT_EQ(mask.Width(), p.width) << p.what;
    ASSERT_EQ(mask.Height(), p.height) << p.what;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        ASSERT_EQ(mask.Covered(x, y), alpha[y * p.width + x] != 0) << p.what << " at " << x << ", " << y;
      }
    }
    // Cells from one texel past each edge: sprite cells are clamped to their picture,
    // but texture coordinates are not.
    int compared = 0;
    for (int y0 = -1; y0 <= p.height; ++y0) {
      for (int y1 = y0; y1 <= p.height + 1; ++y1) {
        for (int x0 = -1; x0 <= p.width; x0 += (p.width > 16 ? 3 : 1)) {
          for (int x1 = x0; x1 <= p.width + 1; x1 += (p.width > 16 ? 5 : 1)) {
            const texelBox cell{x0, y0, x1, y1};
            ASSERT_EQ(mask.VisibleBox(cell), VisibleTexelBox(alpha.data(), p.width, p.height, cell))
                << p.what << ": cell " << x0 << ", " << y0 << " - " << x1 << ", " << y1;
            ++compared;
          }
        }
      }
    }
    EXPECT_GT(compared, 20) << p.what;
  }
}

TEST(BillboardFit, CoverageMaskBoxesOfOneSheet) {
  // A 130 x 4 sheet: its word-edge texels decide the boxes of the cells around them.
  std::vector<std::uint8_t> alpha(130 * 4, 0);
  alpha[1 * 130 + 63] = 200;
  alpha[2 * 130 + 64] = 1;
  alpha[3 * 130 + 129] = 255;
  const std::vector<std::uint8_t> rgba = Rgba(alpha);
  const CCoverageMask mask(130, 4, rgba.data());
  EXPECT_EQ(mask.VisibleBox({0, 0, 130, 4}), (texelBox{62, 0, 130, 4}));
  EXPECT_EQ(mask.VisibleBox({0, 0, 64, 4}), (texelBox{62, 0, 64, 4}));  // 64 reaches in from the next cell
  // 64 reaches in from the left; 129 lies two texels past the cell's last column.
  EXPECT_EQ(mask.VisibleBox({65, 0, 128, 4}), (texelBox{65, 1, 66, 4}));
  EXPECT_EQ(mask.VisibleBox({65, 0, 129, 4}), (texelBox{65, 1, 129, 4}));
  EXPECT_EQ(mask.VisibleBox({66, 0, 127, 4}), texelBox{});  // nothing within reach
  EXPECT_EQ(mask.VisibleBox({0, 0, 62, 4}), texelBox{});
  // One bit a texel, rows padded to whole 64-bit words: 3 words x 4 rows.
  EXPECT_EQ(mask.Bytes(), 3u * 4u * 8u);
}

BillboardDraw Sprite(bool mirrored) {
  BillboardDraw draw;
  // Cell (8, 0)-(16, 8) of a 16 x 8 texture on a 40 x 40 square at z = 0.
  Square(0, 0, draw.corners);
  for (glm::vec3& c : draw.corners) c *= 2.0f;
  const float u0 = mirrored ? 1.0f : 0.5f, u1 = mirrored ? 0.5f : 1.0f;
  draw.uv[0] = {u0, 0};
  draw.uv[1] = {u1, 0};
  draw.uv[2] = {u1, 1};
  draw.uv[3] = {u0, 1};
  return draw;
}

TEST(BillboardFit, TrimmedBillboardKeepsThePictureWhereItWas) {
  for (const bool mirrored : {false, true}) {
    BillboardDraw draw = Sprite(mirrored);
    EXPECT_EQ(BillboardCell(draw, 16, 8), (texelBox{8, 0, 16, 8}));
    ASSERT_TRUE(TrimBillboard(draw, texelBox{9, 2, 12, 8}, 16, 8));
    // 5 world units per texel; u runs right from texel 8 (left from texel 16 when
    // mirrored), v runs down.
    const float left = mirrored ? 20.0f : 5.0f, right = mirrored ? 35.0f : 20.0f;
    EXPECT_FLOAT_EQ(draw.corners[0].x, left) << mirrored;
    EXPECT_FLOAT_EQ(draw.corners[1].x, right) << mirrored;
    EXPECT_FLOAT_EQ(draw.corners[0].y, 30.0f);  // v 2/8 down from the top at 40
    EXPECT_FLOAT_EQ(draw.corners[3].y, 0.0f);
    // Each corner keeps the texture coordinate the full quad had at that point.
    const BillboardDraw full = Sprite(mirrored);
    for (int i = 0; i < 4; ++i) {
      const float s = (draw.corners[i].x - full.corners[0].x) / 40.0f;
      const float t = (full.corners[0].y - draw.corners[i].y) / 40.0f;
      EXPECT_NEAR(draw.uv[i].x, full.uv[0].x + (full.uv[1].x - full.uv[0].x) * s, 1e-6f) << i << mirrored;
      EXPECT_NEAR(draw.uv[i].y, t, 1e-6f) << i << mirrored;
    }
    // The trimmed quad keeps its corner order (and so its facing).
    EXPECT_LT(draw.corners[0].x, draw.corners[1].x);
    EXPECT_GT(draw.corners[0].y, draw.corners[3].y);
  }
}

TEST(BillboardFit, OnlyParallelogramsThatLoseSomethingAreTrimmed) {
  BillboardDraw whole = Sprite(false);
  EXPECT_FALSE(TrimBillboard(whole, texelBox{8, 0, 16, 8}, 16, 8)) << "nothing to cut";
  EXPECT_EQ(whole.corners[0], Sprite(false).corners[0]);
  BillboardDraw skewed = Sprite(false);
  skewed.corners[2].x += 10.0f;  // a free quad (four corners given) maps the picture bilinearly
  EXPECT_FALSE(TrimBillboard(skewed, texelBox{10, 2, 14, 8}, 16, 8));
  BillboardDraw rotated = Sprite(false);
  const glm::mat3 turn = glm::mat3(glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0, 0, 1)));
  for (glm::vec3& c : rotated.corners) c = turn * c;
  EXPECT_TRUE(TrimBillboard(rotated, texelBox{10, 2, 14, 8}, 16, 8)) << "rotated and scaled pictures are trimmed";
}

}  // namespace
}  // namespace vq::platform
