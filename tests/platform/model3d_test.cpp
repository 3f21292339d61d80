// Models, collision and billboards on the headless platform, with models written by the tests.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/graphics3d.h"
#include "platform/headless/headless_renderer3d.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/render3d_state.h"
#include "platform/gltf_writer.h"
#include "platform/log.h"
#include "platform/model/model_limits.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::GltfNode;

// Each test gets a fresh headless platform, 3D state and model table, with model files written
// under a temporary data root.
class Model3DTest : public ::testing::Test {
 protected:
  // The data root is set to the temp dir, so the "data\\model\\..." paths given to MV1LoadModel
  // reach the files written into ModelDir().
  void SetUp() override {
    test::StartHeadlessPlatform();
    platform::Reset3DState();
    MV1InitModel();
    SetDataRoot(dir_.path().string());
  }
  // Models are cleared and the root goes back to "." so that no later test loads from this
  // fixture's directory.
  void TearDown() override {
    MV1InitModel();
    SetDataRoot(".");
  }
  std::filesystem::path ModelDir() const { return dir_.path() / "data" / "model"; }

  // A level: floor "F" (y 0, x -100..100, z -50..50, two triangles sharing the diagonal),
  // wall "W" at x 60 (y 0..100), ceiling "C" at y 80 over x -100..0, and "CA" holding all three.
  int LoadLevel() {
    // "CA" repeats the floor, wall and ceiling geometry in one node, so a single collision set-up
    // on CA covers all three surfaces.
    GltfNode floor = test::MakeNode("F"), wall = test::MakeNode("W"), ceiling = test::MakeNode("C"),
             ca = test::MakeNode("CA");
    test::AddHorizontalQuad(floor, -100, 100, -50, 50, 0);
    test::AddWallQuad(wall, 60, 0, 100, -50, 50);
    test::AddHorizontalQuad(ceiling, -100, 0, -50, 50, 80);
    test::AddHorizontalQuad(ca, -100, 100, -50, 50, 0);
    test::AddWallQuad(ca, 60, 0, 100, -50, 50);
    test::AddHorizontalQuad(ca, -100, 0, -50, 50, 80);
    test::WriteGltf(ModelDir(), "level", {floor, wall, ceiling, ca});
    // This returns the handle, or -1 if loading fails, which callers check with ASSERT_GE.
    return MV1LoadModel("data\\model\\level.gltf");
  }

  test::TempDir dir_;
};

TEST_F(Model3DTest, FramesKeepFileOrderNamesAndPositions) {
  // Node a gets a quad so that the file holds a mesh. The child is placed at (1, 2, 3) under node
  // 0, so its world position should be a's (10, 20, 30) plus that offset.
  GltfNode a = test::MakeNode("rock_d2_l", {10, 20, 30}), b = test::MakeNode("CA"), child = test::MakeNode("child");
  test::AddHorizontalQuad(a, 0, 1, 0, 1, 0);
  child.parent = 0;
  child.translation = {1, 2, 3};
  test::WriteGltf(ModelDir(), "frames", {a, child, b});
  const int model = MV1LoadModel("data\\model\\frames.gltf");
  ASSERT_GE(model, 0);
  // The frames come back in the order they were written (a, child, b), not grouped by parent.
  ASSERT_EQ(MV1GetFrameNum(model), 3);
  EXPECT_STREQ(MV1GetFrameName(model, 0), "rock_d2_l");
  EXPECT_STREQ(MV1GetFrameName(model, 1), "child");
  EXPECT_STREQ(MV1GetFrameName(model, 2), "CA");
  // An index past the last frame gives an empty string rather than a null pointer, which
  // EXPECT_STREQ would reject.
  EXPECT_STREQ(MV1GetFrameName(model, 3), "");
  EXPECT_EQ(MV1SearchFrame(model, "CA"), 2);
  // z stays into the screen: the writer stored -30 (right-handed) and the loader turned it back.
  VECTOR p = MV1GetFramePosition(model, 1);
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.y, 22, 1e-4);
  EXPECT_NEAR(p.z, 33, 1e-4);
  // Frame 0 sits at x 10. With the model at x 100 and scaled by -2 along x, it lands at 100 + (-2
  // × 10) = 80, while z keeps 30.
  MV1SetPosition(model, VGet(100, 0, 0));
  MV1SetScale(model, VGet(-2, 1, 1));
  p = MV1GetFramePosition(model, 0);
  EXPECT_NEAR(p.x, 100 - 20, 1e-4);  // mirrored and scaled about the model origin
  EXPECT_NEAR(p.z, 30, 1e-4);
}

TEST_F(Model3DTest, RejectsOtherFormatsAndMissingFiles) {
  // The file is valid OBJ text, but the extension is not one the loader accepts.
  test::WriteFile(ModelDir() / "a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  EXPECT_EQ(MV1LoadModel("data\\model\\a.obj"), -1);
  EXPECT_EQ(MV1LoadModel("data\\model\\none.gltf"), -1);
  test::WriteFile(ModelDir() / "broken.gltf", "{ not json");
  EXPECT_EQ(MV1LoadModel("data\\model\\broken.gltf"), -1);
  // Every extension the loader accepts is tried with a zero-byte file.
  for (const char* empty : {"empty.gltf", "empty.glb", "empty.x"}) {  // no bytes to copy (found by model_fuzz)
    test::WriteFile(ModelDir() / empty, "");
    EXPECT_EQ(MV1LoadModel((std::string("data\\model\\") + empty).c_str()), -1) << empty;
  }
  // A glTF whose scene holds no root node: the importer's post-processing asserts on it and
  // ends the process unless the scene is checked before post-processing (found by model_fuzz).
  {
    // VQ_FUZZ_REGRESSIONS_DIR is a compile-time string literal, joined here with the corpus file's
    // relative path.
    std::ifstream in(VQ_FUZZ_REGRESSIONS_DIR "/model/no-root-node", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::WriteFile(ModelDir() / "noroot.gltf", bytes.substr(1));  // the fuzz input's first byte picks .gltf
    EXPECT_EQ(MV1LoadModel("data\\model\\noroot.gltf"), -1);
  }
  // An invalid handle gives -1 frames and a result with no hit, instead of failing.
  EXPECT_EQ(MV1GetFrameNum(-1), -1);
  EXPECT_EQ(MV1CollCheck_Line(-1, -1, VGet(0, 0, 0), VGet(0, 1, 0)).HitFlag, 0);
}

// Hierarchies written by the test: a chain of nodes (each the child of the one before) or
// a flat list, with a triangle on the last node so the file has a mesh.
std::vector<GltfNode> Hierarchy(int count, bool chain) {
  // In a chain, node 0 gets parent -1 and each later node i gets i - 1, so the depth equals count.
  // A flat list keeps MakeNode's parent for every node.
  std::vector<GltfNode> nodes;
  for (int i = 0; i < count; ++i) {
    nodes.push_back(test::MakeNode("n" + std::to_string(i)));
    if (chain) nodes.back().parent = i - 1;
  }
  // The quad goes on the last node, which is the deepest one in a chain.
  test::AddHorizontalQuad(nodes.back(), -1, 1, -1, 1, 0);
  return nodes;
}

// This names a case, its node count, whether the nodes are nested, and whether loading should
// succeed.
struct modelLimitCase {
  const char* name;
  int count;
  bool chain;
  bool loads;
};

class ModelLimitTest : public Model3DTest, public ::testing::WithParamInterface<modelLimitCase> {};

// 30,000 nested nodes once overflowed the stack inside the importer: the hierarchy is
// checked on the file's text first, without recursion.
TEST_P(ModelLimitTest, NodeCountAndDepthAreCheckedBeforeImport) {
  const modelLimitCase& c = GetParam();
  test::WriteGltf(ModelDir(), "tree", Hierarchy(c.count, c.chain));
  std::string log;
  // The sink captures the local string by reference, so it is removed before any assertion can
  // return early and leave it pointing at a dead local.
  SetLogSink([&log](LogLevel, const std::string& line) { log += line + "\n"; });
  const int model = MV1LoadModel("data\\model\\tree.gltf");
  SetLogSink(nullptr);
  if (!c.loads) {
    EXPECT_EQ(model, -1);
    // A refusal must name the file and mention a limit. Only these fragments are matched, so the
    // rest of the wording can change.
    EXPECT_NE(log.find("tree.gltf\" is refused"), std::string::npos) << log;
    EXPECT_NE(log.find("limit"), std::string::npos) << log;
    return;
  }
  ASSERT_GE(model, 0) << log;
  // Every written node becomes a frame, and the last node (the deepest one in a chain) can still
  // be found by name.
  EXPECT_EQ(MV1GetFrameNum(model), c.count);
  EXPECT_GE(MV1SearchFrame(model, ("n" + std::to_string(c.count - 1)).c_str()), 0);
}

// The cases straddle each limit. A chain exactly kMaxModelNodeDepth long loads and one node more
// is refused; the flat node count is treated the same way against kMaxModelNodes.
INSTANTIATE_TEST_SUITE_P(Cases, ModelLimitTest,
                         ::testing::Values(modelLimitCase{"DepthAtTheLimit", platform::kMaxModelNodeDepth, true, true},
                                           modelLimitCase{"DepthJustPast", platform::kMaxModelNodeDepth + 1, true,
                                                          false},
                                           modelLimitCase{"ThirtyThousandNested", 30000, true, false},
                                           modelLimitCase{"NodesAtTheLimit", platform::kMaxModelNodes, false, true},
                                           modelLimitCase{"NodesJustPast", platform::kMaxModelNodes + 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reason field holds only a fragment of the expected refusal, matched as a substring.
struct prescanCase {
  const char* name;
  const char* ext;
  std::string text;
  const char* reason;  // part of the refusal, "" when the file passes
};

// This builds a binary glTF with only a JSON chunk: "glTF", version 2, total length, chunk length
// and "JSON". The 20 in the total is the 12-byte file header plus the 8-byte chunk header. No BIN
// chunk and no 4-byte padding are added.
std::string Glb(const std::string& json) {
  std::string out = "glTF";
  // Each value is appended lowest byte first, so le32(2) adds 02 00 00 00.
  auto le32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  le32(2);
  // For kTwoNodes (52 characters) the total is 72. Cutting it to 30 bytes keeps only 10 of the
  // JSON bytes that the chunk length claims, which the prescan reports as "past the end".
  le32(static_cast<std::uint32_t>(20 + json.size()));
  le32(static_cast<std::uint32_t>(json.size()));
  out += "JSON" + json;
  return out;
}

// This is a valid tree: node "a" has node "b" (index 1) as its only child.
const std::string kTwoNodes = R"({"nodes":[{"name":"a","children":[1]},{"name":"b"}]})";

// This uses no fixture or platform, since PrescanModel only reads bytes in memory and no file is
// written.
class PrescanTest : public ::testing::TestWithParam<prescanCase> {};

TEST_P(PrescanTest, RefusesWhatWouldExhaustTheImporter) {
  const prescanCase& c = GetParam();
  // The extension is passed without its dot. An empty result means the file passes; otherwise the
  // result is the refusal text.
  const std::string reason = platform::PrescanModel(c.ext, std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
  if (std::string(c.reason).empty()) {
    EXPECT_EQ(reason, "");
  } else {
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// This is the header line of a text-format .x file, which prefixes every X case.
const std::string kXHead = "xof 0303txt 0032\n";

// A node that lists itself as a child counts as having a second parent. The nesting cases start
// with the outer object at depth 1, so kMaxModelJsonDepth - 1 brackets reach the limit exactly and
// one more bracket goes past it. In StringsHideBrackets, brackets and an escaped quote inside a
// string must not count. The X cases claim far more elements than the file holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrescanTest,
    ::testing::Values(
        prescanCase{"GltfTwoNodes", "gltf", kTwoNodes, ""}, prescanCase{"GlbTwoNodes", "glb", Glb(kTwoNodes), ""},
        prescanCase{"GlbJsonPastTheEnd", "glb", Glb(kTwoNodes).substr(0, 30), "past the end"},
        prescanCase{"ChildThatDoesNotExist", "gltf", R"({"nodes":[{"children":[1]}]})", "does not exist"},
        prescanCase{"ChildOfItself", "gltf", R"({"nodes":[{"children":[0]}]})", "more than one"},
        prescanCase{"Cycle", "gltf", R"({"nodes":[{"children":[1]},{"children":[0]}]})", "cycle"},
        prescanCase{"TwoParents", "gltf", R"({"nodes":[{"children":[2]},{"children":[2]},{}]})", "more than one"},
        prescanCase{"JsonNestingAtTheLimit", "gltf",
                    "{\"extras\":" + std::string(platform::kMaxModelJsonDepth - 1, '[') +
                        std::string(platform::kMaxModelJsonDepth - 1, ']') + "}",
                    ""},
        prescanCase{"JsonNestingJustPast", "gltf",
                    "{\"extras\":" + std::string(platform::kMaxModelJsonDepth, '[') +
                        std::string(platform::kMaxModelJsonDepth, ']') + "}",
                    "nests deeper"},
        prescanCase{"JsonNestingHuge", "gltf", std::string(200000, '['), "nests deeper"},
        prescanCase{"StringsHideBrackets", "gltf", R"({"nodes":[{"name":"[[{{\"]]"}]})", ""},
        prescanCase{"XClaimsAHundredMillionVertices", "x", kXHead + "Mesh {\n100000000;\n0;0;0;;\n}\n", "Mesh claims"},
        prescanCase{"XClaimsAHundredMillionFaces", "x",
                    kXHead + "Mesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n100000000;\n3;0,1,2;;\n}\n", "Mesh claims"},
        prescanCase{"XNormalsClaim", "x", kXHead + "Mesh m {\n1;\n0;0;0;;\n0;\nMeshNormals {\n99999999;\n}\n}\n",
                    "MeshNormals claims"},
        prescanCase{"XSmallMeshPasses", "x",
                    kXHead + "Frame A {\n Mesh {\n  3;\n  0.0;0.0;5.0;,\n  10.0;0.0;5.0;,\n  0.0;10.0;5.0;;\n  1;\n  "
                             "3;0,1,2;;\n }\n}\n",
                    ""},
        prescanCase{"XDeepFrames", "x", kXHead + std::string(1000, '{'), "nest deeper"}),
    [](const auto& info) { return std::string(info.param.name); });

// In the .x file the triangle lies in the plane z = 5, and the frame matrix is the identity.
TEST_F(Model3DTest, DirectXFilesKeepTheirLeftHandedDepth) {
  test::WriteFile(ModelDir() / "tri.x",
                  "xof 0303txt 0032\n"
                  "Frame Plate {\n"
                  " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
                  " Mesh {\n  3;\n  0.0;0.0;5.0;,\n  10.0;0.0;5.0;,\n  0.0;10.0;5.0;;\n  1;\n  3;0,1,2;;\n }\n"
                  "}\n");
  const int model = MV1LoadModel("data\\model\\tri.x");
  ASSERT_GE(model, 0);
  ASSERT_GE(MV1SearchFrame(model, "Plate"), 0);
  // Frame -1 sets up collision for the whole model.
  ASSERT_EQ(MV1SetupCollInfo(model, -1, 1, 1, 1), 0);
  const MV1_COLL_RESULT_POLY hit = MV1CollCheck_Line(model, -1, VGet(1, 1, -20), VGet(1, 1, 20));
  ASSERT_EQ(hit.HitFlag, 1);
  // A hit at +5 (not -5) shows that .x depth is loaded without being flipped.
  EXPECT_NEAR(hit.HitPosition.z, 5.0f, 1e-4);
}

// Each matrix key stores its translation in the 13th to 15th values, so Arm moves from x 0 at tick
// 0 to x 30 at tick 100. Body's matrix lifts everything by y 5.
TEST_F(Model3DTest, DirectXAnimationSetsMoveFramesInFileTicks) {
  // A parent frame and an animated child; the AnimationSet moves the child from x 0 to x 30
  // over 100 ticks (matrix keys, type 4).
  test::WriteFile(ModelDir() / "anim.x",
                  "xof 0303txt 0032\n"
                  "Frame Body {\n"
                  " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,5.0,0.0,1.0;; }\n"
                  " Mesh {\n  3;\n  0.0;0.0;0.0;,\n  1.0;0.0;0.0;,\n  0.0;1.0;0.0;;\n  1;\n  3;0,1,2;;\n }\n"
                  " Frame Arm {\n"
                  "  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
                  "  Mesh {\n   3;\n   0.0;0.0;0.0;,\n   1.0;0.0;0.0;,\n   0.0;1.0;0.0;;\n   1;\n   3;0,1,2;;\n  }\n"
                  " }\n"
                  "}\n"
                  "AnimationSet Swing {\n"
                  " Animation {\n  { Arm }\n  AnimationKey {\n   4;\n   2;\n"
                  "   0;16;1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;,\n"
                  "   100;16;1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,30.0,0.0,0.0,1.0;;;\n"
                  "  }\n }\n"
                  "}\n");
  const int model = MV1LoadModel("data\\model\\anim.x");
  ASSERT_GE(model, 0);
  const int arm = MV1SearchFrame(model, "Arm");
  ASSERT_GE(arm, 0);
  EXPECT_NEAR(MV1GetFramePosition(model, arm).y, 5.0f, 1e-4) << "the child inherits its parent's placement";
  ASSERT_EQ(MV1GetAnimNum(model), 1);
  const int attach = MV1AttachAnim(model, 0);
  ASSERT_GE(attach, 0);
  // The total time stays in file ticks (100), whereas glTF key times are scaled to milliseconds.
  EXPECT_NEAR(MV1GetAttachAnimTotalTime(model, attach), 100.0f, 1e-3);
  MV1SetAttachAnimTime(model, attach, 50.0f);
  // Halfway, at tick 50, the interpolated x is 30 × 0.5 = 15, while y keeps the parent's 5.
  EXPECT_NEAR(MV1GetFramePosition(model, arm).x, 15.0f, 1e-3);
  EXPECT_NEAR(MV1GetFramePosition(model, arm).y, 5.0f, 1e-3);
  // Once the animation is detached, Arm is back at its own x of 0.
  MV1DetachAnim(model, attach);
  EXPECT_NEAR(MV1GetFramePosition(model, arm).x, 0.0f, 1e-4);
}

// This holds one probe segment and the hit point expected from it, if any.
struct SegmentCase {
  const char* what;
  VECTOR start, end;
  bool hit;
  VECTOR position;
};

TEST_F(Model3DTest, SegmentTestAgainstFloorWallAndCeiling) {
  const int model = LoadLevel();
  ASSERT_GE(model, 0);
  const int ca = MV1SearchFrame(model, "CA");
  // Collision is set up on CA alone. The probes below then pass -1, and each hit must report CA as
  // its frame.
  ASSERT_EQ(MV1SetupCollInfo(model, ca, 32, 32, 1), 0);
  // Each expected point is the hit nearest the segment's start. In the floor-and-wall case, the
  // segment from (70, 10) to (40, -20) reaches x 60 and y 0 at the same step (one third of the
  // way), so both surfaces meet it at the point where they join.
  const SegmentCase cases[] = {
      {"floor probe from above", VGet(10, 10, 0), VGet(10, -3, 0), true, VGet(10, 0, 0)},
      {"floor probe the other way", VGet(10, -3, 0), VGet(10, 10, 0), true, VGet(10, 0, 0)},
      {"floor probe ending above the floor", VGet(10, 10, 0), VGet(10, 0.5f, 0), false, {}},
      {"probe beside the floor", VGet(150, 10, 0), VGet(150, -10, 0), false, {}},
      {"wall probe to the right", VGet(50, 30, 0), VGet(70, 30, 0), true, VGet(60, 30, 0)},
      {"wall probe stopping short", VGet(50, 30, 0), VGet(59.9f, 30, 0), false, {}},
      {"slanted wall probe", VGet(50, 20, 0), VGet(70, 40, 0), true, VGet(60, 30, 0)},
      {"ceiling probe", VGet(-50, 70, 0), VGet(-50, 90, 0), true, VGet(-50, 80, 0)},
      {"no ceiling over x > 0", VGet(20, 70, 0), VGet(20, 90, 0), false, {}},
      {"nearest of floor and ceiling, from below", VGet(-50, -10, 0), VGet(-50, 100, 0), true, VGet(-50, 0, 0)},
      {"nearest of ceiling and floor, from above", VGet(-50, 100, 0), VGet(-50, -10, 0), true, VGet(-50, 80, 0)},
      {"nearest of floor and wall", VGet(70, 10, 0), VGet(40, -20, 0), true, VGet(60, 0, 0)},
      {"segment touching the floor with its end", VGet(10, 10, 0), VGet(10, 0, 0), true, VGet(10, 0, 0)},
      {"zero-length segment", VGet(10, 0, 0), VGet(10, 0, 0), false, {}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    const MV1_COLL_RESULT_POLY result = MV1CollCheck_Line(model, -1, c.start, c.end);
    ASSERT_EQ(result.HitFlag, c.hit ? 1 : 0);
    if (!c.hit) continue;
    EXPECT_NEAR(result.HitPosition.x, c.position.x, 1e-3);
    EXPECT_NEAR(result.HitPosition.y, c.position.y, 1e-3);
    EXPECT_NEAR(result.HitPosition.z, c.position.z, 1e-3);
    // The hit reports CA, the frame that was set up, even though F holds the same floor.
    EXPECT_EQ(result.FrameIndex, ca);
  }
}

// There are 17 samples along each of 3 lines in each of the 64 cells: 17 × 3 × 64 = 3264 vertical
// probes. The cells are 12.5 by 7 and lie at y 0.3.
TEST_F(Model3DTest, ProbesOnASharedEdgeOrVertexNeverFallThrough) {
  // A floor of 8 x 8 quads (128 triangles): every diagonal and grid line is shared.
  GltfNode ca = test::MakeNode("CA");
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) test::AddHorizontalQuad(ca, i * 12.5f, (i + 1) * 12.5f, k * 7.0f, (k + 1) * 7.0f, 0.3f);
  test::WriteGltf(ModelDir(), "grid", {ca});
  const int model = MV1LoadModel("data\\model\\grid.gltf");
  ASSERT_GE(model, 0);
  // Frame 0 is CA, the file's only node.
  ASSERT_EQ(MV1SetupCollInfo(model, 0, 32, 32, 1), 0);
  int misses = 0, probes = 0;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 8; ++k) {
      // Points along each quad's diagonal, its edges and its corners.
      for (int s = 0; s <= 16; ++s) {
        const float f = s / 16.0f;
        const float x0 = i * 12.5f, z0 = k * 7.0f;
        const VECTOR points[] = {VGet(x0 + 12.5f * f, 0, z0 + 7.0f * f), VGet(x0 + 12.5f * f, 0, z0),
                                 VGet(x0, 0, z0 + 7.0f * f)};
        for (const VECTOR& p : points) {
          ++probes;
          // Each probe drops from y 10.3 to y -2.7, crossing the floor at 0.3.
          const MV1_COLL_RESULT_POLY hit = MV1CollCheck_Line(model, -1, VGet(p.x, 10.3f, p.z), VGet(p.x, -2.7f, p.z));
          // A probe counts as a miss if it finds no hit or if its hit is more than 1e-4 away from
          // the floor height.
          if (!hit.HitFlag || std::fabs(hit.HitPosition.y - 0.3f) > 1e-4f) ++misses;
        }
      }
    }
  }
  EXPECT_EQ(misses, 0) << "of " << probes << " probes";
}

TEST_F(Model3DTest, CollisionFollowsTheModelOnlyAfterARefresh) {
  GltfNode box = test::MakeNode("lift");
  test::AddHorizontalQuad(box, -10, 10, -10, 10, 0);
  test::WriteGltf(ModelDir(), "lift", {box});
  const int model = MV1LoadModel("data\\model\\lift.gltf");
  ASSERT_GE(model, 0);
  // Deleting the source before setting up the copy checks that the copy still works without it.
  const int copy = MV1DuplicateModel(model);
  ASSERT_GE(copy, 0);
  MV1DeleteModel(model);  // the duplicate keeps the shared data alive
  ASSERT_EQ(MV1SetupCollInfo(copy, -1, 2, 2, 1), 0);
  MV1SetPosition(copy, VGet(100, 50, 0));
  // The probe is a vertical segment at z 0, from 10 above the given height to 3 below it.
  auto probe = [&](float x, float y) { return MV1CollCheck_Line(copy, -1, VGet(x, y + 10, 0), VGet(x, y - 3, 0)); };
  // Without a refresh, the collision data stays where the model was when it was set up.
  EXPECT_EQ(probe(0, 0).HitFlag, 1) << "still where it was set up";
  EXPECT_EQ(probe(100, 50).HitFlag, 0);
  ASSERT_EQ(MV1RefreshCollInfo(copy, -1), 0);
  EXPECT_EQ(probe(0, 0).HitFlag, 0);
  const MV1_COLL_RESULT_POLY hit = probe(105, 50);
  ASSERT_EQ(hit.HitFlag, 1);
  EXPECT_NEAR(hit.HitPosition.y, 50, 1e-4);
  // Mirrored and stretched: x -10..10 becomes 80..120.
  MV1SetScale(copy, VGet(-2, 1, 1));
  MV1RefreshCollInfo(copy, -1);
  EXPECT_EQ(probe(118, 50).HitFlag, 1);
  EXPECT_EQ(probe(122, 50).HitFlag, 0);
}

// With only W set up, checks on the whole model see nothing but the wall.
TEST_F(Model3DTest, FrameCollisionOnlySeesThatFrame) {
  const int model = LoadLevel();
  ASSERT_GE(model, 0);
  const int wall = MV1SearchFrame(model, "W");
  ASSERT_EQ(MV1SetupCollInfo(model, wall, 4, 4, 1), 0);
  EXPECT_EQ(MV1CollCheck_Line(model, -1, VGet(10, 10, 0), VGet(10, -3, 0)).HitFlag, 0) << "the floor has no set-up";
  EXPECT_EQ(MV1CollCheck_Line(model, -1, VGet(50, 30, 0), VGet(70, 30, 0)).HitFlag, 1);
  ASSERT_EQ(MV1SetupCollInfo(model, -1, 4, 4, 1), 0);
  // Once the whole model is set up, a frame argument limits the check to that frame. The probe at
  // x 10 meets F's floor, but C has nothing there.
  EXPECT_EQ(MV1CollCheck_Line(model, MV1SearchFrame(model, "C"), VGet(10, 10, 0), VGet(10, -3, 0)).HitFlag, 0);
  EXPECT_EQ(MV1CollCheck_Line(model, MV1SearchFrame(model, "F"), VGet(10, 10, 0), VGet(10, -3, 0)).HitFlag, 1);
}

// glTF key times are 0 s and 1 s, and the plate rises by 40.
TEST_F(Model3DTest, AnimationMovesFramesAndRefreshedCollision) {
  GltfNode plate = test::MakeNode("plate");
  test::AddHorizontalQuad(plate, -5, 5, -5, 5, 0);
  plate.keyTimes = {0.0f, 1.0f};
  plate.keyTranslations = {{0, 0, 0}, {0, 40, 0}};
  test::WriteGltf(ModelDir(), "anim", {plate});
  const int model = MV1LoadModel("data\\model\\anim.gltf");
  ASSERT_GE(model, 0);
  ASSERT_EQ(MV1GetAnimNum(model), 1);
  const int attach = MV1AttachAnim(model, 0, -1, true);
  ASSERT_GE(attach, 0);
  const float total = MV1GetAttachAnimTotalTime(model, attach);
  EXPECT_NEAR(total, 1000.0f, 0.01f) << "glTF key times (seconds) count in milliseconds";
  MV1SetupCollInfo(model, -1, 2, 2, 1);
  // Halfway is 500 ms, which gives y 20. The collision data still holds the plate at y 0 until it
  // is refreshed.
  MV1SetAttachAnimTime(model, attach, total * 0.5f);
  EXPECT_NEAR(MV1GetFramePosition(model, 0).y, 20.0f, 1e-3);
  EXPECT_EQ(MV1CollCheck_Line(model, -1, VGet(0, 25, 0), VGet(0, 15, 0)).HitFlag, 0);
  MV1RefreshCollInfo(model, -1);
  const MV1_COLL_RESULT_POLY hit = MV1CollCheck_Line(model, -1, VGet(0, 25, 0), VGet(0, 15, 0));
  ASSERT_EQ(hit.HitFlag, 1);
  EXPECT_NEAR(hit.HitPosition.y, 20.0f, 1e-3);
  // A time ten times the total gives the last key's y of 40.
  MV1SetAttachAnimTime(model, attach, total * 10.0f);  // clamped to the end
  EXPECT_NEAR(MV1GetFramePosition(model, 0).y, 40.0f, 1e-3);
}

// The materials are red for "a" and green, double-sided, for "b". Single-sided meshes get
// DX_CULLING_LEFT and double-sided ones get DX_CULLING_NONE.
TEST_F(Model3DTest, DrawFrameRecordsMaterialsCullingAndTextureTransform) {
  GltfNode a = test::MakeNode("a"), b = test::MakeNode("b");
  test::AddFacingQuad(a, 0, 10, 0, 10, 0);
  a.material = 0;
  test::AddFacingQuad(b, 0, 10, 0, 10, 5);
  b.material = 1;
  test::WriteGltf(ModelDir(), "mat", {a, b},
                  {test::MakeMaterial({1, 0, 0, 1}), test::MakeMaterial({0, 1, 0, 1}, "", true)});
  const int model = MV1LoadModel("data\\model\\mat.gltf");
  ASSERT_GE(model, 0);
  ASSERT_EQ(MV1GetMaterialNum(model), 2);
  ASSERT_EQ(MV1GetMeshNum(model), 2);
  EXPECT_EQ(MV1GetMeshBackCulling(model, 0), DX_CULLING_LEFT);
  EXPECT_EQ(MV1GetMeshBackCulling(model, 1), DX_CULLING_NONE) << "double-sided material";
  const int copy = MV1DuplicateModel(model);
  // These settings go to the copy only, and the source's values are checked next.
  MV1SetMeshBackCulling(copy, 0, DX_CULLING_RIGHT);
  MV1SetMaterialDrawBlendMode(copy, 1, DX_BLENDMODE_ADD);
  MV1SetMaterialDrawBlendParam(copy, 1, 300);
  EXPECT_EQ(MV1GetMeshBackCulling(model, 0), DX_CULLING_LEFT) << "the source keeps its own settings";
  EXPECT_EQ(MV1GetMaterialDrawBlendParam(copy, 1), 255) << "clamped";

  // Clearing the screen empties the recorded draws, so the draws below are recorded at index 0 and
  // index 1.
  ClearDrawScreen();
  SetLightEnable(false);
  MV1DrawFrame(copy, 0);
  SetLightEnable(true);
  MV1DrawFrame(copy, 1);
  // Each record keeps the lighting switch as it was when its frame was drawn.
  const auto& draws = platform::HeadlessMeshDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].draw.frame, 0);
  EXPECT_FALSE(draws[0].lighting);
  EXPECT_EQ(draws[0].draw.culling, DX_CULLING_RIGHT);
  EXPECT_NEAR(draws[0].draw.diffuse.r, 1.0f, 1e-6);
  EXPECT_EQ(draws[1].draw.blendMode, DX_BLENDMODE_ADD);
  EXPECT_EQ(draws[1].draw.blendValue, 255);
  EXPECT_TRUE(draws[1].lighting);
  EXPECT_NEAR(draws[1].draw.diffuse.g, 1.0f, 1e-6);
}

TEST_F(Model3DTest, TextureTransformTranslatesScalesAndRotates) {
  // A zero-byte PNG cannot be decoded, yet the material still counts one texture.
  test::WriteFile(ModelDir() / "t.png", "");  // an undecodable texture still registers a slot
  GltfNode a = test::MakeNode("a");
  test::AddFacingQuad(a, 0, 10, 0, 10, 0);
  a.material = 0;
  test::WriteGltf(ModelDir(), "tex", {a}, {test::MakeMaterial({1, 1, 1, 1}, "t.png")});
  const int model = MV1LoadModel("data\\model\\tex.gltf");
  ASSERT_GE(model, 0);
  ASSERT_EQ(MV1GetTextureNum(model), 1);
  // The transform scales first and then translates. For example (0.25, 0.5) becomes (0.25 × 2 +
  // 0.5, 0.5 × 1 - 0.25) = (1, 0.25).
  ASSERT_EQ(MV1SetTextureAddressTransform(model, 0, 0.5f, -0.25f, 2, 1, 0, 0, 0), 0);
  // The model has only texture 0, so index 1 is refused.
  EXPECT_EQ(MV1SetTextureAddressTransform(model, 1, 0, 0, 1, 1, 0, 0, 0), -1);
  ClearDrawScreen();
  MV1DrawModel(model);
  ASSERT_EQ(platform::HeadlessMeshDraws().size(), 1u);
  // The uvTransform is applied to (u, v, 1) as a 2D affine matrix.
  glm::vec3 uv = platform::HeadlessMeshDraws()[0].draw.uvTransform * glm::vec3(0.25f, 0.5f, 1.0f);
  EXPECT_NEAR(uv.x, 1.0f, 1e-5);
  EXPECT_NEAR(uv.y, 0.25f, 1e-5);
  // A quarter turn about (0.5, 0.5) takes (1, 0.5) to (0.5, 1).
  MV1SetTextureAddressTransform(model, 0, 0, 0, 1, 1, 0.5f, 0.5f, 3.14159265f / 2);
  ClearDrawScreen();
  MV1DrawModel(model);
  uv = platform::HeadlessMeshDraws()[0].draw.uvTransform * glm::vec3(1.0f, 0.5f, 1.0f);
  EXPECT_NEAR(uv.x, 0.5f, 1e-5);
  EXPECT_NEAR(uv.y, 1.0f, 1e-5);
}

// Billboards: the camera looks along +z, so world x and y map straight onto the picture.
class BillboardTest : public ::testing::Test {
 protected:
  // The picture is a 32 × 64 all-white image. The camera sits 500 units in front of the origin, so
  // screen x and y follow world x and y.
  void SetUp() override {
    test::StartHeadlessPlatform();
    platform::Reset3DState();
    SetCameraPositionAndTarget_UpVecY(VGet(0, 0, -500), VGet(0, 0, 0));
    std::vector<std::uint8_t> pixels(32 * 64 * 4, 255);
    image_ = MakeGraphFromRgba(32, 64, pixels.data());  // twice as tall as wide
    ClearDrawScreen();
  }
  int image_ = -1;
};

// This holds an anchor and the expected left, right, bottom and top edges in world units.
struct AnchorCase {
  float cx, cy;
  float left, right, bottom, top;
};

TEST_F(BillboardTest, AnchorPlacesThePictureAroundThePosition) {
  // Size 64 wide gives 128 high. Anchor y 0 stands the picture on the position.
  const AnchorCase cases[] = {
      {0.5f, 0.0f, 68, 132, 50, 178},
      {0.5f, 0.5f, 68, 132, -14, 114},
      {0.0f, 1.0f, 100, 164, -78, 50},
  };
  for (const AnchorCase& c : cases) {
    ClearDrawScreen();
    ASSERT_EQ(DrawBillboard3D(VGet(100, 50, 20), c.cx, c.cy, 64, 0, image_, true, false), 0);
    const auto& boards = platform::HeadlessBillboards();
    ASSERT_EQ(boards.size(), 1u);
    const BillboardDraw& d = boards[0].draw;
    // The corners are ordered top left, top right, bottom right, bottom left.
    const glm::vec3 expected[4] = {
        {c.left, c.top, 20}, {c.right, c.top, 20}, {c.right, c.bottom, 20}, {c.left, c.bottom, 20}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(d.corners[i].x, expected[i].x, 1e-3) << "corner " << i;
      EXPECT_NEAR(d.corners[i].y, expected[i].y, 1e-3) << "corner " << i;
      EXPECT_NEAR(d.corners[i].z, expected[i].z, 1e-3) << "corner " << i;
    }
  }
}

TEST_F(BillboardTest, MirrorAngleAndFourCornerVariant) {
  // The first board is mirrored and the second is turned by a quarter turn.
  DrawBillboard3D(VGet(0, 0, 0), 0.5f, 0.0f, 64, 0, image_, true, true);
  DrawBillboard3D(VGet(0, 0, 0), 0.5f, 0.0f, 64, 3.14159265f / 2, image_, true, false);
  // Each corner is the position plus its own offset. For example (10, 20) + (-5, 8) = (5, 28) and
  // (10, 20) + (5, -8) = (15, 12).
  DrawModiBillboard3D(VGet(10, 20, 5), -5, 8, 5, 8, 5, -8, -5, -8, image_, true);
  const auto& boards = platform::HeadlessBillboards();
  ASSERT_EQ(boards.size(), 3u);
  EXPECT_GT(boards[0].draw.uv[0].x, boards[0].draw.uv[1].x) << "mirrored: the left corner shows the right edge";
  // A quarter turn clockwise on screen: the top of the picture now points to +x.
  const BillboardDraw& turned = boards[1].draw;
  // Turning the board maps (x, y) to (y, -x) about the anchor, so the top left corner at (-32,
  // 128) moves to (128, 32).
  EXPECT_NEAR(turned.corners[0].x, 128, 1e-3);  // top left -> right side
  EXPECT_NEAR(turned.corners[0].y, 32, 1e-3);
  EXPECT_NEAR(turned.corners[3].x, 0, 1e-3);  // bottom left stays at the anchor's height
  EXPECT_NEAR(turned.corners[3].y, 32, 1e-3);
  const BillboardDraw& modi = boards[2].draw;
  EXPECT_TRUE(modi.modi);
  EXPECT_NEAR(modi.corners[0].x, 5, 1e-4);
  EXPECT_NEAR(modi.corners[0].y, 28, 1e-4);
  EXPECT_NEAR(modi.corners[2].x, 15, 1e-4);
  EXPECT_NEAR(modi.corners[2].y, 12, 1e-4);
  // A graph handle of -1 makes the draw fail with -1.
  EXPECT_EQ(DrawBillboard3D(VGet(0, 0, 0), 0.5f, 0.5f, 64, 0, -1, true, false), -1);
}

TEST_F(BillboardTest, BillboardsTakeBlendBrightAndDepthWriteAndProjectWhereExpected) {
  SetDrawBlendMode(DX_BLENDMODE_ADD, 128);
  // The brightness is stored as a fraction of 255, so 51 becomes 0.2 and 0 becomes 0.
  SetDrawBright(255, 0, 51);
  SetWriteZBuffer3D(false);
  DrawBillboard3D(VGet(0, 0, 0), 0.5f, 0.5f, 64, 0, image_, true, false);
  // The blend, brightness and depth-write settings are put back so that they do not carry into
  // later tests.
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  SetDrawBright(255, 255, 255);
  SetWriteZBuffer3D(true);
  const auto& boards = platform::HeadlessBillboards();
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_NEAR(boards[0].draw.bright.g, 0.0f, 1e-6);
  EXPECT_NEAR(boards[0].draw.bright.b, 0.2f, 1e-6);
  EXPECT_EQ(boards[0].draw.blendMode, DX_BLENDMODE_ADD);
  EXPECT_EQ(boards[0].draw.blendValue, 128);
  EXPECT_FALSE(boards[0].zWrite);
  // The camera target projects to the screen centre; +x to the right, +y upwards.
  VECTOR centre = ConvWorldPosToScreenPos(VGet(0, 0, 0));
  EXPECT_NEAR(centre.x, 400, 1e-3);
  EXPECT_NEAR(centre.y, 240, 1e-3);
  const VECTOR upRight = ConvWorldPosToScreenPos(VGet(10, 10, 0));
  EXPECT_GT(upRight.x, 400);
  EXPECT_LT(upRight.y, 240);
  // Moving the screen centre moves where the camera target lands on screen.
  SetCameraScreenCenter(300, 200);
  centre = ConvWorldPosToScreenPos(VGet(0, 0, 0));
  EXPECT_NEAR(centre.x, 300, 1e-3);
  EXPECT_NEAR(centre.y, 200, 1e-3);
}

// This test runs without the fixture, so the 3D state is reset here first.
TEST(PointLights, HandlesSwitchAndCountActiveLights) {
  platform::Reset3DState();
  const int a = CreatePointLightHandle(VGet(0, 0, 0), 100, 1, 0, 0);
  const int b = CreatePointLightHandle(VGet(10, 0, 0), 50, 1, 0.01f, 0);
  ASSERT_GE(a, 0);
  ASSERT_NE(a, b);
  EXPECT_EQ(platform::Current3DState().pointLightCount, 2);
  SetLightEnableHandle(a, false);
  EXPECT_EQ(GetLightEnableHandle(a), 0);
  // Disabling light a leaves one active light, and slot 0 now holds b's position of x 10.
  EXPECT_EQ(platform::Current3DState().pointLightCount, 1);
  EXPECT_NEAR(platform::Current3DState().pointLights[0].position.x, 10, 1e-6);
  DeleteLightHandle(b);
  // After deletion, b's handle reads -1 and cannot be switched back on.
  EXPECT_EQ(GetLightEnableHandle(b), -1);
  EXPECT_EQ(platform::Current3DState().pointLightCount, 0);
  EXPECT_EQ(SetLightEnableHandle(b, true), -1);
}

}  // namespace
}  // namespace vq
