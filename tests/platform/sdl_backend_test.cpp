// The real SDL2 + OpenGL backend, run off-screen (SDL_VIDEODRIVER=offscreen gives a
// real GL context on llvmpipe): pixels read back from the 800 x 480 picture.
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "archive/archive_writer.h"
#include "archive/rc4.h"
#include "core/config.h"
#include "platform/backend.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/graphics.h"
#include "platform/image_table.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/renderer3d.h"
#include "platform/sdl/gl_context.h"
#include "platform/sdl/present_rect.h"
#include "platform/sdl/sdl_pad.h"
#include "support/captured_picture.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::Capture;
using test::Picture;
using test::Rgb;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kWhite{255, 255, 255};
// Bilinear filtering and 8-bit blending round a little.
constexpr int kTolerance = 2;

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(actual[c] - expected[c]) > kTolerance) {
      return ::testing::AssertionFailure()
             << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2] << "), expected (" << expected[0] << ", "
             << expected[1] << ", " << expected[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// A 40 x 20 picture in four 20 x 10 quadrants: red, blue (top), green, white (bottom).
int MakeQuadrantImage() {
  std::vector<std::uint8_t> rgba(40 * 20 * 4);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const Rgb colour = y < 10 ? (x < 20 ? kRed : kBlue) : (x < 20 ? kGreen : kWhite);
      std::uint8_t* p = &rgba[(y * 40 + x) * 4];
      p[0] = static_cast<std::uint8_t>(colour[0]);
      p[1] = static_cast<std::uint8_t>(colour[1]);
      p[2] = static_cast<std::uint8_t>(colour[2]);
      p[3] = 255;
    }
  }
  return MakeGraphFromRgba(40, 20, rgba.data());
}

int MakeSolidImage(int width, int height, const Rgb& colour, int alpha = 255) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<std::uint8_t>(colour[0]);
    rgba[i + 1] = static_cast<std::uint8_t>(colour[1]);
    rgba[i + 2] = static_cast<std::uint8_t>(colour[2]);
    rgba[i + 3] = static_cast<std::uint8_t>(alpha);
  }
  return MakeGraphFromRgba(width, height, rgba.data());
}

void PushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformEnd();
    SetBackendKind(BackendKind::Sdl);
    SetMainWindowText("sdl backend test");
    ChangeWindowMode(true);
    SetWaitVSyncFlag(false);
    ASSERT_EQ(PlatformInit(), 0) << "the real backend must start off-screen";
    SetBackgroundColor(0, 0, 0);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
    SetDrawBright(255, 255, 255);
    SetDrawArea(0, 0, 800, 480);
    ClearDrawScreen();
  }
  void TearDown() override {
    for (int handle : images_) DeleteGraph(handle);
    SetActiveStateChangeCallBackFunction(nullptr, nullptr);
    PlatformEnd();
    SetBackendKind(BackendKind::Headless);
  }
  int Keep(int handle) {
    EXPECT_GE(handle, 0);
    images_.push_back(handle);
    return handle;
  }

  std::vector<int> images_;
};

TEST_F(SdlBackendTest, CaptureIsThe800x480PictureInTheClearColour) {
  SetBackgroundColor(10, 20, 30);
  ClearDrawScreen();
  const Picture picture = Capture();
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 480);
  ASSERT_EQ(picture.rgba.size(), 800u * 480u * 4u);
  for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 479}, {799, 479}, {400, 240}}) {
    EXPECT_TRUE(Near(picture.At(x, y), {10, 20, 30})) << "at " << x << ", " << y;
  }
  EXPECT_EQ(picture.rgba[3], 255) << "captures are opaque";
}

// Where each quadrant of the 40 x 20 test picture must land, and points that must stay clear.
struct placementCase {
  const char* name;
  void (*draw)(int image);
  std::array<std::pair<int, int>, 4> quadrantPoints;  // red, blue, green, white
  std::array<std::pair<int, int>, 2> outsidePoints;
};

const placementCase kPlacements[] = {
    {"plain at (100, 50)",
     [](int image) { DrawGraphF(100.0f, 50.0f, image, true); },
     {{{110, 55}, {130, 55}, {110, 65}, {130, 65}}},
     {{{98, 55}, {141, 65}}}},
    {"mirrored at (100, 50)",
     [](int image) { DrawTurnGraphF(100.0f, 50.0f, image, true); },
     {{{130, 55}, {110, 55}, {130, 65}, {110, 65}}},
     {{{98, 55}, {120, 71}}}},
    // A quarter turn clockwise about the picture's top-left corner: picture x runs down the
    // screen, picture y runs to the left.
    {"rotated 90 degrees about its top left at (300, 200)",
     [](int image) { DrawRotaGraph2F(300.0f, 200.0f, 0.0f, 0.0f, 1.0, 1.5707963267948966, image, true); },
     {{{295, 210}, {295, 230}, {285, 210}, {285, 230}}},
     {{{305, 210}, {290, 245}}}},
    {"scaled 2x about its centre at (400, 300)",
     [](int image) { DrawRotaGraphF(400.0f, 300.0f, 2.0, 0.0, image, true); },
     {{{370, 285}, {430, 285}, {370, 315}, {430, 315}}},
     {{{358, 300}, {400, 323}}}},
    {"half turn about its centre at (600, 60)",
     [](int image) { DrawRotaGraphF(600.0f, 60.0f, 1.0, 3.141592653589793, image, true); },
     {{{610, 65}, {590, 65}, {610, 55}, {590, 55}}},
     {{{578, 60}, {600, 72}}}},
    // Corners top left, top right, bottom right, bottom left placed so that the picture
    // turns a quarter counter-clockwise: picture x runs up, picture y runs right.
    {"through four corners at (500, 100)",
     [](int image) { DrawModiGraphF(500.0f, 140.0f, 500.0f, 100.0f, 520.0f, 100.0f, 520.0f, 140.0f, image, true); },
     {{{505, 130}, {505, 110}, {515, 130}, {515, 110}}},
     {{{497, 120}, {510, 143}}}},
};

TEST_F(SdlBackendTest, PicturesLandWhereTheDrawingCallPutsThem) {
  const int image = Keep(MakeQuadrantImage());
  const Rgb colours[4] = {kRed, kBlue, kGreen, kWhite};
  for (const placementCase& test : kPlacements) {
    SCOPED_TRACE(test.name);
    ClearDrawScreen();
    test.draw(image);
    const Picture picture = Capture();
    for (int q = 0; q < 4; ++q) {
      const auto [x, y] = test.quadrantPoints[q];
      EXPECT_TRUE(Near(picture.At(x, y), colours[q])) << "quadrant " << q << " at " << x << ", " << y;
    }
    for (const auto& [x, y] : test.outsidePoints) {
      EXPECT_TRUE(Near(picture.At(x, y), kBlack)) << "outside point " << x << ", " << y;
    }
  }
}

TEST_F(SdlBackendTest, SubImageShowsOnlyItsRectangleWithoutBleeding) {
  const int image = Keep(MakeQuadrantImage());
  const int blue = DerivationGraph(20, 0, 20, 10, image);
  ASSERT_GE(blue, 0);
  DrawGraphF(600.0f, 400.0f, blue, true);
  const Picture picture = Capture();
  // Every edge pixel of the drawn cell is pure blue: filtering must not pull in the
  // red neighbour on the left or the white one below.
  for (const auto& [x, y] : {std::pair{600, 400}, {619, 400}, {600, 409}, {619, 409}, {610, 405}}) {
    EXPECT_TRUE(Near(picture.At(x, y), kBlue)) << "at " << x << ", " << y;
  }
  EXPECT_TRUE(Near(picture.At(620, 405), kBlack));
  EXPECT_TRUE(Near(picture.At(610, 410), kBlack));
}

// Blending a source colour over a known background, as graphics.h documents each mode.
struct blendCase {
  int mode;
  const char* name;
  double (*expected)(double dest, double src, double a);  // one channel, 0..255
};

const blendCase kBlends[] = {
    {DX_BLENDMODE_NOBLEND, "none (value ignored)", [](double, double src, double) { return src; }},
    {DX_BLENDMODE_ALPHA, "alpha", [](double dest, double src, double a) { return dest * (1 - a) + src * a; }},
    {DX_BLENDMODE_ADD, "add", [](double dest, double src, double a) { return std::min(255.0, dest + src * a); }},
    {DX_BLENDMODE_SUB, "subtract", [](double dest, double src, double a) { return std::max(0.0, dest - src * a); }},
    {DX_BLENDMODE_MUL, "multiply", [](double dest, double src, double a) { return dest * (1 - a + a * src / 255.0); }},
    {DX_BLENDMODE_SCREEN, "screen",
     [](double dest, double src, double a) { return dest + src * a * (1 - dest / 255.0); }},
};

TEST_F(SdlBackendTest, BlendModesMixBoxesAndPicturesWithTheBackground) {
  const Rgb background{100, 150, 200};
  const Rgb source{200, 100, 50};
  const int solid = Keep(MakeSolidImage(16, 16, source));
  for (const blendCase& test : kBlends) {
    for (int value : {128, 255}) {
      SCOPED_TRACE(std::string(test.name) + " at value " + std::to_string(value));
      SetBackgroundColor(background[0], background[1], background[2]);
      ClearDrawScreen();
      SetDrawBlendMode(test.mode, value);
      DrawBox(10, 10, 30, 30, GetColor(source[0], source[1], source[2]), true);
      DrawGraphF(50.0f, 10.0f, solid, true);
      SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
      const Picture picture = Capture();
      Rgb expected{};
      for (int c = 0; c < 3; ++c) {
        expected[c] = static_cast<int>(std::lround(test.expected(background[c], source[c], value / 255.0)));
      }
      EXPECT_TRUE(Near(picture.At(20, 20), expected)) << "box";
      EXPECT_TRUE(Near(picture.At(58, 18), expected)) << "picture";
      EXPECT_TRUE(Near(picture.At(40, 20), background)) << "between them";
    }
  }
}

TEST_F(SdlBackendTest, TransparentFlagDecidesWhetherThePictureAlphaCutsOut) {
  // Left half fully transparent magenta, right half opaque green.
  std::vector<std::uint8_t> rgba(20 * 10 * 4);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      std::uint8_t* p = &rgba[(y * 20 + x) * 4];
      const bool left = x < 10;
      p[0] = left ? 255 : 0;
      p[1] = left ? 0 : 255;
      p[2] = left ? 255 : 0;
      p[3] = left ? 0 : 255;
    }
  }
  const int image = Keep(MakeGraphFromRgba(20, 10, rgba.data()));
  SetBackgroundColor(40, 40, 40);
  ClearDrawScreen();
  DrawGraphF(100.0f, 100.0f, image, true);
  DrawGraphF(100.0f, 200.0f, image, false);
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 255);
  DrawGraphF(200.0f, 100.0f, image, true);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  const Picture picture = Capture();
  EXPECT_TRUE(Near(picture.At(103, 105), {40, 40, 40})) << "transparent pixels cut out";
  EXPECT_TRUE(Near(picture.At(115, 105), kGreen));
  EXPECT_TRUE(Near(picture.At(103, 205), {255, 0, 255})) << "alpha ignored when not transparent";
  EXPECT_TRUE(Near(picture.At(115, 205), kGreen));
  EXPECT_TRUE(Near(picture.At(203, 105), {40, 40, 40})) << "alpha blending also uses the picture's alpha";
}

TEST_F(SdlBackendTest, BrightMultipliesPicturesAndOutlineBoxesLeaveTheInside) {
  const int white = Keep(MakeSolidImage(10, 10, kWhite));
  SetDrawBright(255, 128, 0);
  DrawGraphF(10.0f, 10.0f, white, true);
  SetDrawBright(255, 255, 255);
  DrawBox(100, 100, 140, 120, GetColor(0, 255, 0), false);
  const Picture picture = Capture();
  EXPECT_TRUE(Near(picture.At(15, 15), {255, 128, 0}));
  EXPECT_TRUE(Near(picture.At(100, 110), kGreen)) << "left edge";
  EXPECT_TRUE(Near(picture.At(139, 110), kGreen)) << "right edge (x2 exclusive)";
  EXPECT_TRUE(Near(picture.At(120, 119), kGreen)) << "bottom edge (y2 exclusive)";
  EXPECT_TRUE(Near(picture.At(120, 110), kBlack)) << "inside";
  EXPECT_TRUE(Near(picture.At(140, 110), kBlack)) << "past the right edge";
}

TEST_F(SdlBackendTest, DrawAreaClipsOnlyWhatIsDrawnAfterIt) {
  // Drawn before the clip: must not be clipped even though it is still queued.
  DrawBox(0, 0, 800, 40, GetColor(255, 0, 0), true);
  SetDrawArea(100, 100, 200, 150);
  DrawBox(0, 0, 800, 480, GetColor(255, 255, 255), true);
  SetDrawArea(0, 0, 800, 480);
  DrawBox(0, 460, 800, 480, GetColor(0, 0, 255), true);
  const Picture picture = Capture();
  EXPECT_TRUE(Near(picture.At(10, 10), kRed));
  EXPECT_TRUE(Near(picture.At(150, 120), kWhite));
  EXPECT_TRUE(Near(picture.At(100, 100), kWhite)) << "top-left corner is inside";
  EXPECT_TRUE(Near(picture.At(199, 149), kWhite)) << "last pixel inside";
  for (const auto& [x, y] : {std::pair{99, 120}, {200, 120}, {150, 99}, {150, 150}, {400, 300}}) {
    EXPECT_TRUE(Near(picture.At(x, y), kBlack)) << "clipped at " << x << ", " << y;
  }
  EXPECT_TRUE(Near(picture.At(10, 470), kBlue)) << "the full area again";
}

TEST_F(SdlBackendTest, SpritesSharingTextureAndBlendModeGoInOneDrawCall) {
  const int red = Keep(MakeSolidImage(8, 8, kRed));
  const int blue = Keep(MakeSolidImage(8, 8, kBlue));
  ScreenFlip();
  std::uint64_t before = platform::SdlDrawCallCount();
  for (int i = 0; i < 1000; ++i)
    DrawGraphF(static_cast<float>(i % 100) * 8, static_cast<float>(i / 100) * 8, red, true);
  ScreenFlip();
  EXPECT_EQ(platform::SdlDrawCallCount() - before, 1u);

  before = platform::SdlDrawCallCount();
  for (int i = 0; i < 10; ++i) DrawGraphF(static_cast<float>(i) * 8, 0.0f, i % 2 ? blue : red, true);
  ScreenFlip();
  EXPECT_EQ(platform::SdlDrawCallCount() - before, 10u) << "a texture change starts a new draw";

  before = platform::SdlDrawCallCount();
  for (int i = 0; i < 10; ++i) {
    SetDrawBlendMode(i % 2 ? DX_BLENDMODE_ADD : DX_BLENDMODE_ALPHA, 255);
    DrawGraphF(static_cast<float>(i) * 8, 0.0f, red, true);
  }
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  ScreenFlip();
  EXPECT_EQ(platform::SdlDrawCallCount() - before, 10u) << "a blend-mode change starts a new draw";
}

TEST_F(SdlBackendTest, BatchesKeepSubmissionOrder) {
  const int red = Keep(MakeSolidImage(20, 20, kRed));
  const int blue = Keep(MakeSolidImage(20, 20, kBlue));
  DrawGraphF(10.0f, 10.0f, red, true);
  DrawGraphF(10.0f, 10.0f, blue, true);
  DrawGraphF(10.0f, 10.0f, red, true);
  DrawBox(50, 10, 70, 30, GetColor(0, 255, 0), true);
  DrawGraphF(50.0f, 10.0f, blue, true);
  const Picture picture = Capture();
  EXPECT_TRUE(Near(picture.At(20, 20), kRed)) << "the last picture drawn is on top";
  EXPECT_TRUE(Near(picture.At(60, 20), kBlue));
}

// A rectangle of clip space x0..x1, y0..y1 at depth 0.75 for the 3D renderer, drawn
// with an identity camera, facing it: x -1..0 covers the picture's left 400 columns
// exactly. uv runs 0..1 from left to right along the middle row.
std::uint32_t MakeRect(CRenderer3D& renderer, float x0, float x1, float y0, float y1) {
  MeshUpload upload;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) {
    Vertex3D v;
    v.position = {xs[i], ys[i], 0.5f};
    v.normal = {0, 0, -1};  // towards the camera side (lower z)
    v.uv = {us[i], 0.5f};
    upload.vertices.push_back(v);
  }
  upload.indices = {0, 1, 2, 0, 2, 3};
  return renderer.CreateMesh(upload);
}

// The same over the whole height.
std::uint32_t MakeClipRect(CRenderer3D& renderer, float x0, float x1) { return MakeRect(renderer, x0, x1, -1, 1); }

// The backdrop (DrawGraphBehind3D) is held back while opaque scenery with depth writes
// is drawn, and then fills only the pixels that scenery left uncovered; every other
// draw makes it land first. Each case must look as if the backdrop had been drawn at
// the point of its call.
TEST_F(SdlBackendTest, BackdropShowsOnlyWhereNoSceneryCoversItAndLooksDrawnFirst) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  const int blue = Keep(MakeSolidImage(800, 480, kBlue));
  // Left texel transparent, right texel opaque white: cut-out scenery shows the
  // backdrop through its left part.
  const std::uint8_t halfTexels[8] = {255, 255, 255, 0, 255, 255, 255, 255};
  const int half = Keep(MakeGraphFromRgba(2, 1, halfTexels));
  const std::uint32_t left = MakeClipRect(*renderer, -1.0f, 0.0f);
  ASSERT_NE(left, 0u);

  enum class step { Backdrop, Mesh, Box };
  struct backdropCase {
    const char* what;
    std::vector<step> steps;
    int blendMode = DX_BLENDMODE_ALPHA;
    float alpha = 1.0f;
    bool zWrite = true;
    bool cutOut = false;
    Rgb atLeftQuarter, atSecondQuarter, atRight;
  };
  const Rgb mixed{128, 0, 128};
  const backdropCase cases[] = {
      {"opaque scenery hides it",
       {step::Backdrop, step::Mesh},
       DX_BLENDMODE_ALPHA,
       1.0f,
       true,
       false,
       kRed,
       kRed,
       kBlue},
      {"blended scenery shows it through",
       {step::Backdrop, step::Mesh},
       DX_BLENDMODE_ALPHA,
       0.5f,
       true,
       false,
       mixed,
       mixed,
       kBlue},
      {"scenery without depth writes lies over it",
       {step::Backdrop, step::Mesh},
       DX_BLENDMODE_ALPHA,
       1.0f,
       false,
       false,
       kRed,
       kRed,
       kBlue},
      {"cut-out scenery shows it where its texels are transparent",
       {step::Backdrop, step::Mesh},
       DX_BLENDMODE_NOBLEND,
       1.0f,
       true,
       true,
       kBlue,
       kRed,
       kBlue},
      {"scenery drawn before it is covered",
       {step::Mesh, step::Backdrop},
       DX_BLENDMODE_ALPHA,
       1.0f,
       true,
       false,
       kBlue,
       kBlue,
       kBlue},
      {"a 2D box drawn after it lies over it",
       {step::Backdrop, step::Box, step::Mesh},
       DX_BLENDMODE_ALPHA,
       1.0f,
       true,
       false,
       kRed,
       kRed,
       kGreen},
  };
  for (const backdropCase& c : cases) {
    ClearDrawScreen();
    Scene3DState state;
    state.lighting = false;  // the diffuse colour as it is
    state.zWrite = c.zWrite;
    state.version = 1;
    MeshDraw draw;
    draw.mesh = left;
    draw.culling = DX_CULLING_NONE;
    draw.blendMode = c.blendMode;
    draw.diffuse = {1.0f, 0.0f, 0.0f, c.alpha};
    if (c.cutOut) draw.texture = platform::FindImage(half)->texture;
    for (const step s : c.steps) {
      switch (s) {
        case step::Backdrop:
          DrawGraphBehind3D(0, 0, blue);
          break;
        case step::Mesh:
          renderer->DrawMesh(state, draw);
          break;
        case step::Box:
          DrawBox(400, 0, 800, 480, GetColor(0, 255, 0), true);
          break;
      }
    }
    const Picture picture = Capture();
    EXPECT_TRUE(Near(picture.At(100, 240), c.atLeftQuarter)) << c.what;
    EXPECT_TRUE(Near(picture.At(300, 240), c.atSecondQuarter)) << c.what;
    EXPECT_TRUE(Near(picture.At(600, 240), c.atRight)) << c.what;
  }

  // What it saves: under opaque scenery the backdrop writes no pixel. The left half
  // is written once by the scenery and the right half once by the backdrop. Scenery
  // lit by a point light is drawn with blending, but an opaque source blended writes
  // only itself, so it hides the backdrop all the same.
  for (const bool pointLit : {false, true}) {
    ClearDrawScreen();
    Scene3DState state;
    state.version = pointLit ? 3 : 2;  // not the cases' scene state
    state.lighting = true;
    // Ambient 0.5; the point light stands 0.5 in front of the pixel at (200, 240) and
    // adds 0.5 there (no fall-off), which makes the red surface full red.
    state.lightDiffuse = glm::vec3(0.0f);
    state.ambient = glm::vec3(0.5f);
    state.pointLightCount = pointLit ? 1 : 0;
    state.pointLights[0].position = {-0.5f, 0.0f, 0.0f};
    state.pointLights[0].diffuse = glm::vec3(0.5f);
    state.pointLights[0].range = 10.0f;
    state.pointLights[0].atten0 = 1.0f;
    state.pointLights[0].atten1 = 0.0f;
    state.pointLights[0].atten2 = 0.0f;
    MeshDraw draw;
    draw.mesh = left;
    draw.culling = DX_CULLING_NONE;
    draw.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    platform::SdlBeginPixelCount();
    DrawGraphBehind3D(0, 0, blue);
    renderer->DrawMesh(state, draw);
    ScreenFlip();
    EXPECT_EQ(platform::SdlEndPixelCount(), 800u * 480u) << (pointLit ? "point-lit" : "ambient only");
    const Picture shown = Capture();
    EXPECT_TRUE(Near(shown.At(200, 240), pointLit ? kRed : Rgb{128, 0, 0}))
        << (pointLit ? "point-lit" : "ambient only");
    EXPECT_TRUE(Near(shown.At(600, 240), kBlue)) << (pointLit ? "point-lit" : "ambient only");
  }
  renderer->DeleteMesh(left);
}

// A picture that hides the whole screen (opaque, unclipped, at full strength) spares the
// scenery drawn under it: the mesh never reaches the renderer and the frame is the
// picture. Anything that lets the scenery show keeps it drawn.
TEST_F(SdlBackendTest, AnOpaquePictureOverTheWholeScreenSparesTheSceneryUnderIt) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  const int blue = Keep(MakeSolidImage(800, 480, kBlue));
  const int seeThrough = Keep(MakeSolidImage(800, 480, kBlue, 254));
  const std::uint32_t left = MakeClipRect(*renderer, -1.0f, 0.0f);
  ASSERT_NE(left, 0u);
  struct coverCase {
    const char* what;
    int image;
    int blendValue;
    int width;  // of the picture on the screen
    bool spared;
    Rgb atLeft, atRight;
  };
  const coverCase cases[] = {
      {"opaque over the whole screen", blue, 255, 800, true, kBlue, kBlue},
      {"at strength 128", blue, 128, 800, false, {127, 0, 128}, {0, 0, 128}},
      {"with see-through texels", seeThrough, 255, 800, false, {1, 0, 254}, {0, 0, 254}},
      {"one pixel narrower than the screen", blue, 255, 799, false, kBlue, kBlue},
  };
  for (const coverCase& c : cases) {
    ClearDrawScreen();
    Scene3DState state;
    state.lighting = false;
    state.version = 1;
    MeshDraw draw;
    draw.mesh = left;
    draw.culling = DX_CULLING_NONE;
    draw.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    const std::uint64_t drawsBefore = renderer->DrawCallCount();
    renderer->DrawMesh(state, draw);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, c.blendValue);
    const float right = static_cast<float>(c.width);
    DrawModiGraphF(0, 0, right, 0, right, 480, 0, 480, c.image, true);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
    const Picture picture = Capture();
    EXPECT_EQ(renderer->DrawCallCount() - drawsBefore, c.spared ? 0u : 1u) << c.what;
    EXPECT_TRUE(Near(picture.At(100, 240), c.atLeft)) << c.what;
    EXPECT_TRUE(Near(picture.At(600, 240), c.atRight)) << c.what;
    if (c.width < 800) {
      EXPECT_TRUE(Near(picture.At(799, 240), kBlack)) << c.what << ": the uncovered column";
    }
    ScreenFlip();
  }
  renderer->DeleteMesh(left);
}

// Scenery that shows what lies behind it in only part of the screen (a sky's clouds)
// makes the backdrop land inside that part's rectangle only; the rest stays held back
// and lands around it later. The picture must be the one the backdrop drawn first
// gives, and the backdrop must still write no pixel that opaque scenery drawn after
// the clouds covers.
TEST_F(SdlBackendTest, BackdropLandedInPartsLooksDrawnFirstAndSkipsLaterOpaqueScenery) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  // A backdrop whose every pixel differs from its neighbours, so a part drawn in the
  // wrong place, twice or not at all shows.
  std::vector<std::uint8_t> texels(800 * 480 * 4);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 800; ++x) {
      std::uint8_t* p = &texels[(static_cast<std::size_t>(y) * 800 + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>((x + y) * 3);
      p[3] = 255;
    }
  }
  const int backdrop = Keep(MakeGraphFromRgba(800, 480, texels.data()));
  // Clouds: pixels 200..400 x 120..240 (rows from the top); opaque: the right 300 columns;
  // a second blended patch inside the clouds' rectangle, or away from it at the bottom left.
  const std::uint32_t clouds = MakeRect(*renderer, -0.5f, 0.0f, 0.0f, 0.5f);
  const std::uint32_t opaque = MakeRect(*renderer, 0.25f, 1.0f, -1.0f, 1.0f);
  const std::uint32_t inside = MakeRect(*renderer, -0.4f, -0.1f, 0.1f, 0.4f);
  const std::uint32_t away = MakeRect(*renderer, -1.0f, -0.75f, -1.0f, -0.5f);
  for (const std::uint32_t mesh : {clouds, opaque, inside, away}) ASSERT_NE(mesh, 0u);

  struct splitCase {
    const char* what;
    std::uint32_t second;        // blended, drawn after the opaque scenery
    std::uint64_t secondPixels;  // what it writes
  };
  const splitCase cases[] = {
      {"a second blended draw inside the clouds' rectangle", inside, 120u * 72u},
      {"a second blended draw elsewhere", away, 100u * 120u},
  };
  int version = 10;
  for (const splitCase& c : cases) {
    const auto drawScenery = [&](bool behind) {
      Scene3DState state;
      state.lighting = false;
      state.version = ++version;
      MeshDraw draw;
      draw.culling = DX_CULLING_NONE;
      if (behind) {
        DrawGraphBehind3D(0, 0, backdrop);
      } else {
        DrawGraphF(0, 0, backdrop, false);
      }
      draw.mesh = clouds;
      draw.diffuse = {1.0f, 1.0f, 1.0f, 0.5f};
      renderer->DrawMesh(state, draw);
      draw.mesh = opaque;
      draw.diffuse = {0.0f, 1.0f, 0.0f, 1.0f};
      renderer->DrawMesh(state, draw);
      draw.mesh = c.second;
      draw.diffuse = {0.0f, 0.0f, 1.0f, 0.5f};
      renderer->DrawMesh(state, draw);
    };
    ClearDrawScreen();
    drawScenery(false);
    const Picture expected = Capture();
    ClearDrawScreen();
    platform::SdlBeginPixelCount();
    drawScenery(true);
    ScreenFlip();  // lands what is still held back
    const std::uint64_t written = platform::SdlEndPixelCount();
    const Picture split = Capture();
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 800; ++x) differing += split.At(x, y) != expected.At(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << c.what;
    // The clouds, the opaque scenery, the second draw, and the backdrop everywhere
    // except under the opaque scenery.
    EXPECT_EQ(written, 200u * 120u + 300u * 480u + c.secondPixels + 500u * 480u) << c.what;
  }
  for (const std::uint32_t mesh : {clouds, opaque, inside, away}) renderer->DeleteMesh(mesh);
}

// Each part of a mesh is lit only by the point lights whose range reaches it; a light
// that does must light it whatever comes before it in the list.
TEST_F(SdlBackendTest, APointLightThatReachesTheMeshLightsItBesideLightsThatMiss) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  const std::uint32_t screen = MakeClipRect(*renderer, -1.0f, 1.0f);
  ASSERT_NE(screen, 0u);
  Scene3DState state;
  state.version = 1;
  state.lighting = true;
  state.lightDiffuse = glm::vec3(0.0f);  // no sunlight
  state.ambient = glm::vec3(0.2f);
  state.pointLightCount = 3;
  // Green light far away (misses), red light in front of the middle (reaches every
  // point: range 10), blue light just out of reach (1.5 in front, range 1).
  state.pointLights[0].position = {100, 0, 0};
  state.pointLights[0].diffuse = {0, 1, 0};
  state.pointLights[0].range = 50;
  state.pointLights[1].position = {0, 0, 0};
  state.pointLights[1].diffuse = {0.5f, 0, 0};
  state.pointLights[1].range = 10;
  state.pointLights[2].position = {0, 0, -1.0f};
  state.pointLights[2].diffuse = {0, 0, 1};
  state.pointLights[2].range = 1.5f;
  MeshDraw draw;
  draw.mesh = screen;
  draw.culling = DX_CULLING_NONE;
  draw.blendMode = DX_BLENDMODE_NOBLEND;
  renderer->DrawMesh(state, draw);
  const Picture picture = Capture();
  // At the middle the red light is straight in front (0.5 away): 0.2 + 0.5 of red.
  EXPECT_TRUE(Near(picture.At(400, 240), Rgb{179, 51, 51}));

  // The same with only the missing lights: the ambient alone.
  state.pointLights[1].range = 0.25f;
  ++state.version;
  ClearDrawScreen();
  renderer->DrawMesh(state, draw);
  EXPECT_TRUE(Near(Capture().At(400, 240), Rgb{51, 51, 51}));
  renderer->DeleteMesh(screen);
}

// Squares of 0.2 x 0.2 of the view along x at `centres`, in that triangle order. Model
// units are a thousandth of the view's (draw them with kThousandth), so each square
// (200 units) is a run of its own for the choice of lights.
std::uint32_t MakeSquares(CRenderer3D& renderer, const std::vector<float>& centres) {
  MeshUpload upload;
  for (const float centre : centres) {
    const auto base = static_cast<std::uint32_t>(upload.vertices.size());
    const float xs[4] = {-100, 100, 100, -100}, ys[4] = {-100, -100, 100, 100};
    for (int i = 0; i < 4; ++i) {
      Vertex3D v;
      v.position = {centre * 1000.0f + xs[i], ys[i], 0.5f};
      v.normal = {0, 0, -1};
      upload.vertices.push_back(v);
    }
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) upload.indices.push_back(base + i);
  }
  return renderer.CreateMesh(upload);
}
const glm::mat4 kThousandth = glm::scale(glm::mat4(1.0f), glm::vec3(0.001f, 0.001f, 1.0f));

// Ambient 0.5, no sunlight, and point lights of diffuse 0.5 without fall-off at z 0.4
// (0.1 in front of the squares): x and range of each.
Scene3DState PointLitScene(const std::vector<std::pair<float, float>>& lights, std::uint64_t version) {
  Scene3DState state;
  state.version = version;
  state.lighting = true;
  state.lightDiffuse = glm::vec3(0.0f);
  state.ambient = glm::vec3(0.5f);
  state.pointLightCount = static_cast<int>(lights.size());
  for (std::size_t i = 0; i < lights.size(); ++i) {
    state.pointLights[i].position = {lights[i].first, 0.0f, 0.4f};
    state.pointLights[i].diffuse = glm::vec3(0.5f);
    state.pointLights[i].range = lights[i].second;
    state.pointLights[i].atten0 = 1.0f;
    state.pointLights[i].atten1 = 0.0f;
    state.pointLights[i].atten2 = 0.0f;
  }
  return state;
}

// A draw of `mesh` in plain red, both sides shown, without blending.
MeshDraw RedDraw(std::uint32_t mesh) {
  MeshDraw draw;
  draw.mesh = mesh;
  draw.culling = DX_CULLING_NONE;
  draw.blendMode = DX_BLENDMODE_NOBLEND;
  draw.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
  return draw;
}

// Parts of a point-lit mesh wholly outside the view draw no pixel: they cost no draw
// call, whatever lights reach them, and do not split the draw of the parts around
// them: the mesh takes as many draws as one of its on-screen parts alone.
TEST_F(SdlBackendTest, PartsOfALitMeshOutsideTheViewTakeNoDrawOfTheirOwn) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  struct partsCase {
    const char* what;
    std::vector<float> parts;
    std::vector<float> onScreen;                  // the parts on screen, in the same order
    std::vector<std::pair<float, float>> lights;  // x and range
    std::vector<std::pair<float, bool>> shown;    // a part on screen and whether it is lit
  };
  const partsCase cases[] = {
      {"off-screen parts lit differently are left out",
       {-3.0f, -2.0f, 0.0f, 2.0f, 3.0f},
       {0.0f},
       {{-2.0f, 0.3f}, {2.0f, 0.3f}},
       {{0.0f, false}}},
      {"an off-screen part between parts with the same lights joins their draw",
       {-0.5f, 5.0f, 0.5f},
       {-0.5f, 0.5f},
       {{0.0f, 0.7f}, {5.0f, 0.3f}},
       {{-0.5f, true}, {0.5f, true}}},
      {"parts on screen with different lights keep their own lights",
       {-0.5f, 0.5f},
       {-0.5f, 0.5f},
       {{-0.5f, 0.3f}},
       {{-0.5f, true}, {0.5f, false}}},
  };
  std::uint64_t version = 100;
  for (const partsCase& c : cases) {
    const std::uint32_t mesh = MakeSquares(*renderer, c.parts);
    const std::uint32_t alone = MakeSquares(*renderer, c.onScreen);
    ASSERT_NE(mesh, 0u) << c.what;
    ASSERT_NE(alone, 0u) << c.what;
    MeshDraw draw = RedDraw(alone);
    draw.world = kThousandth;
    ClearDrawScreen();
    draw.mesh = alone;
    std::uint64_t before = renderer->DrawCallCount();
    renderer->DrawMesh(PointLitScene(c.lights, ++version), draw);
    const std::uint64_t aloneDraws = renderer->DrawCallCount() - before;
    ClearDrawScreen();
    draw.mesh = mesh;
    before = renderer->DrawCallCount();
    renderer->DrawMesh(PointLitScene(c.lights, ++version), draw);
    EXPECT_EQ(renderer->DrawCallCount() - before, aloneDraws) << c.what;
    const Picture picture = Capture();
    for (const auto& [x, lit] : c.shown) {
      const Rgb at = picture.At(static_cast<int>((x + 1.0f) * 400.0f), 240);
      // The ambient alone gives half red; a light in front adds to it.
      if (lit) {
        EXPECT_GT(at[0], 140) << c.what << " at x " << x;
        EXPECT_EQ(at[1] + at[2], 0) << c.what << " at x " << x;
      } else {
        EXPECT_TRUE(Near(at, Rgb{128, 0, 0})) << c.what << " at x " << x;
      }
    }
    renderer->DeleteMesh(mesh);
    renderer->DeleteMesh(alone);
  }
}

// A surface lit by a point light of short range runs the lit program only around the
// light and the sunlit one elsewhere; the picture must not show where one stops: every
// pixel of a row through the light has the light the pixel's own distance gives, and
// nothing lands outside the draw area.
TEST_F(SdlBackendTest, APointLitSurfaceShowsNoSeamWhereTheLightsReachEnds) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  const std::uint32_t wall = MakeClipRect(*renderer, -1.0f, 1.0f);
  ASSERT_NE(wall, 0u);
  const MeshDraw draw = RedDraw(wall);
  // Drawn inside a draw area, and with the scissor test left off by GL code of its own.
  for (const bool ownGl : {false, true}) {
    const int left = ownGl ? 0 : 100, right = ownGl ? 800 : 700;
    SetDrawArea(left, 0, right, 480);
    ClearDrawScreen();
    if (ownGl) glDisable(GL_SCISSOR_TEST);
    renderer->DrawMesh(PointLitScene({{0.0f, 0.3f}}, ownGl ? 301 : 300), draw);
    const Picture picture = Capture();
    SetDrawArea(0, 0, 800, 480);
    for (int x = 0; x < 800; ++x) {
      Rgb expected = kBlack;
      if (x >= left && x < right) {
        // The pixel's centre on the wall (z 0.5) against the light 0.1 in front of x 0.
        const float wallX = (static_cast<float>(x) + 0.5f) / 400.0f - 1.0f, wallY = 1.0f - 240.5f / 240.0f;
        const float distance = std::sqrt(wallX * wallX + wallY * wallY + 0.01f);
        const float light = 0.5f + (distance < 0.3f ? 0.5f * 0.1f / distance : 0.0f);
        expected = {static_cast<int>(std::lround(255.0f * std::min(light, 1.0f))), 0, 0};
      }
      EXPECT_TRUE(Near(picture.At(x, 240), expected)) << "at x " << x << (ownGl ? " without a scissor test" : "");
    }
  }
  renderer->DeleteMesh(wall);
}

// Seen in perspective, a light just in front of a wall has a sphere of reach whose near
// side covers the whole screen while it lights only a small disc of the wall: the lit
// program is cut to the wall's part of the sphere's box. Every pixel of a row and of a
// column through the light has the light its own distance gives, including the edge of
// the disc.
TEST_F(SdlBackendTest, APointLitWallSeenInPerspectiveHasTheLightOfEachPixelsOwnDistance) {
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  const std::uint32_t wall = MakeRect(*renderer, -1.0f, 1.0f, -1.0f, 1.0f);
  ASSERT_NE(wall, 0u);
  MeshDraw draw = RedDraw(wall);
  // The wall spans x and y -3..3 at z 1; the camera at the origin looks along +z with a
  // vertical field of 90 degrees, so a pixel at NDC (nx, ny) sees the wall at
  // (nx * aspect, ny, 1).
  draw.world = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.5f)) *
               glm::scale(glm::mat4(1.0f), glm::vec3(3.0f, 3.0f, 1.0f));
  constexpr float kAspect = 800.0f / 480.0f, kLightZ = 0.7f, kRange = 0.5f;
  Scene3DState state = PointLitScene({{0.0f, kRange}}, 400);
  state.pointLights[0].position.z = kLightZ;
  state.projection = glm::perspectiveLH_NO(glm::radians(90.0f), kAspect, 0.1f, 10.0f);
  ClearDrawScreen();
  renderer->DrawMesh(state, draw);
  const Picture picture = Capture();
  auto expected = [&](int x, int y) {
    const float wallX = ((static_cast<float>(x) + 0.5f) / 400.0f - 1.0f) * kAspect;
    const float wallY = 1.0f - (static_cast<float>(y) + 0.5f) / 240.0f;
    const float depth = 1.0f - kLightZ;
    const float distance = std::sqrt(wallX * wallX + wallY * wallY + depth * depth);
    const float light = 0.5f + (distance < kRange ? 0.5f * depth / distance : 0.0f);
    return Rgb{static_cast<int>(std::lround(255.0f * std::min(light, 1.0f))), 0, 0};
  };
  int litPixels = 0;
  for (int x = 0; x < 800; ++x) {
    EXPECT_TRUE(Near(picture.At(x, 240), expected(x, 240))) << "at x " << x;
    litPixels += picture.At(x, 240)[0] > 140 ? 1 : 0;
  }
  for (int y = 0; y < 480; ++y) EXPECT_TRUE(Near(picture.At(400, y), expected(400, y))) << "at y " << y;
  // The disc of radius 0.4 on the wall is 0.8 / aspect of the screen's width wide.
  EXPECT_NEAR(litPixels, 192, 4);
  renderer->DeleteMesh(wall);
}

TEST_F(SdlBackendTest, PixelsChangedOrDeletedAfterDrawingDoNotAlterWhatWasDrawn) {
  const Rgb red = kRed;
  std::vector<std::uint8_t> blue(10 * 10 * 4);
  for (std::size_t i = 0; i < blue.size(); i += 4) {
    blue[i + 2] = 255;
    blue[i + 3] = 255;
  }
  const int image = Keep(MakeSolidImage(10, 10, red));
  DrawGraphF(10.0f, 10.0f, image, true);
  ASSERT_EQ(UpdateGraphRgba(image, blue.data()), 0);
  DrawGraphF(30.0f, 10.0f, image, true);
  const int doomed = MakeSolidImage(10, 10, kGreen);
  DrawGraphF(50.0f, 10.0f, doomed, true);
  DeleteGraph(doomed);
  const Picture picture = Capture();
  EXPECT_TRUE(Near(picture.At(15, 15), kRed)) << "drawn before the update";
  EXPECT_TRUE(Near(picture.At(35, 15), kBlue)) << "drawn after the update";
  EXPECT_TRUE(Near(picture.At(55, 15), kGreen)) << "drawn before the delete";
}

// A flip returns only once the frame flipped two flips before it is drawn, so a software
// rasteriser slower than the game never queues more (each queued frame holds memory and
// shows the input late). A fence set right after flip 0 lies before flip 1's frame mark,
// which flip 3 waits for: read without waiting, it must be signalled then. Without the
// bound, three frames of 60 blended full-screen pictures are queued in far less time
// than llvmpipe takes to draw them, and the fence is still pending.
TEST_F(SdlBackendTest, AFlipReturnsOnlyOnceTheFrameTwoFlipsEarlierIsDrawn) {
  const int image = Keep(MakeSolidImage(800, 480, kBlue));
  auto heavyFrame = [&] {
    ClearDrawScreen();
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    for (int i = 0; i < 60; ++i) DrawGraphF(0.0f, 0.0f, image, true);
    ASSERT_EQ(ScreenFlip(), 0);
  };
  heavyFrame();
  GLsync afterFirst = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  ASSERT_NE(afterFirst, nullptr);
  for (int flip = 1; flip <= 3; ++flip) heavyFrame();
  GLint status = 0;
  glGetSynciv(afterFirst, GL_SYNC_STATUS, 1, nullptr, &status);
  glDeleteSync(afterFirst);
  EXPECT_EQ(status, GL_SIGNALED);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
}

// The 3D renderer shares the GL context: whatever state it leaves, queued 2D quads
// flush in order and later ones still land in the picture.
TEST_F(SdlBackendTest, TwoDimensionalDrawingSurvivesForeignGlState) {
  DrawBox(0, 0, 100, 100, GetColor(255, 0, 0), true);
  platform::FlushQuadBatch();
  // What another renderer might leave behind.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, 10, 10);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_NEVER);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(0);
  glBindVertexArray(0);
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawBox(50, 0, 150, 100, GetColor(0, 0, 255), true);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  const Picture picture = Capture();
  EXPECT_TRUE(Near(picture.At(25, 50), kRed)) << "flushed before the foreign state";
  EXPECT_TRUE(Near(picture.At(75, 50), {127, 0, 128})) << "blended over the red";
  EXPECT_TRUE(Near(picture.At(125, 50), {0, 0, 128})) << "blended over the black";
}

TEST_F(SdlBackendTest, QuitRequestMakesProcessMessageReturnMinusOneFromThenOn) {
  EXPECT_EQ(ProcessMessage(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  PushEvent(quit);
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(ProcessMessage(), -1);
}

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  return event;
}

TEST_F(SdlBackendTest, KeyTappedBetweenTwoPollsCountsAsDownForOneFrame) {
  ResetJoypadKeyMapping();
  ProcessMessage();
  ASSERT_EQ(GetJoypadInputState() & PAD_INPUT_1, 0u);
  // Down and up again before the game polls: both events arrive in one pump.
  PushEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z));
  PushEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_Z));
  ProcessMessage();
  EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), 1) << "the tap is seen by the frame after the pump";
  EXPECT_NE(GetJoypadInputState() & PAD_INPUT_1, 0u) << "Z drives game button 0's bit";
  EXPECT_EQ(CheckHitKey(KEY_INPUT_X), 0) << "only the tapped key";
  EXPECT_NE(GetJoypadInputState() & PAD_INPUT_1, 0u) << "every read of that frame sees it";
  ProcessMessage();
  EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), 0) << "one frame only: the key is up";
  EXPECT_EQ(GetJoypadInputState() & PAD_INPUT_1, 0u);
  // A repeat of a held key is not a new press.
  SDL_Event repeat = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_X);
  repeat.key.repeat = 1;
  PushEvent(repeat);
  ProcessMessage();
  EXPECT_EQ(CheckHitKey(KEY_INPUT_X), 0);
}

std::vector<int> activeCalls;
int RecordActive(int active, void*) {
  activeCalls.push_back(active);
  return 0;
}

TEST_F(SdlBackendTest, FocusChangesSetTheActiveFlagAndCallTheCallbackOnce) {
  activeCalls.clear();
  SetActiveStateChangeCallBackFunction(RecordActive, nullptr);
  EXPECT_EQ(GetWindowActiveFlag(), 1);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  PushEvent(event);
  PushEvent(event);  // a repeated loss is no change
  ProcessMessage();
  EXPECT_EQ(GetWindowActiveFlag(), 0);
  EXPECT_EQ(GetJoypadInputState(), 0u) << "an inactive window reads no input";
  event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  PushEvent(event);
  ProcessMessage();
  EXPECT_EQ(GetWindowActiveFlag(), 1);
  EXPECT_EQ(activeCalls, (std::vector<int>{0, 1}));
}

TEST_F(SdlBackendTest, F12WritesTheFrameJustShownToTheNextFreeScreenshotName) {
  test::TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  test::WriteFile(dir.path() / "screenshot-0000.png", "taken earlier");

  DrawBox(0, 0, 400, 480, GetColor(0, 0, 255), true);
  ScreenFlip();
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_F12;
  event.key.keysym.sym = SDLK_F12;
  PushEvent(event);
  ProcessMessage();
  std::filesystem::current_path(previous);

  const std::filesystem::path shot = dir.path() / "screenshot-0001.png";
  ASSERT_TRUE(std::filesystem::exists(shot));
  std::ifstream in(shot, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::DecodePicture(bytes, rgba, width, height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 480);
  const Picture picture{rgba, width, height};
  EXPECT_TRUE(Near(picture.At(100, 240), kBlue));
  EXPECT_TRUE(Near(picture.At(700, 240), kBlack));
}

TEST_F(SdlBackendTest, AltEnterTogglesFullScreenAndPlainEnterDoesNot) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  const auto isFull = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  ASSERT_FALSE(isFull());
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_RETURN;
  event.key.keysym.sym = SDLK_RETURN;
  PushEvent(event);
  ProcessMessage();
  EXPECT_FALSE(isFull()) << "Enter alone";
  event.key.keysym.mod = KMOD_LALT;
  PushEvent(event);
  ProcessMessage();
  EXPECT_TRUE(isFull()) << "Alt+Enter";
  PushEvent(event);
  ProcessMessage();
  EXPECT_FALSE(isFull()) << "Alt+Enter again";
}

TEST_F(SdlBackendTest, ToggledFullScreenStillCapturesThe800x480Picture) {
  ToggleFullScreen();
  DrawBox(0, 0, 800, 240, GetColor(255, 0, 0), true);
  ScreenFlip();
  ToggleFullScreen();
  const Picture picture = Capture();
  EXPECT_EQ(picture.width, 800);
  EXPECT_TRUE(Near(picture.At(400, 100), kRed));
  EXPECT_TRUE(Near(picture.At(400, 300), kBlack));
}

// A virtual game controller stands in for a real one: plugging it in makes it pad 1,
// its buttons reach the pad word, and unplugging it clears the bits.
TEST_F(SdlBackendTest, GameControllerIsPickedUpAndDroppedWhilePlugged) {
  ProcessMessage();
  EXPECT_EQ(GetJoypadNum(), 0);
  const int deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(deviceIndex, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  ProcessMessage();
  EXPECT_EQ(GetJoypadNum(), 1);

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  ProcessMessage();
  SDL_JoystickUpdate();
  EXPECT_EQ(GetJoypadInputState() & (PAD_INPUT_START | PAD_INPUT_LEFT), PAD_INPUT_START | PAD_INPUT_LEFT);

  const int instance = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex), 0) << SDL_GetError();
  ProcessMessage();
  EXPECT_EQ(GetJoypadNum(), 0);
  EXPECT_EQ(platform::Backend().GetPadBits(), 0u) << "instance " << instance << " is gone";
}

TEST(SdlBackendStart, NoVideoMeansInitFailsCleanly) {
  PlatformEnd();
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  SetBackendKind(BackendKind::Sdl);
  EXPECT_EQ(PlatformInit(), -1);
  EXPECT_FALSE(PlatformIsInitialised());
  if (old) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  // Drawing after a failed start is harmless.
  EXPECT_EQ(ClearDrawScreen(), 0);
  SetBackendKind(BackendKind::Headless);
}

// A damaged or missing data.dat with no plain data folder once let the game run on nothing
// after one warning. Set-up now refuses with an error naming what is wrong.
TEST(PlatformSetUp, EndsWhenTheContentCannotBeRead) {
  test::TempDir dir;
  SetDataRoot(dir.path().string());
  for (const char* archive : {"", "DX but not really an archive"}) {
    if (*archive) test::WriteFile(dir.path() / "data.dat", archive);
    std::string errors;
    SetLogSink([&](LogLevel level, const std::string& line) {
      if (level == LogLevel::Error) errors += line + "\n";
    });
    PlatformEnd();
    SetBackendKind(BackendKind::Headless);
    session.Reset();
    EXPECT_EQ(SetupPlatform(), -1) << archive;
    SetLogSink({});
    EXPECT_NE(errors.find("content cannot be read"), std::string::npos) << errors;
    EXPECT_NE(errors.find(*archive ? "damaged" : "neither"), std::string::npos) << errors;
  }
  PlatformEnd();
  SetDataRoot(".");
}

TEST(SdlWindowIcon, PlatformSetUpTakesTheIconFromTheArchiveAndAMissingOneIsOnlyADebugLine) {
  test::TempDir dir;
  // A 2 x 2 icon with four distinct pixels, packed where the game finds its content.
  const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 0};
  const std::filesystem::path png = dir.path() / "icon-source.png";
  ASSERT_NE(stbi_write_png(png.c_str(), 2, 2, 4, pixels.data(), 8), 0);
  std::ifstream in(png, std::ios::binary);
  const std::vector<std::uint8_t> pngBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  archiveWriteOptions options;
  options.key = MakeArchiveKey(MakeArchiveKeyString().c_str());
  std::vector<std::uint8_t> archive;
  std::string error;
  ASSERT_TRUE(BuildArchive({{"system/icon.png", pngBytes, false}}, options, archive, &error)) << error;
  test::WriteFile(dir.path() / "data.dat",
                  std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()));
  SetDataRoot(dir.path().string());
  PlatformEnd();
  SetBackendKind(BackendKind::Sdl);
  session.Reset();
  ASSERT_EQ(SetupPlatform(), 0);
  int width = 0, height = 0;
  std::vector<std::uint8_t> icon;
  ASSERT_TRUE(platform::SdlWindowIcon(width, height, icon)) << "platform set-up gave the window no icon";
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(icon, pixels);
  PlatformEnd();

  // Without the icon the window starts all the same, with nothing above a debug line.
  // (The content itself must be there: without it set-up ends with a message.)
  ASSERT_TRUE(BuildArchive({{"define/other.txt", {'x'}, false}}, options, archive, &error)) << error;
  test::WriteFile(dir.path() / "data.dat",
                  std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()));
  std::vector<std::pair<LogLevel, std::string>> lines;
  SetLogLevel(LogLevel::Debug);
  SetLogSink([&](LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
  ASSERT_EQ(SetupPlatform(), 0);
  EXPECT_FALSE(platform::SdlWindowIcon(width, height, icon));
  PlatformEnd();
  SetLogSink({});
  SetLogLevel(LogLevel::Warning);
  bool mentioned = false;
  for (const auto& [level, line] : lines) {
    if (line.find("icon.png") == std::string::npos) continue;
    mentioned = true;
    EXPECT_EQ(level, LogLevel::Debug) << line;
  }
  EXPECT_TRUE(mentioned) << "a debug line says the icon is missing";
  SetBackendKind(BackendKind::Headless);
  SetDataRoot(".");
}

struct padCase {
  const char* name;
  int button = -1;  // SDL_GameControllerButton pressed, or -1
  int axis = -1, value = 0;
  std::uint32_t bits;
};

const padCase kPadCases[] = {
    {"nothing", -1, -1, 0, 0},
    {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, PAD_INPUT_DOWN},
    {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, PAD_INPUT_LEFT},
    {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, PAD_INPUT_RIGHT},
    {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, PAD_INPUT_UP},
    {"A", SDL_CONTROLLER_BUTTON_A, -1, 0, 1u << 4},
    {"B", SDL_CONTROLLER_BUTTON_B, -1, 0, 1u << 5},
    {"X", SDL_CONTROLLER_BUTTON_X, -1, 0, 1u << 6},
    {"Y", SDL_CONTROLLER_BUTTON_Y, -1, 0, 1u << 7},
    {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, 1u << 8},
    {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, 1u << 9},
    {"start", SDL_CONTROLLER_BUTTON_START, -1, 0, 1u << 12},
    {"back", SDL_CONTROLLER_BUTTON_BACK, -1, 0, 1u << 13},
    {"left stick press", SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0, 1u << 14},
    {"right stick press", SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1, 0, 1u << 15},
    {"guide is not mapped", SDL_CONTROLLER_BUTTON_GUIDE, -1, 0, 0},
    {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, PAD_INPUT_LEFT},
    {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 20000, PAD_INPUT_RIGHT},
    {"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -20000, PAD_INPUT_UP},
    {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, PAD_INPUT_DOWN},
    {"stick inside the dead zone", -1, SDL_CONTROLLER_AXIS_LEFTX, 10000, 0},
    {"stick just inside the dead zone", -1, SDL_CONTROLLER_AXIS_LEFTY, -platform::kStickDeadZone, 0},
    {"right stick is not a direction", -1, SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
    {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000, 1u << 10},
    {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000, 1u << 11},
    {"trigger barely touched", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5000, 0},
};

TEST(SdlPadMapping, ButtonsAndAxesGiveTheDocumentedBits) {
  for (const padCase& test : kPadCases) {
    platform::controllerSnapshot snapshot;
    if (test.button >= 0 && test.button < platform::controllerSnapshot::kButtons) snapshot.buttons[test.button] = true;
    if (test.axis >= 0) snapshot.axes[test.axis] = test.value;
    EXPECT_EQ(platform::PadBitsFromSnapshot(snapshot), test.bits) << test.name;
  }
}

TEST(SdlPadMapping, DiagonalStickSetsBothDirections) {
  platform::controllerSnapshot snapshot;
  snapshot.axes[SDL_CONTROLLER_AXIS_LEFTX] = 30000;
  snapshot.axes[SDL_CONTROLLER_AXIS_LEFTY] = 30000;
  snapshot.buttons[SDL_CONTROLLER_BUTTON_A] = true;
  EXPECT_EQ(platform::PadBitsFromSnapshot(snapshot), PAD_INPUT_RIGHT | PAD_INPUT_DOWN | PAD_INPUT_1);
}

struct presentCase {
  const char* name;
  int drawableWidth, drawableHeight;
  bool windowed, fullScreen;
  int displayX1, displayY1, displayX2, displayY2;
  platform::presentRect expected;
};

const presentCase kPresentCases[] = {
    {"window at its own size", 800, 480, true, false, 0, 0, 800, 480, {0, 0, 800, 480}},
    {"window made wider: bars left and right", 1000, 480, true, false, 0, 0, 800, 480, {100, 0, 800, 480}},
    {"window made taller: bars above and below", 800, 600, true, false, 0, 0, 800, 480, {0, 60, 800, 480}},
    {"window doubled", 1600, 960, true, false, 0, 0, 800, 480, {0, 0, 1600, 960}},
    {"full screen letterboxed", 800, 600, false, true, 0, -60, 800, 540, {0, 60, 800, 480}},
    {"full screen stretched", 800, 600, false, true, 0, 0, 800, 480, {0, 0, 800, 600}},
    {"full screen letterboxed on a wide desktop", 1920, 1080, false, true, 0, -60, 800, 540, {240, 108, 1440, 864}},
    {"full screen stretched on a wide desktop", 1920, 1080, false, true, 0, 0, 800, 480, {240, 0, 1440, 1080}},
    {"full screen from a window keeps the aspect", 1920, 1080, true, true, 0, 0, 800, 480, {60, 0, 1800, 1080}},
    {"empty display area counts as the whole picture", 800, 600, false, true, 5, 5, 5, 5, {0, 0, 800, 600}},
};

TEST(SdlPresentRect, PictureIsPlacedAsTheScreenModeAsks) {
  for (const presentCase& test : kPresentCases) {
    platform::WindowSettings settings;
    settings.windowed = test.windowed;
    settings.width = 800;
    settings.height = test.windowed ? 480 : 600;
    settings.displayX1 = test.displayX1;
    settings.displayY1 = test.displayY1;
    settings.displayX2 = test.displayX2;
    settings.displayY2 = test.displayY2;
    const platform::presentRect rect =
        platform::ComputePresentRect(test.drawableWidth, test.drawableHeight, settings, test.fullScreen);
    EXPECT_EQ(rect.x, test.expected.x) << test.name;
    EXPECT_EQ(rect.y, test.expected.y) << test.name;
    EXPECT_EQ(rect.width, test.expected.width) << test.name;
    EXPECT_EQ(rect.height, test.expected.height) << test.name;
  }
}

}  // namespace
}  // namespace vq
