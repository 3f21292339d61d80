#pragma once
// Backend-free selection of the point lights a mesh needs. A point light lights only
// points strictly nearer than its range, so a light whose range does not reach a
// mesh's bounding box adds nothing to any of its pixels and can be left out of the
// draw; a draw that no light reaches takes the cheaper sunlit program.
//
// Large scenery meshes (a ground that runs the length of a map) are split into runs
// of consecutive triangles, each with its own bounds, so that only the part of the
// mesh near a light pays for it. Runs keep the triangle order: drawing them one
// after the other draws exactly what the whole mesh draws.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/renderer3d.h"

namespace vq::platform {

// Whether `light` lights some point of the axis-aligned box [low, high]: the nearest
// point of the box lies strictly within the light's range. A box touching the range
// exactly is not lit (nor is any point of it).
bool LightReachesBox(const PointLight3D& light, const glm::vec3& low, const glm::vec3& high);

// The part of the box [low, high] within the cube around `light`'s sphere of reach, which
// holds every point of the box the light lights; false when it is empty.
bool LitPartOfBox(const PointLight3D& light, const glm::vec3& low, const glm::vec3& high, glm::vec3& litLow,
                  glm::vec3& litHigh);

// The lights of `state` (the first pointLightCount) that reach the box, one bit per
// light index; 0 when lighting is off or no light reaches.
std::uint32_t LightsReachingBox(const Scene3DState& state, const glm::vec3& low, const glm::vec3& high);

// The world-space axis-aligned box around the model-space box [low, high] placed by
// `world` (the box of its eight transformed corners).
void TransformBox(const glm::mat4& world, const glm::vec3& low, const glm::vec3& high, glm::vec3& worldLow,
                  glm::vec3& worldHigh);

// Consecutive triangles of a mesh and the model-space bounds of their vertices.
struct triangleRun {
  std::uint32_t firstTriangle = 0;
  std::uint32_t triangleCount = 0;
  glm::vec3 low{0.0f}, high{0.0f};
};

// Splits a mesh's triangles, in order, into runs no wider than `maxExtent` model
// units along any axis (a single triangle wider than that makes a run of its own).
// Indices past the vertices are skipped in the bounds. A mesh no wider than
// `maxExtent` is one run.
std::vector<triangleRun> SplitTriangleRuns(const std::vector<Vertex3D>& vertices,
                                           const std::vector<std::uint32_t>& indices, float maxExtent);

}  // namespace vq::platform
