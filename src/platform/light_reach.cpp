/*
 * Geometric tests for point-light culling. Clamping the light position into a box gives the box's
 * nearest point, and comparing squared distance with the squared range decides reach without a
 * square root. LightsReachingBox builds a bit mask over the active lights using that test, and
 * TransformBox turns a model-space box into a world-space one. SplitTriangleRuns groups
 * consecutive triangles into bounded runs so each run can be tested separately.
 */
#include "platform/light_reach.h"

#include <algorithm>

namespace vq::platform {

bool LightReachesBox(const PointLight3D& light, const glm::vec3& low, const glm::vec3& high) {
  // The negated form also rejects a NaN range, not just zero and negative ones.
  if (!(light.range > 0.0f)) return false;
  // A light inside the box is its own nearest point, at distance 0, so it reaches whenever its
  // range is positive.
  const glm::vec3 nearest = glm::clamp(light.position, low, high);
  const glm::vec3 d = nearest - light.position;
  return glm::dot(d, d) < light.range * light.range;
}

bool LitPartOfBox(const PointLight3D& light, const glm::vec3& low, const glm::vec3& high, glm::vec3& litLow,
                  glm::vec3& litHigh) {
  // Clips to a cube, not the sphere. Example: a light at the origin with range 2 and box
  // (1,1,1)-(5,5,5) gives (1,1,1)-(2,2,2), whose far corner is out of reach.
  const glm::vec3 reach(light.range);
  litLow = glm::max(low, light.position - reach);
  litHigh = glm::min(high, light.position + reach);
  return litLow.x <= litHigh.x && litLow.y <= litHigh.y && litLow.z <= litHigh.z;
}

std::uint32_t LightsReachingBox(const Scene3DState& state, const glm::vec3& low, const glm::vec3& high) {
  if (!state.lighting) return 0;
  // Clamping keeps a bad pointLightCount from reading past kMaxActivePointLights lights.
  const int count = std::clamp(state.pointLightCount, 0, kMaxActivePointLights);
  std::uint32_t mask = 0;
  for (int i = 0; i < count; ++i) {
    if (LightReachesBox(state.pointLights[i], low, high)) mask |= 1u << i;
  }
  return mask;
}

void TransformBox(const glm::mat4& world, const glm::vec3& low, const glm::vec3& high, glm::vec3& worldLow,
                  glm::vec3& worldHigh) {
  // Corner bits 1, 2 and 4 pick high or low for x, y and z; corner 0 seeds both bounds.
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 local((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
    const glm::vec3 placed(world * glm::vec4(local, 1.0f));
    worldLow = corner == 0 ? placed : glm::min(worldLow, placed);
    worldHigh = corner == 0 ? placed : glm::max(worldHigh, placed);
  }
}

std::vector<triangleRun> SplitTriangleRuns(const std::vector<Vertex3D>& vertices,
                                           const std::vector<std::uint32_t>& indices, float maxExtent) {
  std::vector<triangleRun> runs;
  const std::uint32_t triangles = static_cast<std::uint32_t>(indices.size() / 3);
  bool open = false;
  triangleRun run;
  for (std::uint32_t t = 0; t < triangles; ++t) {
    bool any = false;
    glm::vec3 low(0.0f), high(0.0f);
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t index = indices[t * 3 + k];
      // Indices past the vertex array are left out of the bounds; a triangle with no valid index
      // keeps any false.
      if (index >= vertices.size()) continue;
      const glm::vec3& p = vertices[index].position;
      low = any ? glm::min(low, p) : p;
      high = any ? glm::max(high, p) : p;
      any = true;
    }
    // A triangle joins the open run only if the joined box stays within maxExtent on every axis.
    // Otherwise the run closes and the triangle starts a new one, even if it alone is wider.
    if (open && any) {
      const glm::vec3 joinedLow = glm::min(run.low, low), joinedHigh = glm::max(run.high, high);
      const glm::vec3 extent = joinedHigh - joinedLow;
      if (std::max({extent.x, extent.y, extent.z}) <= maxExtent) {
        run.low = joinedLow;
        run.high = joinedHigh;
        ++run.triangleCount;
        continue;
      }
    } else if (open) {
      // A triangle with no bounds starts a run whose box is the origin point when no run is open.
      ++run.triangleCount;  // no vertex to bound: it draws nothing
      continue;
    }
    if (open) runs.push_back(run);
    run = triangleRun{t, 1, low, high};
    open = true;
  }
  if (open) runs.push_back(run);
  return runs;
}

}  // namespace vq::platform
