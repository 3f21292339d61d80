// Which point lights a mesh is drawn with: a light whose range misses the mesh's box
// adds nothing to any of its pixels and is left out; one that reaches any point of it
// is kept. Meshes are split into runs of consecutive triangles for that choice.
#include "platform/light_reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace vq::platform {
namespace {

PointLight3D Light(glm::vec3 position, float range) {
  PointLight3D light;
  light.position = position;
  light.range = range;
  return light;
}

TEST(LightReach, ALightIsKeptExactlyWhenItsRangeReachesTheBox) {
  // The box x 0..100, y 0..50, z -10..10. The shader lights points strictly nearer
  // than the range, so a box that only touches the range is not lit.
  const glm::vec3 low(0, 0, -10), high(100, 50, 10);
  struct reachCase {
    const char* what;
    glm::vec3 position;
    float range;
    bool reaches;
  };
  const reachCase cases[] = {
      {"inside the box", {50, 25, 0}, 1.0f, true},
      {"left of the box, range just past the face", {-30, 25, 0}, 30.5f, true},
      {"left of the box, range exactly at the face", {-30, 25, 0}, 30.0f, false},
      {"left of the box, range short of the face", {-30, 25, 0}, 29.5f, false},
      {"above the top face", {50, 80, 0}, 31.0f, true},
      {"in front of the box (z), exactly at the face", {50, 25, -40}, 30.0f, false},
      {"behind the box (z), reaching it", {50, 25, 45}, 36.0f, true},
      // Beyond a corner the nearest point is the corner: 30, 40 away -> 50.
      {"beyond a corner, range exactly at the corner", {130, 90, 0}, 50.0f, false},
      {"beyond a corner, range past the corner", {130, 90, 0}, 50.01f, true},
      {"beyond a corner, within reach of each face plane but not the corner", {130, 90, 0}, 45.0f, false},
      {"a light with no range", {50, 25, 0}, 0.0f, false},
      {"a light with a negative range", {50, 25, 0}, -5.0f, false},
  };
  for (const reachCase& c : cases) {
    EXPECT_EQ(LightReachesBox(Light(c.position, c.range), low, high), c.reaches) << c.what;
  }
}

TEST(LightReach, TheLitPartOfABoxIsTheBoxCutToTheLightsCubeOfReach) {
  const glm::vec3 low(0, 0, -10), high(100, 50, 10);
  struct partCase {
    const char* what;
    glm::vec3 position;
    float range;
    bool any;
    glm::vec3 litLow, litHigh;
  };
  const partCase cases[] = {
      {"inside the box", {50, 25, 0}, 5.0f, true, {45, 20, -5}, {55, 30, 5}},
      {"in front of a flat box: only its depth is left", {50, 25, -30}, 25.0f, true, {25, 0, -10}, {75, 50, -5}},
      {"over a corner", {-10, 60, 0}, 20.0f, true, {0, 40, -10}, {10, 50, 10}},
      {"the cube touches a face", {-30, 25, 0}, 30.0f, true, {0, 0, -10}, {0, 50, 10}},
      {"the cube misses the box", {-30, 25, 0}, 29.0f, false, {}, {}},
      {"the cube holds the whole box", {50, 25, 0}, 500.0f, true, low, high},
  };
  for (const partCase& c : cases) {
    glm::vec3 litLow, litHigh;
    ASSERT_EQ(LitPartOfBox(Light(c.position, c.range), low, high, litLow, litHigh), c.any) << c.what;
    if (!c.any) continue;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_FLOAT_EQ(litLow[axis], c.litLow[axis]) << c.what << ", axis " << axis;
      EXPECT_FLOAT_EQ(litHigh[axis], c.litHigh[axis]) << c.what << ", axis " << axis;
    }
  }
}

TEST(LightReach, TheMaskNamesTheLightsThatReachInTheirOrder) {
  Scene3DState state;
  state.lighting = true;
  state.pointLightCount = 4;
  state.pointLights[0] = Light({-500, 0, 0}, 100);  // misses
  state.pointLights[1] = Light({50, 25, 0}, 10);    // inside
  state.pointLights[2] = Light({0, 300, 0}, 200);   // misses (250 above the top)
  state.pointLights[3] = Light({150, 25, 0}, 60);   // reaches the right face
  const glm::vec3 low(0, 0, -10), high(100, 50, 10);
  EXPECT_EQ(LightsReachingBox(state, low, high), 0b1010u);

  // Only the lights that are on count.
  state.pointLightCount = 2;
  EXPECT_EQ(LightsReachingBox(state, low, high), 0b0010u);
  // Lighting off: no light lights anything.
  state.lighting = false;
  EXPECT_EQ(LightsReachingBox(state, low, high), 0u);
}

TEST(LightReach, TheWorldBoxHoldsTheMovedTurnedAndScaledModelBox) {
  const glm::vec3 low(-1, -2, -3), high(1, 2, 3);
  glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0));
  world = glm::rotate(world, glm::radians(90.0f), glm::vec3(0, 0, 1));  // x -> y, y -> -x
  world = glm::scale(world, glm::vec3(10, 1, 1));
  glm::vec3 worldLow, worldHigh;
  TransformBox(world, low, high, worldLow, worldHigh);
  // Scaled x: -10..10, turned onto y; y -2..2 turned onto -x, then moved 100 along x.
  const glm::vec3 expectedLow(98, -10, -3), expectedHigh(102, 10, 3);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(worldLow[axis], expectedLow[axis], 1e-4f) << "axis " << axis;
    EXPECT_NEAR(worldHigh[axis], expectedHigh[axis], 1e-4f) << "axis " << axis;
  }
  // A light 5 units right of the turned box (x = 102): missing with range 4.9, reaching
  // with 5.1. Against the box unturned (x up to 110) it would sit inside.
  EXPECT_FALSE(LightReachesBox(Light({107, 0, 0}, 4.9f), worldLow, worldHigh));
  EXPECT_TRUE(LightReachesBox(Light({107, 0, 0}, 5.1f), worldLow, worldHigh));
}

// One triangle 100 wide and 50 high per left edge, in the given order.
std::vector<Vertex3D> Strip(const std::vector<float>& lefts, std::vector<std::uint32_t>& indices) {
  std::vector<Vertex3D> vertices;
  for (float x : lefts) {
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    Vertex3D a, b, c;
    a.position = {x, 0, 0};
    b.position = {x + 100, 0, 0};
    c.position = {x, 50, 5};
    vertices.insert(vertices.end(), {a, b, c});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  return vertices;
}

TEST(LightReach, RunsKeepTheTriangleOrderAndBoundTheirVertices) {
  std::vector<std::uint32_t> indices;
  // Two triangles side by side, one far off, then one back beside the first pair.
  const std::vector<Vertex3D> vertices = Strip({0, 100, 5000, 200}, indices);
  const std::vector<triangleRun> runs = SplitTriangleRuns(vertices, indices, 256.0f);
  ASSERT_EQ(runs.size(), 3u);
  // Consecutive triangles only: the last one does not join the first run.
  EXPECT_EQ(runs[0].firstTriangle, 0u);
  EXPECT_EQ(runs[0].triangleCount, 2u);
  EXPECT_EQ(runs[1].firstTriangle, 2u);
  EXPECT_EQ(runs[1].triangleCount, 1u);
  EXPECT_EQ(runs[2].firstTriangle, 3u);
  EXPECT_EQ(runs[2].triangleCount, 1u);
  EXPECT_EQ(runs[0].low, glm::vec3(0, 0, 0));
  EXPECT_EQ(runs[0].high, glm::vec3(200, 50, 5));
  EXPECT_EQ(runs[1].low, glm::vec3(5000, 0, 0));
  EXPECT_EQ(runs[1].high, glm::vec3(5100, 50, 5));

  // With no limit the whole mesh is one run.
  const std::vector<triangleRun> wide = SplitTriangleRuns(vertices, indices, 1.0e6f);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].triangleCount, 4u);
}

TEST(LightReach, ATriangleWiderThanARunIsARunOfItsOwnAndBadIndicesAreNotBounded) {
  std::vector<std::uint32_t> indices;
  std::vector<Vertex3D> vertices = Strip({0, 100}, indices);
  vertices[1].position.x = 1000;              // the first triangle is 1000 wide
  indices.insert(indices.end(), {3, 4, 99});  // one index past the vertices
  const std::vector<triangleRun> runs = SplitTriangleRuns(vertices, indices, 256.0f);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].triangleCount, 1u);
  EXPECT_EQ(runs[0].high.x, 1000.0f);
  EXPECT_EQ(runs[1].firstTriangle, 1u);
  EXPECT_EQ(runs[1].triangleCount, 2u);
  EXPECT_EQ(runs[1].low, glm::vec3(100, 0, 0));
  EXPECT_EQ(runs[1].high, glm::vec3(200, 50, 5));
  EXPECT_TRUE(SplitTriangleRuns(vertices, {}, 256.0f).empty());
}

}  // namespace
}  // namespace vq::platform
