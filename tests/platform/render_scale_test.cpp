// The picture drawn at more pixels than 800 x 480 (the render scale) and straight into the
// window: the picture's size for each setting, which quads are sampled nearest, resampling,
// and the real SDL2 + OpenGL backend off-screen drawing the same frame at scales 1 and 2.
// Game coordinates are 800 x 480 at every scale; only the number of pixels changes.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gltf_writer.h"
#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/model.h"
#include "platform/picture_resample.h"
#include "platform/platform.h"
#include "platform/render3d_state.h"
#include "platform/sdl/gl_batch2d.h"
#include "platform/sdl/present_rect.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/text.h"
#include "support/captured_picture.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::Capture;
using test::Picture;
using test::Rgb;

// What the window shows: its back buffer after the flip (the off-screen driver's surface
// keeps it), width x height pixels, top row first.
Picture ReadWindow(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  picture.rgba.resize(bottomUp.size());
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(&bottomUp[(height - 1 - y) * row], row, &picture.rgba[y * row]);
  }
  return picture;
}

int Distance(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Pixels of row y between x0 and x1 (exclusive) that are neither colour a nor colour b:
// the width of the blur across an edge between them.
int BlendedPixels(const Picture& picture, int y, int x0, int x1, const Rgb& a, const Rgb& b) {
  int count = 0;
  for (int x = x0; x < x1; ++x) {
    const Rgb c = picture.At(x, y);
    if (Distance(c, a) > 12 && Distance(c, b) > 12) ++count;
  }
  return count;
}

// ----------------------------------------------------------------- the picture's size

TEST(RenderScalePictureSize, FollowsTheWindowOrTheFixedScale) {
  using platform::ComputePictureSize;
  using platform::pictureSize;
  using platform::presentRect;
  struct sizeCase {
    const char* what;
    presentRect rect;  // the picture's place in the window
    int renderScale;
    int maxSide;
    pictureSize expected;
  };
  const sizeCase cases[] = {
      {"window of the game's size", {0, 0, 800, 480}, 0, 16384, {800, 480}},
      {"window twice as large", {0, 0, 1600, 960}, 0, 16384, {1600, 960}},
      {"1080p full screen, bars left and right", {60, 0, 1800, 1080}, 0, 16384, {1800, 1080}},
      {"4K full screen: 4.5 pixels a unit", {120, 0, 3600, 2160}, 0, 16384, {3600, 2160}},
      {"stretched place: the largest picture of the game's aspect in it", {0, 0, 1440, 1080}, 0, 16384, {1440, 864}},
      {"window smaller than the game: never fewer pixels than 800 x 480", {0, 0, 400, 240}, 0, 16384, {800, 480}},
      {"fixed scale 1 in a large window", {0, 0, 1600, 960}, 1, 16384, {800, 480}},
      {"fixed scale 2 in a small window", {0, 0, 800, 480}, 2, 16384, {1600, 960}},
      {"fixed scale 3", {0, 0, 800, 480}, 3, 16384, {2400, 1440}},
      {"fixed scale 4", {0, 0, 800, 480}, 4, 16384, {3200, 1920}},
      {"a scale above 4 is 4", {0, 0, 800, 480}, 9, 16384, {3200, 1920}},
      {"the GL limit keeps the aspect", {0, 0, 3200, 1920}, 0, 2000, {2000, 1200}},
      {"no place yet (minimised window)", {0, 0, 0, 0}, 0, 16384, {800, 480}},
  };
  for (const sizeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const pictureSize size = ComputePictureSize(c.rect, c.renderScale, c.maxSide);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
  }
}

// ----------------------------------------------------------------- nearest sampling

platform::Quad2D RectQuad(float x, float y, float width, float height, float u0, float v0, float u1, float v1) {
  platform::Quad2D quad;
  quad.texture = 1;
  const float xs[4] = {x, x + width, x + width, x};
  const float ys[4] = {y, y, y + height, y + height};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  std::copy(xs, xs + 4, quad.x);
  std::copy(ys, ys + 4, quad.y);
  std::copy(us, us + 4, quad.u);
  std::copy(vs, vs + 4, quad.v);
  return quad;
}

TEST(RenderScaleNearestSampling, OnlyWhereEachTexelCoversWholePixels) {
  // A 64 x 32 texture; the quad shows its 16 x 16 cell at (16, 0).
  const platform::Quad2D cell = RectQuad(10, 20, 16, 16, 0.25f, 0.0f, 0.5f, 0.5f);
  platform::Quad2D mirrored = cell;
  std::swap(mirrored.u[0], mirrored.u[1]);
  std::swap(mirrored.u[2], mirrored.u[3]);
  platform::Quad2D rotated = cell;
  rotated.x[1] += 1.0f;
  struct nearestCase {
    const char* what;
    platform::Quad2D quad;
    float scale;
    bool pixelArt;
    bool expected;
  };
  const nearestCase cases[] = {
      {"1:1 on whole pixels", cell, 1.0f, false, true},
      {"1:1 mirrored", mirrored, 1.0f, false, true},
      {"half a pixel off", RectQuad(10.5f, 20, 16, 16, 0.25f, 0.0f, 0.5f, 0.5f), 1.0f, false, false},
      {"at scale 2 the half pixel is whole; a drawing is magnified, linear",
       RectQuad(10.5f, 20, 16, 16, 0.25f, 0.0f, 0.5f, 0.5f), 2.0f, false, false},
      {"at scale 2 pixel art is magnified by 2, nearest", RectQuad(10.5f, 20, 16, 16, 0.25f, 0.0f, 0.5f, 0.5f), 2.0f,
       true, true},
      {"pixel art at scale 2.25 (texels would be uneven blocks)", cell, 2.25f, true, false},
      {"a glyph placed on whole pixels of a 2.25 picture",
       RectQuad(8.0f / 2.25f, 4.0f / 2.25f, 16.0f / 2.25f, 16.0f / 2.25f, 0.25f, 0.0f, 0.5f, 0.5f), 2.25f, false, true},
      {"stretched by the game", RectQuad(10, 20, 32, 16, 0.25f, 0.0f, 0.5f, 0.5f), 1.0f, true, false},
      {"not axis-aligned", rotated, 1.0f, true, false},
      {"part of a texel at the edge", RectQuad(10, 20, 16, 16, 0.251f, 0.0f, 0.5f, 0.5f), 1.0f, false, false},
  };
  for (const nearestCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::NearestSamplingFits(c.quad, 64, 32, c.scale, c.pixelArt), c.expected);
  }
}

// ----------------------------------------------------------------- resampling

TEST(RenderScaleResample, HalvingAveragesTwoByTwoAndSizesAreChecked) {
  // 4 x 2: each 2 x 2 block holds 0, 100, 200 and 40 in red.
  std::vector<std::uint8_t> rgba(4 * 2 * 4, 255);
  const int reds[8] = {0, 100, 10, 10, 200, 40, 30, 30};
  for (int i = 0; i < 8; ++i) rgba[i * 4] = static_cast<std::uint8_t>(reds[i]);
  const std::vector<std::uint8_t> half = platform::ResamplePicture(rgba, 4, 2, 2, 1);
  ASSERT_EQ(half.size(), 2u * 4u);
  EXPECT_EQ(half[0], 85);  // (0 + 100 + 200 + 40) / 4
  EXPECT_EQ(half[4], 20);  // (10 + 10 + 30 + 30) / 4
  EXPECT_EQ(half[3], 255);
  EXPECT_EQ(platform::ResamplePicture(rgba, 4, 2, 4, 2), rgba);
  const std::vector<std::uint8_t> twice = platform::ResamplePicture(rgba, 4, 2, 8, 4);
  ASSERT_EQ(twice.size(), 8u * 4u * 4u);
  EXPECT_EQ(twice[(0 * 8 + 3) * 4], 100);  // pixel (3, 0) repeats source (1, 0)
  EXPECT_TRUE(platform::ResamplePicture(rgba, 4, 2, 0, 2).empty());
  EXPECT_TRUE(platform::ResamplePicture(rgba, 5, 2, 2, 1).empty());  // fewer bytes than 5 x 2
}

// ----------------------------------------------------------------- the real backend

class RenderScaleTest : public ::testing::Test {
 protected:
  void TearDown() override { Stop(); }

  void Start(int renderScale) {
    Stop();
    SetBackendKind(BackendKind::Sdl);
    SetMainWindowText("render scale test");
    ChangeWindowMode(true);
    SetGraphMode(800, 480, 32, 60);
    SetWaitVSyncFlag(false);
    SetRenderScale(renderScale);
    ASSERT_EQ(PlatformInit(), 0) << "the real backend must start off-screen";
    platform::Reset3DState();
    SetDataRoot(dir_.path().string());
    SetBackgroundColor(0, 0, 0);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
    SetDrawBright(255, 255, 255);
    SetDrawArea(0, 0, 800, 480);
    SetFontSize(16);
  }
  void Stop() {
    MV1InitModel();
    PlatformEnd();
    SetRenderScale(1);
    SetBackendKind(BackendKind::Headless);
    SetDataRoot(".");
  }

  // A blue wall facing the camera, its left edge at about x = 270 of the 800 x 480 screen.
  int WriteWall() {
    const std::filesystem::path modelDir = dir_.path() / "data" / "model";
    std::filesystem::create_directories(modelDir);
    test::GltfNode wall = test::MakeNode("wall_d");
    test::AddFacingQuad(wall, -200, 300, 0, 300, 300);
    wall.material = 0;
    test::WriteGltf(modelDir, "wall", {wall}, {test::MakeMaterial({0.3f, 0.5f, 1.0f, 1.0f})});
    return MV1LoadModel("data\\model\\wall.gltf");
  }
  static void DrawWall(int model) {
    SetCameraPositionAndTarget_UpVecY(VGet(0, 100, -600), VGet(0, 100, 0));
    SetCameraNearFar(10.0f, 3000.0f);
    SetupCamera_Perspective(60.0f * 3.14159265f / 180.0f);
    SetLightEnable(false);
    MV1DrawModel(model);
  }

  // A 16 x 16 picture of pixel art (a 4 x 4 checker of two colours) and a 16 x 16 photo-like
  // one (a smooth ramp of 256 colours).
  int MakePixelArt() {
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 255);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool light = ((x / 4) + (y / 4)) % 2 == 0;
        std::uint8_t* p = &rgba[(y * 16 + x) * 4];
        p[0] = light ? 240 : 20;
        p[1] = light ? 200 : 40;
        p[2] = light ? 40 : 120;
      }
    }
    return MakeGraphFromRgba(16, 16, rgba.data());
  }
  int MakeRamp() {
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 255);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = &rgba[(y * 16 + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 16);
        p[1] = static_cast<std::uint8_t>(y * 16);
        p[2] = static_cast<std::uint8_t>(255 - x * 8);
      }
    }
    return MakeGraphFromRgba(16, 16, rgba.data());
  }

  // A frame with a bit of everything, in game units.
  void DrawMixedFrame(int model, int pixelArt, int ramp) {
    ClearDrawScreen();
    if (model >= 0) DrawWall(model);
    DrawGraphF(20, 300, pixelArt, false);
    DrawRotaGraphF(120, 320, 2.0, 0.3, pixelArt, false);
    DrawGraphF(60, 300, ramp, false);
    DrawBox(600, 20, 760, 60, GetColor(200, 60, 60), true);
    SetFontSize(24);
    // "Options: 設定を保存" in UTF-8, with an outline.
    DrawString(40, 400, "Options: \xe8\xa8\xad\xe5\xae\x9a\xe3\x82\x92\xe4\xbf\x9d\xe5\xad\x98",
               GetColor(255, 255, 255), GetColor(20, 20, 60), textEncoding::Utf8);
    SetFontSize(16);
  }

  test::TempDir dir_;
};

TEST_F(RenderScaleTest, AtScale2GameUnitsBecomeTwoPixels) {
  Start(2);
  EXPECT_FLOAT_EQ(GetRenderScale(), 2.0f);
  // A fixed scale opens a window of the picture's size where the display has room (the
  // off-screen driver's display is 1024 x 768: the window is kept to it, aspect kept).
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &width, &height);
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  if (usable.w >= 1600 && usable.h >= 960) {
    EXPECT_EQ(width, 1600);
    EXPECT_TRUE(platform::SdlDrawsIntoWindow());
  } else {
    EXPECT_GT(width, 800);
    EXPECT_LE(width, usable.w);
    EXPECT_NEAR(width * 480.0 / 800.0, height, 1.0);
  }
  ClearDrawScreen();
  DrawBox(100, 50, 140, 70, GetColor(255, 0, 0), true);
  SetDrawArea(0, 0, 400, 240);
  DrawBox(390, 230, 420, 260, GetColor(0, 255, 0), true);  // clipped at (400, 240)
  SetDrawArea(0, 0, 800, 480);
  const Picture picture = Capture();
  ASSERT_EQ(picture.width, 1600);
  ASSERT_EQ(picture.height, 960);
  EXPECT_EQ(picture.At(200, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(picture.At(279, 139), (Rgb{255, 0, 0}));
  EXPECT_EQ(picture.At(199, 100), (Rgb{0, 0, 0}));
  EXPECT_EQ(picture.At(280, 140), (Rgb{0, 0, 0}));
  EXPECT_EQ(picture.At(799, 479), (Rgb{0, 255, 0}));
  EXPECT_EQ(picture.At(800, 479), (Rgb{0, 0, 0}));
  EXPECT_EQ(picture.At(799, 480), (Rgb{0, 0, 0}));
}

TEST_F(RenderScaleTest, PixelArtKeepsItsTexelsAsBlocksAndADrawingStaysSmooth) {
  Start(2);
  const int pixelArt = MakePixelArt(), ramp = MakeRamp();
  ClearDrawScreen();
  DrawGraphF(10, 10, pixelArt, false);
  DrawGraphF(40, 10, ramp, false);
  const Picture picture = Capture();
  // Each texel of the pixel art is a 2 x 2 block of its own colour: none in between.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool light = ((x / 8) + (y / 8)) % 2 == 0;
      ASSERT_EQ(picture.At(20 + x, 20 + y), light ? (Rgb{240, 200, 40}) : (Rgb{20, 40, 120}))
          << "pixel " << x << ", " << y << " of the pixel art";
    }
  }
  // The ramp is filtered: between the centres of two texels lie colours of neither.
  int between = 0;
  for (int x = 82; x < 110; ++x) {
    const int red = picture.At(x, 40)[0];
    if (red % 16 != 0) ++between;
  }
  EXPECT_GE(between, 10) << "a smooth picture magnified by 2 must not be drawn in blocks";
}

TEST_F(RenderScaleTest, TextIsRasterisedAtTheScaledSizeWithTheSameLayout) {
  struct measure {
    int width = 0;          // DrawString's width in game units
    int stroke = 0;         // pixels of the vertical stroke of "l" on its middle row
    int blended = 0;        // pixels of that row neither ink nor background
    int left = 0, top = 0;  // first inked pixel
  };
  auto measureAt = [this](int scale) {
    Start(scale);
    SetFontSize(40);
    measure m;
    m.width = GetDrawStringWidth("l", 1);
    ClearDrawScreen();
    DrawString(100, 100, "l", GetColor(255, 255, 255));
    const Picture picture = Capture();
    m.left = picture.width;
    m.top = picture.height;
    int bottom = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y)[0] < 128) continue;
        m.left = std::min(m.left, x);
        m.top = std::min(m.top, y);
        bottom = std::max(bottom, y);
      }
    }
    const int row = (m.top + bottom) / 2;
    for (int x = 0; x < picture.width; ++x) {
      const int v = picture.At(x, row)[0];
      if (v >= 128) ++m.stroke;
      if (v > 12 && v < 243) ++m.blended;
    }
    SetFontSize(16);
    return m;
  };
  const measure one = measureAt(1), two = measureAt(2);
  EXPECT_EQ(two.width, one.width) << "layout is in game units at every scale";
  EXPECT_GE(one.stroke, 2);
  EXPECT_NEAR(two.stroke, 2 * one.stroke, 1) << "the stroke is twice as many pixels wide";
  // Sharp at 2: the edges of the stroke are no wider in pixels than at 1, so half as wide in
  // game units (a picture magnified by 2 would double them).
  EXPECT_LE(two.blended, std::max(one.blended, 2));
  EXPECT_NEAR(two.left, 2 * one.left, 3);
  EXPECT_NEAR(two.top, 2 * one.top, 3);
}

// What the player sees in a window larger than 800 x 480: before, the 800 x 480 picture
// scaled into it blurs every model edge and letter over several pixels; the picture drawn at
// the window's size keeps them one pixel wide. (The off-screen driver's window keeps the
// size it was opened with: scale 2 opens the largest the display allows.)
TEST_F(RenderScaleTest, InALargeWindowModelEdgesAndLettersAreSharp) {
  Start(2);
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &width, &height);
  ASSERT_GE(width, 1000) << "a window larger than 800 x 480 is needed";
  const int model = WriteWall();
  ASSERT_GE(model, 0);
  const double scale = width / 800.0;
  const int edgeRow = static_cast<int>(200 * scale), wallX = static_cast<int>(500 * scale);
  const int letterTop = static_cast<int>(420 * scale), letterBottom = static_cast<int>(445 * scale);
  struct seen {
    int edge = 0;    // blended pixels across the wall's left edge on one row
    int letter = 0;  // blended pixels across the letters' rows
  };
  auto look = [&](int renderScale) {
    platform::SdlSetRenderScale(renderScale);
    ClearDrawScreen();
    DrawWall(model);
    SetFontSize(24);
    DrawString(40, 420, "Illumination", GetColor(255, 255, 255));
    SetFontSize(16);
    ScreenFlip();
    const Picture window = ReadWindow(width, height);
    seen s;
    const Rgb background = window.At(10, edgeRow), wall = window.At(wallX, edgeRow);
    EXPECT_GT(Distance(background, wall), 100);
    s.edge = BlendedPixels(window, edgeRow, 10, wallX, background, wall);
    for (int y = letterTop; y < letterBottom; ++y) {
      s.letter += BlendedPixels(window, y, static_cast<int>(35 * scale), static_cast<int>(300 * scale), {0, 0, 0},
                                {255, 255, 255});
    }
    return s;
  };
  const seen scaled = look(1);  // the old way: 800 x 480 scaled into the window
  EXPECT_FALSE(platform::SdlDrawsIntoWindow());
  const seen sharp = look(0);  // follows the window: drawn at its size, straight in
  EXPECT_TRUE(platform::SdlDrawsIntoWindow());
  EXPECT_EQ(Capture().width, width);
  EXPECT_GE(scaled.edge, 1);
  EXPECT_EQ(sharp.edge, 0) << "a model edge is one step from wall to background";
  EXPECT_GT(scaled.letter, sharp.letter * 5 / 4)
      << "letters blurred by scaling, " << scaled.letter << " against " << sharp.letter << " blended pixels";
}

TEST_F(RenderScaleTest, Scale2ReducedTo800x480MatchesScale1) {
  auto drawAt = [this](int scale) {
    Start(scale);
    const int model = WriteWall();
    EXPECT_GE(model, 0);
    DrawMixedFrame(model, MakePixelArt(), MakeRamp());
    Picture picture = Capture();
    if (scale != 1) {
      picture.rgba = platform::ResamplePicture(picture.rgba, picture.width, picture.height, 800, 480);
      picture.width = 800;
      picture.height = 480;
    }
    return picture;
  };
  const Picture one = drawAt(1), two = drawAt(2);
  ASSERT_EQ(one.rgba.size(), two.rgba.size());
  long long total = 0;
  int far = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      const int d = Distance(one.At(x, y), two.At(x, y));
      total += d;
      if (d > 64) ++far;
    }
  }
  const double mean = static_cast<double>(total) / (800.0 * 480.0);
  // Edges and letters fall a little differently on the finer grid; the layout is the same.
  EXPECT_LT(mean, 2.0);
  EXPECT_LT(far, 800 * 480 / 200) << "more than 0.5% of the pixels differ by more than 64";
}

// A texture drawn far smaller than its texels: on a picture of more pixels than 800 x 480
// it is filtered from its mipmaps, so a fine checker becomes its average grey instead of a
// shimmer of black and white texels picked here and there.
TEST_F(RenderScaleTest, AMinifiedTextureIsFilteredFromItsMipmapsAboveScale1) {
  Start(2);
  const std::filesystem::path modelDir = dir_.path() / "data" / "model";
  std::filesystem::create_directories(modelDir);
  const std::uint8_t checker[16] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
  ASSERT_NE(stbi_write_png((modelDir / "fine.png").string().c_str(), 2, 2, 4, checker, 8), 0);
  test::GltfNode wall = test::MakeNode("wall_d");
  test::AddFacingQuad(wall, -300, 300, 0, 300, 300);
  for (glm::vec2& uv : wall.uvs) uv *= glm::vec2(1600.0f, 800.0f);  // 3200 x 1600 texels across the wall
  wall.material = 0;
  test::WriteGltf(modelDir, "fine", {wall}, {test::MakeMaterial({1, 1, 1, 1}, "fine.png")});
  const int model = MV1LoadModel("data\\model\\fine.gltf");
  ASSERT_GE(model, 0);
  ClearDrawScreen();
  DrawWall(model);
  const Picture picture = Capture();
  // The wall covers about 550 x 275 pixels of the middle: 5 or 6 texels a pixel.
  int extreme = 0, total = 0;
  for (int y = 320; y < 540; ++y) {
    for (int x = 700; x < 900; ++x) {
      const int v = picture.At(x, y)[0];
      ++total;
      if (v < 64 || v > 192) ++extreme;
    }
  }
  EXPECT_LT(extreme, total / 20) << extreme << " of " << total << " pixels are nearly black or white";
}

// Drawn straight into the window or off screen and copied, the 2D picture is the same to the
// bit. Triangles of 3D models may differ on a few edge pixels: the window's rows are stored
// the other way up, and the rasteriser breaks ties at an edge in the order it stores them.
TEST_F(RenderScaleTest, DrawnIntoTheWindowOrCopiedThePictureIsTheSame) {
  Start(1);
  const int model = WriteWall(), pixelArt = MakePixelArt(), ramp = MakeRamp();
  auto draw = [&](bool direct, bool with3D) {
    platform::SdlAllowDirectDrawing(direct);
    EXPECT_EQ(platform::SdlDrawsIntoWindow(), direct);
    DrawMixedFrame(with3D ? model : -1, pixelArt, ramp);
    ScreenFlip();
    return Capture();
  };
  const Picture direct2D = draw(true, false), copied2D = draw(false, false);
  EXPECT_TRUE(direct2D.rgba == copied2D.rgba);
  const Picture direct3D = draw(true, true), copied3D = draw(false, true);
  int differing = 0;
  for (std::size_t i = 0; i < direct3D.rgba.size(); i += 4) {
    if (!std::equal(&direct3D.rgba[i], &direct3D.rgba[i] + 3, &copied3D.rgba[i])) ++differing;
  }
  EXPECT_LT(differing, 800 * 480 / 1000);
}

// A frame to be written as a screenshot keeps its picture past the flip, also when it was
// drawn straight into the window.
TEST_F(RenderScaleTest, AFrameKeptForCaptureIsReadAfterItsFlip) {
  Start(1);
  ASSERT_TRUE(platform::SdlDrawsIntoWindow());
  KeepFrameForCapture();
  ClearDrawScreen();
  DrawBox(0, 0, 400, 480, GetColor(0, 0, 255), true);
  ScreenFlip();
  // The next frame draws over the window's buffers without clearing the picture read back.
  DrawBox(0, 0, 800, 480, GetColor(255, 0, 0), true);
  const Picture picture = Capture();
  EXPECT_EQ(picture.At(100, 240), (Rgb{0, 0, 255}));
  EXPECT_EQ(picture.At(700, 240), (Rgb{0, 0, 0}));
}

// The window resized: the next frame's picture has the new size, one picture made per size
// change. (The off-screen driver's surface keeps its first size, so the picture is drawn off
// screen here; the sizes are the same either way.)
TEST_F(RenderScaleTest, AResizedWindowGetsAPictureOfItsSizeInTheNextFrame) {
  Start(0);
  platform::SdlAllowDirectDrawing(false);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  const int before = platform::SdlPictureRebuilds();
  const int sizes[2][2] = {{1600, 960}, {1000, 700}};
  const int expected[2][2] = {{1600, 960}, {1000, 600}};  // kept to 800 x 480's aspect
  for (int round = 0; round < 10; ++round) {
    const int k = round % 2;
    SDL_SetWindowSize(window, sizes[k][0], sizes[k][1]);
    ProcessMessage();
    ClearDrawScreen();
    DrawBox(0, 0, 800, 480, GetColor(0, 255, 0), true);
    const Picture picture = Capture();
    ASSERT_EQ(picture.width, expected[k][0]) << "round " << round;
    ASSERT_EQ(picture.height, expected[k][1]) << "round " << round;
    EXPECT_EQ(picture.At(picture.width - 1, picture.height - 1), (Rgb{0, 255, 0}));
    ScreenFlip();
  }
  EXPECT_EQ(platform::SdlPictureRebuilds() - before, 10);
}

}  // namespace
}  // namespace vq
