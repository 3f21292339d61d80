// Map scenery (layers, collision frame, texture scrolling), lights and fog on the
// headless platform, with models and presets written by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "define/define_file.h"
#include "define/texture_registry.h"
#include "platform/log.h"
#include "platform/file.h"
#include "platform/graphics3d.h"
#include "platform/headless/headless_renderer3d.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/gltf_writer.h"
#include "platform/render3d_state.h"
#include "stage/light.h"
#include "stage/model.h"
#include "support/test_support.h"

namespace vq {
namespace {

// One expected classification: the frame name, whether ClassifyFrame should report it as the
// collision frame by returning false, and, for drawn frames, the layer and lit flag it should
// give.
struct FrameCase {
  const char* name;
  bool collision;
  CModel::Layer layer;
  bool lit;
};

// The cases expect these rules: only the exact name CA is the collision frame (lower case or a
// trailing space is not), _d puts a frame in front, _d2 in the middle, no mark leaves it at the
// back, and a trailing _l turns lighting off in any layer.
TEST(FrameNames, SortIntoLayersByTheirMarks) {
  const FrameCase cases[] = {
      {"CA", true, CModel::kBackLayer, true},
      {"CA_d", false, CModel::kFrontLayer, true},
      {"rock_d2_l", false, CModel::kMiddleLayer, false},
      {"rock_d2", false, CModel::kMiddleLayer, true},
      {"bush_d", false, CModel::kFrontLayer, true},
      {"bush_d_l", false, CModel::kFrontLayer, false},
      {"sky_l", false, CModel::kBackLayer, false},
      {"ground", false, CModel::kBackLayer, true},
      {"ca", false, CModel::kBackLayer, true},
      {"CA ", false, CModel::kBackLayer, true},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    CModel::Layer layer = CModel::kBackLayer;
    bool lit = true;
    const bool drawn = CModel::ClassifyFrame(c.name, layer, lit);
    EXPECT_EQ(!drawn, c.collision);
    // The collision frame is never drawn, so its layer and lit outputs carry no meaning and are
    // not checked.
    if (!drawn) continue;
    EXPECT_EQ(layer, c.layer);
    EXPECT_EQ(lit, c.lit);
  }
}

class SceneryTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh headless platform with no models or texture animations, and data
  // paths resolve under this test's temporary directory, where WriteMap and the fixtures put their
  // files.
  void SetUp() override {
    test::StartHeadlessPlatform();
    platform::Reset3DState();
    MV1InitModel();
    ClearTextureAnimations();
    SetDataRoot(dir_.path().string());
  }
  // Points the data root back at the working directory before dir_ is destroyed with its files, so
  // nothing later reads from a directory that is gone.
  void TearDown() override {
    MV1InitModel();
    ClearTextureAnimations();
    SetDataRoot(".");
  }
  // Writes data/model/map.gltf with one frame per name, in order, so a name's index in the list is
  // its frame number; each frame is a 100 by 100 horizontal plate at y 100, except CA at y 5, so a
  // downward probe tells which frame collides.
  void WriteMap(const std::vector<std::string>& frameNames) {
    std::vector<test::GltfNode> nodes;
    for (const std::string& name : frameNames) {
      test::GltfNode node = test::MakeNode(name);
      test::AddHorizontalQuad(node, -50, 50, -50, 50, name == "CA" ? 5.0f : 100.0f);
      node.material = 0;
      nodes.push_back(node);
    }
    const std::filesystem::path dir = dir_.path() / "data" / "model";
    std::filesystem::create_directories(dir);
    test::WriteFile(dir / "w.png", "");  // a texture slot; the picture itself is not needed
    test::WriteGltf(dir, "map", nodes, {test::MakeMaterial({1, 1, 1, 1}, "w.png")});
  }
  test::TempDir dir_;
};

TEST_F(SceneryTest, LayersKeepModelOrderAndTheCollisionFrameIsSetUp) {
  // Frames 0 to 6: rock_d2_l middle unlit, ground back, CA collision, CA_d front, hill back,
  // front_d front, mid_d2 middle.
  WriteMap({"rock_d2_l", "ground", "CA", "CA_d", "hill", "front_d", "mid_d2"});
  CModel scenery("map.gltf", "none", 0);
  ASSERT_GE(scenery.ModelHandle(), 0);
  EXPECT_EQ(scenery.CollisionFrame(), 2);
  auto frames = [&](CModel::Layer layer) {
    std::vector<int> out;
    for (const CModel::FrameEntry& e : scenery.LayerFrames(layer)) out.push_back(e.frame);
    return out;
  };
  EXPECT_EQ(frames(CModel::kBackLayer), (std::vector<int>{1, 4}));
  EXPECT_EQ(frames(CModel::kMiddleLayer), (std::vector<int>{0, 6}));
  EXPECT_EQ(frames(CModel::kFrontLayer), (std::vector<int>{3, 5}));
  // Only the CA frame collides: its plate is at y 5, every other frame at y 100.
  const MV1_COLL_RESULT_POLY hit = MV1CollCheck_Line(scenery.ModelHandle(), -1, VGet(0, 200, 0), VGet(0, -10, 0));
  // Frame -1 probes the whole model, from y 200 down past every plate at the origin.
  ASSERT_EQ(hit.HitFlag, 1);
  EXPECT_NEAR(hit.HitPosition.y, 5.0f, 1e-4);

  // Clearing first leaves only this layer's draws in the headless record, which the count of two
  // relies on.
  ClearDrawScreen();
  scenery.DrawLayer(CModel::kMiddleLayer);
  const auto& draws = platform::HeadlessMeshDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].draw.frame, 0);
  EXPECT_FALSE(draws[0].lighting) << "rock_d2_l is drawn unlit";
  EXPECT_EQ(draws[1].draw.frame, 6);
  EXPECT_TRUE(draws[1].lighting);
  // Frame 0 turned lighting off for itself; the layer must leave the global state lit for whatever
  // is drawn next.
  EXPECT_TRUE(platform::Current3DState().lighting) << "lighting is on again after a layer";
}

TEST_F(SceneryTest, WithoutACollisionFrameProbesMiss) {
  WriteMap({"ground", "CA_d"});
  CModel scenery("map.gltf", "", 0);
  // No frame is named exactly CA, so there is no collision frame and a probe through both plates
  // at y 100 finds nothing.
  EXPECT_EQ(scenery.CollisionFrame(), -1);
  EXPECT_EQ(MV1CollCheck_Line(scenery.ModelHandle(), -1, VGet(0, 200, 0), VGet(0, -10, 0)).HitFlag, 0);
}

TEST_F(SceneryTest, EachLayerDrawScrollsTheTexturesOnce) {
  WriteMap({"ground"});
  test::WriteFile(dir_.path() / "data/define/uv_1.txt", "flow\n");
  test::WriteFile(dir_.path() / "data/txa/flow.txa",
                  "[setting]\ntex_anime_total = 2\n[tex_anime_1]\nlayer_total = 2\n"
                  "layer_0 = 0, 0, 10, -5\nlayer_1 = 0, 1, 30, 30\n");
  LoadTextureAnimations(1);
  CModel scenery("map.gltf", "flow", 1);
  EXPECT_EQ(scenery.Animation(), 1);
  ClearDrawScreen();
  scenery.DrawLayer(CModel::kBackLayer);
  scenery.DrawLayer(CModel::kMiddleLayer);
  scenery.DrawLayer(CModel::kFrontLayer);
  // Texture 0 moves by a hundredth of layer 0's speeds on each layer draw: 10 gives 0.1 in U and
  // -5 gives -0.05 in V, so three draws give 0.3 and -0.15.
  EXPECT_NEAR(scenery.OffsetU(0), 0.3f, 1e-6);
  EXPECT_NEAR(scenery.OffsetV(0), -0.15f, 1e-6);
  EXPECT_EQ(scenery.OffsetU(1), 0.0f) << "a stopped layer keeps its offset";
  // Layer 1 re-applies its unchanged offset to texture 0 last, so the next draw shows (0, 0).
  ClearDrawScreen();
  scenery.DrawLayer(CModel::kBackLayer);
  ASSERT_EQ(platform::HeadlessMeshDraws().size(), 1u);
  // Multiplying the UV matrix by (0, 0, 1) picks out its translation, the offset this draw used.
  const glm::vec3 shift = platform::HeadlessMeshDraws()[0].draw.uvTransform * glm::vec3(0, 0, 1);
  EXPECT_NEAR(shift.x, 0.0f, 1e-6);
  EXPECT_NEAR(shift.y, 0.0f, 1e-6);
}

TEST_F(SceneryTest, UnknownPresetOrAnimationLeavesTexturesStill) {
  WriteMap({"ground"});
  test::WriteFile(dir_.path() / "data/define/uv_1.txt", "flow\n");
  test::WriteFile(dir_.path() / "data/txa/flow.txa",
                  "[setting]\ntex_anime_total = 1\n[tex_anime_0]\nlayer_total = 1\nlayer_0 = 0,0,10,10\n");
  LoadTextureAnimations(1);
  // No preset is named lava, so the model gets no animation.
  CModel unknown("map.gltf", "lava", 0);
  EXPECT_EQ(unknown.Animation(), -1);
  CModel outside("map.gltf", "flow", 70);  // past the preset record: refused, not read
  EXPECT_EQ(outside.Animation(), -1);
  // With no animation a draw moves nothing, so texture 0 stays at offset 0.
  outside.DrawLayer(CModel::kBackLayer);
  EXPECT_EQ(outside.OffsetU(0), 0.0f);
}

TEST_F(SceneryTest, MoreAnimationLayersThanTheModelKeepsAreCut) {
  WriteMap({"ground"});
  std::string txa = "[setting]\ntex_anime_total = 1\n[tex_anime_0]\nlayer_total = 30\n";
  for (int k = 0; k < 30; ++k) txa += "layer_" + std::to_string(k) + " = 0,0,1,0\n";
  test::WriteFile(dir_.path() / "data/define/uv_1.txt", "many\n");
  test::WriteFile(dir_.path() / "data/txa/many.txa", txa);
  LoadTextureAnimations(1);
  // Thirty layers of U speed 1 against kMaxModelTextureOffsets slots: the surplus is cut, and one
  // step moves the last slot by 1/100 = 0.01.
  CModel scenery("map.gltf", "many", 0);
  scenery.StepTextureAnimation();
  EXPECT_NEAR(scenery.OffsetU(kMaxModelTextureOffsets - 1), 0.01f, 1e-6);
}

TEST_F(SceneryTest, MapFileNamesTheSceneryLightsAndFog) {
  WriteMap({"ground", "CA"});
  CDefineFile map;
  // map_visible gives the scenery file, preset and number in the order the CModel constructor
  // takes them; map_fog is on with colour 10, 20, 30, start 50.5 and end 700; pointlight_total
  // asks for three lights but only two entries follow.
  map.SetText(
      "[setting]\nmap_visible = map.gltf,none,0\nmap_fog = 1,10,20,30,50.5,700\n"
      "[arrangement]\nsunlight = 0,-1,1,0.5,0.5,0.5\npointlight_total = 3\n"
      "pointlight_0 = 0,0,0,1,0,0,100,1,0,0\npointlight_1 = 50,0,0,0,1,0,100,1,0,0\n");
  CModel scenery(map);
  EXPECT_GE(scenery.ModelHandle(), 0);
  // CA is the second node written, so frame 1.
  EXPECT_EQ(scenery.CollisionFrame(), 1);
  CLight lights(map);
  ASSERT_EQ(lights.Lights().size(), 3u) << "a missing entry still makes a light, all of whose fields are 0";
  EXPECT_EQ(lights.Lights()[1].x, 50.0f);
  EXPECT_EQ(lights.Lights()[2].range, 0.0f);
  ApplyMapFog(map);
  EXPECT_TRUE(platform::Current3DState().fog);
  EXPECT_NEAR(platform::Current3DState().fogStart, 50.5f, 1e-4);
  // Fog colour bytes are scaled to 0..1, so green 20 becomes 20/255.
  EXPECT_NEAR(platform::Current3DState().fogColour.g, 20.0f / 255.0f, 1e-6);
}

TEST_F(SceneryTest, AHugeLightCountIsCutWithAWarning) {
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  CDefineFile map;
  map.SetText("[arrangement]\npointlight_total = 2000000000\n");
  {
    CLight lights(map);
    // Two billion requested lights are cut to kMaxMapPointLights.
    EXPECT_EQ(lights.Lights().size(), static_cast<std::size_t>(kMaxMapPointLights));
  }
  // The sink is cleared before any ASSERT can return early, because its lambda holds a reference
  // to warnings, a local of this test.
  SetLogSink(nullptr);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("pointlight_total"), std::string::npos);
}

// Whether each light, in the list's current order, is switched on.
std::vector<bool> LightStates(const CLight& lights) {
  std::vector<bool> on;
  for (const CLight::Entry& e : lights.Lights()) on.push_back(GetLightEnableHandle(e.handle) == 1);
  return on;
}

TEST(Lights, SunlightAndUpToTwoPointLightsStayOn) {
  platform::Reset3DState();
  CLight lights({0, -1, 0, 0.5f, 0.25f, 1.0f}, {{0, 0, 0, 1, 0, 0, 100, 1, 0, 0}, {500, 0, 0, 0, 1, 0, 100, 1, 0, 0}});
  // The constructor applies the sunlight direction and diffuse colour to the 3D state at once.
  EXPECT_NEAR(platform::Current3DState().lightDirection.y, -1.0f, 1e-6);
  EXPECT_NEAR(platform::Current3DState().lightDiffuse.g, 0.25f, 1e-6);
  EXPECT_EQ(LightStates(lights), (std::vector<bool>{true, true}));
  SelectLights(10000, 0, lights);
  EXPECT_EQ(LightStates(lights), (std::vector<bool>{true, true})) << "fewer than three: all stay on";
  EXPECT_EQ(platform::Current3DState().pointLightCount, 2);
}

TEST(Lights, WithThreeOrMoreTheTwoSmallestKeysWin) {
  platform::Reset3DState();
  // Keys for the player at (0, 0): |dy| + |dx| - range.
  CLight lights({0, -1, 0, 1, 1, 1}, {{100, 0, 0, 1, 1, 1, 10, 1, 0, 0},      // 90
                                      {300, 0, 0, 1, 1, 1, 290, 1, 0, 0},     // 10: a large range beats a nearer light
                                      {0, 50, 0, 1, 1, 1, 10, 1, 0, 0},       // 40
                                      {-1000, 0, 0, 1, 1, 1, 10, 1, 0, 0}});  // 990
  EXPECT_EQ(LightStates(lights), (std::vector<bool>{false, false, false, false})) << "off until the first selection";
  SelectLights(0, 0, lights);
  std::vector<float> xs;
  for (const CLight::Entry& e : lights.Lights()) xs.push_back(e.x);
  EXPECT_EQ(xs, (std::vector<float>{300, 0, 100, -1000})) << "sorted by key";
  EXPECT_EQ(LightStates(lights), (std::vector<bool>{true, true, false, false}));
  // Moving far left: keys 1090, 1010, 1040 and -10.
  SelectLights(-1000, 0, lights);
  // Collected in list order, so the expected order also shows the list was sorted again by the new
  // keys: -10 first, then 1010.
  std::vector<float> on;
  for (const CLight::Entry& e : lights.Lights()) {
    if (GetLightEnableHandle(e.handle) == 1) on.push_back(e.x);
  }
  EXPECT_EQ(on, (std::vector<float>{-1000, 300}));
}

TEST(Lights, DestructionDeletesTheHandles) {
  platform::Reset3DState();
  std::vector<int> handles;
  {
    CLight lights({0, -1, 0, 1, 1, 1}, {{0, 0, 0, 1, 1, 1, 10, 1, 0, 0}});
    for (const CLight::Entry& e : lights.Lights()) handles.push_back(e.handle);
  }
  ASSERT_EQ(handles.size(), 1u);
  // -1 shows the handle no longer exists once the CLight that made it is gone.
  EXPECT_EQ(GetLightEnableHandle(handles[0]), -1);
}

TEST(Fog, MapFogSwitchesAndSetsColourAndDistances) {
  platform::Reset3DState();
  // Colour bytes 255, 0, 51 become 1, 0, 0.2; the distances pass through unchanged.
  ApplyFog(true, 255, 0, 51, 100.0f, 900.0f);
  const Scene3DState& state = platform::Current3DState();
  EXPECT_TRUE(state.fog);
  EXPECT_NEAR(state.fogColour.b, 0.2f, 1e-6);
  EXPECT_EQ(state.fogStart, 100.0f);
  EXPECT_EQ(state.fogEnd, 900.0f);
  ApplyFog(false, 0, 0, 0, 0, 0);
  EXPECT_FALSE(platform::Current3DState().fog);
}

}  // namespace
}  // namespace vq
