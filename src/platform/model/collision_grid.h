#pragma once
// A uniform grid over a set of triangles and the segment test against it.
//
// The triangle test is the watertight one of Woop, Benthin and Wald (2013): edge
// functions are evaluated in a space sheared along the segment, falling back to double
// precision when one is exactly zero, and a hit needs all three on the same side or
// zero. Two triangles that share an edge compute that edge's function from the same
// two vertices with opposite signs, so a segment through the edge (or a shared vertex)
// can never slip between them.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace vq::platform {

class CCollisionGrid {
 public:
  struct Triangle {
    glm::vec3 v0, v1, v2;
    int frame = -1;
    int index = 0;  // triangle number within its frame
  };

  struct Hit {
    bool hit = false;
    float t = 0.0f;  // 0 at the segment's start, 1 at its end
    int triangle = -1;
  };

  // Builds the grid with at least xDiv x yDiv x zDiv cells over the triangles' bounds (finer
  // when the triangles are many: about one cell per triangle, at most 256 per axis).
  void Build(std::vector<Triangle> triangles, int xDiv, int yDiv, int zDiv);
  // The touch nearest to `start` on the segment start..end. Ties keep the triangle found first.
  Hit Segment(const glm::vec3& start, const glm::vec3& end, int frameFilter = -1) const;

  const std::vector<Triangle>& Triangles() const { return triangles_; }
  // Cells per axis of the grid as built (may be finer than asked).
  glm::ivec3 Divisions() const { return div_; }
  bool Empty() const { return triangles_.empty(); }

 private:
  int CellIndex(int x, int y, int z) const { return (z * div_.y + y) * div_.x + x; }
  void CellRange(const glm::vec3& lo, const glm::vec3& hi, glm::ivec3& from, glm::ivec3& to) const;

  std::vector<Triangle> triangles_;
  glm::vec3 min_{0.0f}, max_{0.0f};
  glm::vec3 cellSize_{1.0f};
  glm::ivec3 div_{1, 1, 1};
  std::vector<std::uint32_t> cellStart_;  // cells + 1 offsets into cellTriangles_
  std::vector<std::uint32_t> cellTriangles_;
  // Per-triangle stamp so a triangle listed in several cells is tested once per query.
  mutable std::vector<std::uint32_t> stamp_;
  mutable std::uint32_t query_ = 0;
};

// The watertight segment/triangle test on its own; t in 0..1 on a hit.
bool SegmentTriangle(const glm::vec3& start, const glm::vec3& end, const glm::vec3& v0, const glm::vec3& v1,
                     const glm::vec3& v2, float& t);

}  // namespace vq::platform
