// The real SDL2 + OpenGL backend drawing a small 3D scene off-screen: a textured floor
// and a wall (model), fog, the sunlight, a red point light, a billboard with a
// transparent half and a 2D box on top. Checked region by region against what the
// scene must show, and as a whole against a reference picture with a tolerance.
// VQ_UPDATE_REFERENCE=1 rewrites the reference picture (look at it before committing).
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/backend.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/gltf_writer.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/render3d_state.h"
#include "platform/renderer3d.h"
#include "support/captured_picture.h"
#include "support/test_support.h"

#ifndef VQ_TEST_DATA_DIR
#define VQ_TEST_DATA_DIR "tests/data"
#endif

namespace vq {
namespace {

using test::Picture;
using test::Rgb;

std::string Describe(const Rgb& c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

class Scene3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformEnd();
    SetBackendKind(BackendKind::Sdl);
    ChangeWindowMode(true);
    SetGraphMode(800, 480, 32, 60);
    ASSERT_EQ(PlatformInit(), 0) << "the off-screen SDL backend did not start";
    platform::Reset3DState();
    SetDataRoot(dir_.path().string());
  }
  void TearDown() override {
    MV1InitModel();
    PlatformEnd();
    SetDataRoot(".");
  }

  // Floor (8 x 8 checker texture, grey and white, repeated across it) and a blue wall facing the camera.
  int WriteScene() {
    std::vector<std::uint8_t> checker(8 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t v = ((x / 4 + y / 4) % 2) ? 255 : 120;
        std::uint8_t* p = &checker[(y * 8 + x) * 4];
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
    }
    const std::filesystem::path modelDir = dir_.path() / "data" / "model";
    std::filesystem::create_directories(modelDir);
    EXPECT_NE(stbi_write_png((modelDir / "checker.png").string().c_str(), 8, 8, 4, checker.data(), 32), 0);
    test::GltfNode floor = test::MakeNode("floor"), wall = test::MakeNode("wall_d");
    test::AddHorizontalQuad(floor, -2000, 2000, -200, 2400, 0);
    for (glm::vec2& uv : floor.uvs) uv *= glm::vec2(10.0f, 6.5f);
    floor.material = 0;
    test::AddFacingQuad(wall, -300, 300, 0, 300, 300);
    wall.material = 1;
    test::WriteGltf(modelDir, "scene", {floor, wall},
                    {test::MakeMaterial({1, 1, 1, 1}, "checker.png"), test::MakeMaterial({0.5f, 0.6f, 1.0f, 1.0f})});
    return MV1LoadModel("data\\model\\scene.gltf");
  }

  void DrawScene(int model, int sprite) {
    SetCameraPositionAndTarget_UpVecY(VGet(0, 100, -600), VGet(0, 100, 0));
    SetCameraNearFar(10.0f, 3000.0f);
    SetupCamera_Perspective(60.0f * 3.14159265f / 180.0f);
    SetLightDirection(VGet(0.3f, -1.0f, 0.5f));
    SetLightDifColor(GetColorF(0.6f, 0.6f, 0.6f, 0.0f));
    const int red = CreatePointLightHandle(VGet(-200, 60, 250), 300.0f, 1.0f, 0.002f, 0.0f);
    SetLightDifColorHandle(red, GetColorF(1.0f, 0.0f, 0.0f, 0.0f));
    SetFogEnable(true);
    SetFogColor(40, 40, 80);
    SetFogStartEnd(900.0f, 1800.0f);
    ClearDrawScreen();
    MV1DrawModel(model);
    DrawBillboard3D(VGet(100, 0, 100), 0.5f, 0.0f, 64.0f, 0.0f, sprite, true, false);
    DrawBox(0, 0, 40, 20, GetColor(255, 255, 255), true);  // 2D after 3D stays on top
    ScreenFlip();
  }

  test::TempDir dir_;
};

TEST_F(Scene3DTest, ModelFogLightsAndBillboardDrawAsExpected) {
  const int model = WriteScene();
  ASSERT_GE(model, 0);
  // 32 x 32 sprite: left half opaque green, right half fully transparent.
  std::vector<std::uint8_t> pixels(32 * 32 * 4, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = &pixels[(y * 32 + x) * 4];
      p[1] = 255;
      p[3] = 255;
    }
  }
  const int sprite = MakeGraphFromRgba(32, 32, pixels.data());
  ASSERT_GE(sprite, 0);
  DrawScene(model, sprite);
  Picture picture;
  ASSERT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
  ASSERT_EQ(picture.width, 800);

  // The billboard stands on y = 0 with its left half green.
  const VECTOR greenSpot = ConvWorldPosToScreenPos(VGet(100 - 16, 20, 100));
  const Rgb green = picture.At(greenSpot);
  EXPECT_GT(green[1], 200) << Describe(green);
  EXPECT_LT(green[0], 60) << Describe(green);
  // Its transparent half shows the wall behind it, blue.
  const Rgb behind = picture.At(ConvWorldPosToScreenPos(VGet(100 + 16, 40, 100)));
  EXPECT_GT(behind[2], behind[1] + 20) << Describe(behind);
  // Just under the billboard's bottom edge is the floor, not green.
  const VECTOR below = ConvWorldPosToScreenPos(VGet(100 - 16, 0, 100));
  const Rgb floor = picture.At(static_cast<int>(below.x), static_cast<int>(below.y) + 3);
  EXPECT_LT(floor[1] - floor[0], 30) << Describe(floor);
  // The wall near the red point light is redder than the wall far from it.
  const Rgb nearLight = picture.At(ConvWorldPosToScreenPos(VGet(-220, 60, 300)));
  const Rgb farLight = picture.At(ConvWorldPosToScreenPos(VGet(250, 60, 300)));
  EXPECT_GT(nearLight[0], farLight[0] + 60) << Describe(nearLight) << " vs " << Describe(farLight);
  // Far floor, beyond the fog's end and left of the wall, has the fog colour.
  const Rgb fogged = picture.At(ConvWorldPosToScreenPos(VGet(-1500, 0, 2300)));
  EXPECT_NEAR(fogged[0], 40, 6) << Describe(fogged);
  EXPECT_NEAR(fogged[2], 80, 6) << Describe(fogged);
  // Above the wall there is nothing: the clear colour.
  EXPECT_EQ(picture.At(ConvWorldPosToScreenPos(VGet(0, 420, 300))), (Rgb{0, 0, 0}));
  // The near floor shows the checker texture: two different greys.
  const Rgb tileA = picture.At(ConvWorldPosToScreenPos(VGet(-300, 0, -150)));
  const Rgb tileB = picture.At(ConvWorldPosToScreenPos(VGet(-100, 0, -150)));
  EXPECT_GT(std::abs(tileA[0] - tileB[0]), 40) << Describe(tileA) << " vs " << Describe(tileB);
  // The 2D box drawn last covers the corner.
  EXPECT_EQ(picture.At(5, 5), (Rgb{255, 255, 255}));

  // The whole picture against the reference.
  const std::string reference = std::string(VQ_TEST_DATA_DIR) + "/scene3d_reference.png";
  if (std::getenv("VQ_UPDATE_REFERENCE")) {
    ASSERT_NE(stbi_write_png(reference.c_str(), 800, 480, 4, picture.rgba.data(), 800 * 4), 0);
    GTEST_SKIP() << "reference picture written to " << reference;
  }
  int width = 0, height = 0, channels = 0;
  stbi_uc* expected = stbi_load(reference.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(expected, nullptr) << "missing reference picture " << reference;
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 480);
  std::size_t off = 0;
  double total = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(800) * 480; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(expected[i * 4 + c]) - int(picture.rgba[i * 4 + c]));
      worst = std::max(worst, d);
      total += d;
    }
    if (worst > 16) ++off;
  }
  stbi_image_free(expected);
  // Rasterisers may differ on edge pixels; anything more is a change in what is drawn.
  EXPECT_LT(off, 800u * 480u / 200u) << off << " pixels differ by more than 16";
  EXPECT_LT(total / (800.0 * 480.0 * 3.0), 1.5) << "mean difference per channel";
}

// Maps with fog off draw with programs that do no fog work at all; they must show what
// the fog program shows when its fog never thickens within the view.
TEST_F(Scene3DTest, FogOffProgramDrawsWhatFogThatNeverThickensDraws) {
  const int model = WriteScene();
  ASSERT_GE(model, 0);
  std::vector<std::uint8_t> pixels(32 * 32 * 4, 255);
  for (int i = 0; i < 32 * 32; ++i) pixels[i * 4 + 3] = static_cast<std::uint8_t>(i % 7 == 0 ? 0 : 200);
  const int sprite = MakeGraphFromRgba(32, 32, pixels.data());
  ASSERT_GE(sprite, 0);
  DrawScene(model, sprite);  // sets the camera and lights, fog on
  auto draw = [&](bool fog) {
    SetFogEnable(fog);
    SetFogStartEnd(1.0e6f, 2.0e6f);
    ClearDrawScreen();
    MV1DrawModel(model);
    for (int mode : {DX_BLENDMODE_NOBLEND, DX_BLENDMODE_ALPHA, DX_BLENDMODE_ADD}) {
      SetDrawBlendMode(mode, 180);
      DrawBillboard3D(VGet(-150.0f + 100.0f * mode, 40, 100), 0.5f, 0.0f, 64.0f, 0.0f, sprite, true, false);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
    Picture picture;
    EXPECT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
    ScreenFlip();
    return picture;
  };
  const Picture withFog = draw(true), withoutFog = draw(false);
  ASSERT_EQ(withFog.rgba.size(), withoutFog.rgba.size());
  std::size_t differing = 0;
  int worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < withFog.rgba.size(); ++i) {
    const int d = std::abs(int(withFog.rgba[i]) - int(withoutFog.rgba[i]));
    differing += d != 0;
    if (d > worst) worst = d, at = i;
  }
  EXPECT_EQ(differing, 0u) << "worst " << worst << " at pixel " << at / 4 % 800 << ", " << at / 4 / 800;
  // The scene did draw: the wall's blue shows in the middle.
  const Rgb wall = withoutFog.At(ConvWorldPosToScreenPos(VGet(200, 200, 300)));
  EXPECT_GT(wall[2], wall[0] + 40) << Describe(wall);
}

// Alpha-blended surfaces whose source alpha is 1 everywhere are drawn without blending;
// anything that lets the wall behind show through must still blend.
TEST_F(Scene3DTest, OnlySurfacesWithNothingShowingThroughSkipBlending) {
  const std::filesystem::path modelDir = dir_.path() / "data" / "model";
  std::filesystem::create_directories(modelDir);
  auto writePicture = [&](const char* name, std::uint8_t alpha, std::uint8_t oneTexelAlpha) {
    std::vector<std::uint8_t> texels(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
      std::uint8_t* p = &texels[i * 4];
      p[0] = 255;
      p[1] = p[2] = 0;
      p[3] = i == 5 ? oneTexelAlpha : alpha;
    }
    ASSERT_NE(stbi_write_png((modelDir / name).string().c_str(), 4, 4, 4, texels.data(), 16), 0);
  };
  writePicture("opaque.png", 255, 255);
  writePicture("faint.png", 128, 255);  // one opaque texel does not make the picture opaque
  struct Case {
    const char* picture;
    float materialAlpha;
    int blendValue;
    bool blends;
    int blendMode = DX_BLENDMODE_ALPHA;
  };
  const Case cases[] = {
      {"opaque.png", 1.0f, 255, false},
      {"faint.png", 1.0f, 255, true},
      {"opaque.png", 0.5f, 255, true},
      {"opaque.png", 1.0f, 128, true},
      {"opaque.png", 1.0f, 255, true, DX_BLENDMODE_ADD},  // an opaque source still adds
  };
  SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
  SetLightEnable(false);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << ", material alpha " << c.materialAlpha << ", blend value "
                                    << c.blendValue);
    test::GltfNode wall = test::MakeNode("wall"), front = test::MakeNode("front");
    test::AddFacingQuad(wall, -200, 200, -100, 100, 100);
    wall.material = 0;
    test::AddFacingQuad(front, -100, 100, -50, 50, 0);
    front.material = 1;
    const std::string name = "case" + std::to_string(index++);
    test::WriteGltf(modelDir, name, {wall, front},
                    {test::MakeMaterial({0, 0, 1, 1}), test::MakeMaterial({1, 1, 1, c.materialAlpha}, c.picture)});
    const int model = MV1LoadModel(("data\\model\\" + name + ".gltf").c_str());
    ASSERT_GE(model, 0);
    MV1SetMaterialDrawBlendParam(model, 1, c.blendValue);
    MV1SetMaterialDrawBlendMode(model, 1, c.blendMode);
    ClearDrawScreen();
    MV1DrawModel(model);
    Picture picture;
    ASSERT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
    ScreenFlip();
    const Rgb pixel = picture.At(ConvWorldPosToScreenPos(VGet(-60, 20, 0)));
    if (c.blendMode == DX_BLENDMODE_ADD) {
      EXPECT_EQ(pixel, (Rgb{255, 0, 255}));
    } else if (c.blends) {
      EXPECT_TRUE(pixel[0] > 90 && pixel[0] < 170 && pixel[2] > 80 && pixel[2] < 170) << Describe(pixel);
    } else {
      EXPECT_EQ(pixel, (Rgb{255, 0, 0}));
    }
    MV1DeleteModel(model);
  }
  SetLightEnable(true);
}

// A model loaded between two 2D batches of a frame binds its own vertex buffer; the next
// batch must still land on the screen and leave the model's vertices alone.
TEST_F(Scene3DTest, ModelLoadedBetweenTwoDimensionalBatchesLeavesBothWhole) {
  test::GltfNode quad = test::MakeNode("quad");
  test::AddFacingQuad(quad, -100, 100, -50, 50, 0);
  quad.material = 0;
  const std::filesystem::path modelDir = dir_.path() / "data" / "model";
  test::WriteGltf(modelDir, "quad", {quad}, {test::MakeMaterial({1, 1, 0, 1})});
  std::vector<std::uint8_t> red(8 * 8 * 4, 0);
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  const int picture = MakeGraphFromRgba(8, 8, red.data());
  ASSERT_GE(picture, 0);

  ClearDrawScreen();
  DrawBox(0, 0, 40, 20, GetColor(255, 255, 255), true);
  DrawGraphF(100, 0, picture, false);  // another texture: the first batch goes out
  const int model = MV1LoadModel("data\\model\\quad.gltf");
  ASSERT_GE(model, 0);
  DrawBox(200, 0, 240, 20, GetColor(0, 255, 0), true);
  Picture picture2d;
  ASSERT_TRUE(CaptureScreen(picture2d.rgba, picture2d.width, picture2d.height));
  ScreenFlip();
  EXPECT_EQ(picture2d.At(5, 5), (Rgb{255, 255, 255}));
  EXPECT_EQ(picture2d.At(103, 3), (Rgb{255, 0, 0}));
  EXPECT_EQ(picture2d.At(220, 10), (Rgb{0, 255, 0})) << "the batch after the model load was lost";

  SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
  SetLightEnable(false);
  ClearDrawScreen();
  MV1DrawModel(model);
  Picture drawn;
  ASSERT_TRUE(CaptureScreen(drawn.rgba, drawn.width, drawn.height));
  ScreenFlip();
  SetLightEnable(true);
  for (const VECTOR corner : {VGet(-90, -40, 0), VGet(90, -40, 0), VGet(90, 40, 0), VGet(-90, 40, 0)}) {
    EXPECT_EQ(drawn.At(ConvWorldPosToScreenPos(corner)), (Rgb{255, 255, 0})) << "the model's vertices changed";
  }
}

TEST_F(Scene3DTest, MirroredModelsNeedTheOtherCullingSide) {
  // A quad facing the camera, drawn as loaded, then mirrored with each culling mode.
  test::GltfNode quad = test::MakeNode("quad");
  test::AddFacingQuad(quad, 10, 110, -50, 50, 0);
  quad.material = 0;
  const std::filesystem::path modelDir = dir_.path() / "data" / "model";
  test::WriteGltf(modelDir, "quad", {quad}, {test::MakeMaterial({1, 1, 0, 1})});
  const int model = MV1LoadModel("data\\model\\quad.gltf");
  ASSERT_GE(model, 0);
  ASSERT_EQ(MV1GetMeshBackCulling(model, 0), DX_CULLING_LEFT);
  SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
  SetLightEnable(false);
  struct Case {
    float scaleX;
    int culling;
    float sampleX;
    bool visible;
  };
  const Case cases[] = {
      {1, DX_CULLING_LEFT, 60, true},     // front faces shown
      {-1, DX_CULLING_LEFT, -60, false},  // mirrored: its front now winds the other way and is culled
      {-1, DX_CULLING_RIGHT, -60, true},  // the swapped side keeps it visible
      {1, DX_CULLING_RIGHT, 60, false},  {-1, DX_CULLING_NONE, -60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale x " << c.scaleX << ", culling " << c.culling);
    MV1SetScale(model, VGet(c.scaleX, 1, 1));
    MV1SetMeshBackCulling(model, 0, c.culling);
    ClearDrawScreen();
    MV1DrawModel(model);
    ScreenFlip();
    Picture picture;
    ASSERT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
    const Rgb pixel = picture.At(ConvWorldPosToScreenPos(VGet(c.sampleX, 0, 0)));
    EXPECT_EQ(pixel[0] > 200 && pixel[1] > 200, c.visible) << Describe(pixel);
  }
  SetLightEnable(true);
}

TEST_F(Scene3DTest, DirectXFacesWoundClockwiseFaceTheCamera) {
  // DirectX content winds its front faces clockwise on the screen; with back faces
  // culled the quad must still show.
  const std::filesystem::path modelDir = dir_.path() / "data" / "model";
  test::WriteFile(modelDir / "quad.x",
                  "xof 0303txt 0032\n"
                  "Material Yellow { 1.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
                  "Frame Quad {\n"
                  " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
                  " Mesh {\n  4;\n  10.0;-50.0;0.0;,\n  110.0;-50.0;0.0;,\n  110.0;50.0;0.0;,\n  10.0;50.0;0.0;;\n"
                  "  2;\n  3;3,2,1;,\n  3;3,1,0;;\n"
                  "  MeshMaterialList { 1; 2; 0, 0;; { Yellow } }\n"
                  " }\n"
                  "}\n");
  const int model = MV1LoadModel("data\\model\\quad.x");
  ASSERT_GE(model, 0);
  ASSERT_EQ(MV1GetMeshBackCulling(model, 0), DX_CULLING_LEFT);
  SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
  SetLightEnable(false);
  ClearDrawScreen();
  MV1DrawModel(model);
  ScreenFlip();
  SetLightEnable(true);
  Picture picture;
  ASSERT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
  const Rgb pixel = picture.At(ConvWorldPosToScreenPos(VGet(60, 0, 0)));
  EXPECT_TRUE(pixel[0] > 200 && pixel[1] > 200 && pixel[2] < 60) << Describe(pixel);
}

TEST_F(Scene3DTest, ManyBillboardsInOneRunAllAppear) {
  // 300 billboards of one picture go out as one batch; each must still land where it belongs.
  std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
  const int sprite = MakeGraphFromRgba(4, 4, pixels.data());
  SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
  ClearDrawScreen();
  for (int i = 0; i < 300; ++i) {
    DrawBillboard3D(VGet(-375.0f + (i % 30) * 25.0f, -135.0f + (i / 30) * 30.0f, 0), 0.5f, 0.5f, 10.0f, 0.0f, sprite,
                    true, false);
  }
  ScreenFlip();
  Picture picture;
  ASSERT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
  int lit = 0;
  for (int i = 0; i < 300; ++i) {
    const VECTOR p = ConvWorldPosToScreenPos(VGet(-375.0f + (i % 30) * 25.0f, -135.0f + (i / 30) * 30.0f, 0));
    if (picture.At(p)[0] > 200) ++lit;
  }
  EXPECT_EQ(lit, 300);
}

// Objects switch depth writes off and on around each billboard; that alone must not
// split the run. A change the flush reads (fog) does. Runs alternating two pictures
// fill the vertex ring several times over; every billboard still lands.
TEST_F(Scene3DTest, BillboardRunsFollowTheStateTheyReadAndSurviveTheRingWrapping) {
  std::vector<std::uint8_t> white(4 * 4 * 4, 255), green(4 * 4 * 4, 255);
  for (std::size_t i = 0; i < green.size(); i += 4) green[i] = green[i + 2] = 0;
  const int a = MakeGraphFromRgba(4, 4, white.data()), b = MakeGraphFromRgba(4, 4, green.data());
  CRenderer3D* renderer = platform::Backend().Renderer3D();
  ASSERT_NE(renderer, nullptr);
  SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
  auto at = [](int i) { return VGet(-375.0f + (i % 30) * 25.0f, -135.0f + (i / 30) * 30.0f, 0); };

  ClearDrawScreen();
  std::uint64_t before = renderer->DrawCallCount();
  for (int i = 0; i < 20; ++i) {
    SetWriteZBuffer3D(false);
    DrawBillboard3D(at(i), 0.5f, 0.5f, 10.0f, 0.0f, a, true, false);
    SetWriteZBuffer3D(true);
  }
  renderer->Flush();
  EXPECT_EQ(renderer->DrawCallCount() - before, 1u) << "depth writes toggled back and forth";
  before = renderer->DrawCallCount();
  DrawBillboard3D(at(20), 0.5f, 0.5f, 10.0f, 0.0f, a, true, false);
  SetFogEnable(true);
  DrawBillboard3D(at(21), 0.5f, 0.5f, 10.0f, 0.0f, a, true, false);
  SetFogEnable(false);
  renderer->Flush();
  EXPECT_EQ(renderer->DrawCallCount() - before, 2u) << "fog switched on between them";
  ScreenFlip();

  for (int frame = 0; frame < 3; ++frame) {
    ClearDrawScreen();
    for (int i = 0; i < 3000; ++i) DrawBillboard3D(at(i % 300), 0.5f, 0.5f, 10.0f, 0.0f, i % 2 ? b : a, true, false);
    ScreenFlip();
  }
  Picture picture;
  ASSERT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
  int right = 0;
  for (int i = 0; i < 300; ++i) {
    const Rgb c = picture.At(ConvWorldPosToScreenPos(at(i)));
    // The last of the ten billboards at each place was drawn with b when i is odd.
    right += (i % 2 ? c[0] < 60 && c[1] > 200 : c[0] > 200 && c[1] > 200);
  }
  EXPECT_EQ(right, 300);
}

}  // namespace
}  // namespace vq
