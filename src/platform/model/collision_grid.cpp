/*
 * Builds a uniform grid over model-space triangles and answers nearest-hit segment queries against
 * it. Build drops triangles with non-finite vertices, pads the bounds, refines the requested
 * divisions towards about one cell per triangle, and stores each cell's triangle indices as
 * compressed rows: cellStart_ offsets into cellTriangles_. Segment rejects segments outside the
 * bounds, shears the segment once with Shear, and runs Test on the triangles listed in the cells
 * under the segment's box, using per-triangle stamps to test each triangle once. SegmentTriangle
 * runs the same Shear and Test pair on a single triangle.
 */
#include "platform/model/collision_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vq::platform {
namespace {

// The segment in the sheared space of the watertight test.
struct ShearedSegment {
  // The segment start; every vertex is translated by it before shearing, so the segment runs
  // through the sheared origin.
  glm::vec3 origin;
  // kz is the axis of the segment's largest component; kx and ky are the two others, taken
  // cyclically after kz.
  int kx = 0, ky = 1, kz = 2;
  // sx and sy remove the kx and ky drift along the segment; sz scales the kz axis so that the
  // segment's end lands at sheared z = 1.
  float sx = 0.0f, sy = 0.0f, sz = 0.0f;
  // Stays false for a zero-length segment, which callers treat as no hit.
  bool valid = false;
};

ShearedSegment Shear(const glm::vec3& start, const glm::vec3& end) {
  ShearedSegment s;
  s.origin = start;
  const glm::vec3 dir = end - start;
  const glm::vec3 a = glm::abs(dir);
  // Example: dir (3, -5, 1) gives |dir| (3, 5, 1), so kz = 1; then kx = 2 and ky = 0, swapped to
  // kx = 0 and ky = 2 because dir.y < 0, giving sx = -0.6, sy = -0.2 and sz = -0.2.
  s.kz = a.x > a.y ? (a.x > a.z ? 0 : 2) : (a.y > a.z ? 1 : 2);
  // kz holds the largest magnitude, so a zero there means all three components are zero.
  if (dir[s.kz] == 0.0f) return s;  // zero-length segment
  s.kx = (s.kz + 1) % 3;
  s.ky = (s.kx + 1) % 3;
  if (dir[s.kz] < 0.0f) std::swap(s.kx, s.ky);  // keep the winding of the sheared space
  s.sx = dir[s.kx] / dir[s.kz];
  s.sy = dir[s.ky] / dir[s.kz];
  // With this scale, the sheared z of a point is its fraction along the segment, which is what
  // later turns into t.
  s.sz = 1.0f / dir[s.kz];
  s.valid = true;
  return s;
}

bool Test(const ShearedSegment& s, const glm::vec3& v0, const glm::vec3& v1, const glm::vec3& v2, float& t) {
  const glm::vec3 a = v0 - s.origin, b = v1 - s.origin, c = v2 - s.origin;
  // After the shear the segment lies on the z axis, so (ax, ay) is vertex a's offset from the
  // segment's line.
  const float ax = a[s.kx] - s.sx * a[s.kz], ay = a[s.ky] - s.sy * a[s.kz];
  const float bx = b[s.kx] - s.sx * b[s.kz], by = b[s.ky] - s.sy * b[s.kz];
  const float cx = c[s.kx] - s.sx * c[s.kz], cy = c[s.ky] - s.sy * c[s.kz];
  // u, v and w are the edge functions of edges bc, ca and ab: signed doubled areas that serve as
  // barycentric weights scaled by their sum.
  float u = cx * by - cy * bx;
  float v = ax * cy - ay * cx;
  float w = bx * ay - by * ax;
  if (u == 0.0f || v == 0.0f || w == 0.0f) {
    // Exactly on an edge in float: decide in double so neighbours agree.
    u = static_cast<float>(static_cast<double>(cx) * by - static_cast<double>(cy) * bx);
    v = static_cast<float>(static_cast<double>(ax) * cy - static_cast<double>(ay) * cx);
    w = static_cast<float>(static_cast<double>(bx) * ay - static_cast<double>(by) * ax);
  }
  // Mixed signs mean the line passes outside the triangle. All weights non-negative or all
  // non-positive is a hit, so both windings count, and zeros on an edge are accepted.
  if ((u < 0.0f || v < 0.0f || w < 0.0f) && (u > 0.0f || v > 0.0f || w > 0.0f)) return false;
  const float det = u + v + w;
  // Also true for a degenerate triangle, whose weights are all zero.
  if (det == 0.0f) return false;  // the segment lies in the triangle's plane
  const float az = s.sz * a[s.kz], bz = s.sz * b[s.kz], cz = s.sz * c[s.kz];
  // This interpolates the sheared z of the three vertices with the unnormalised weights, giving t
  // times det.
  const float tScaled = u * az + v * bz + w * cz;
  // Rejects hits before the start (t < 0) or past the end (t > 1) without a division. For example,
  // det = -4 and tScaled = -2 pass with t = 0.5, while tScaled = 1 fails because t would be
  // negative.
  if (det > 0.0f ? (tScaled < 0.0f || tScaled > det) : (tScaled > 0.0f || tScaled < det)) return false;
  t = tScaled / det;
  return true;
}

}  // namespace

bool SegmentTriangle(const glm::vec3& start, const glm::vec3& end, const glm::vec3& v0, const glm::vec3& v1,
                     const glm::vec3& v2, float& t) {
  const ShearedSegment s = Shear(start, end);
  // A zero-length segment never hits.
  return s.valid && Test(s, v0, v1, v2, t);
}

void CCollisionGrid::Build(std::vector<Triangle> triangles, int xDiv, int yDiv, int zDiv) {
  // The triangles are taken by value and moved in, so the caller's vector can be a temporary.
  triangles_ = std::move(triangles);
  // Broken vertices (NaN or infinite) could never be hit and would break the cell maths.
  std::erase_if(triangles_, [](const Triangle& tri) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(tri.v0[axis]) || !std::isfinite(tri.v1[axis]) || !std::isfinite(tri.v2[axis])) return true;
    }
    return false;
  });
  // Each axis gets 1 to 256 cells before refinement; refinement keeps the same range.
  div_ = glm::ivec3(std::clamp(xDiv, 1, 256), std::clamp(yDiv, 1, 256), std::clamp(zDiv, 1, 256));
  // Stamps and the query counter reset with every build, so no stamp from an earlier triangle set
  // can match a new query.
  stamp_.assign(triangles_.size(), 0);
  query_ = 0;
  // Set before the empty return, so an empty grid still has a one-cell offset table with an empty
  // range.
  cellStart_.assign(static_cast<std::size_t>(div_.x) * div_.y * div_.z + 1, 0);
  cellTriangles_.clear();
  if (triangles_.empty()) return;

  // Inverted bounds, so that the first triangle sets both corners.
  min_ = glm::vec3(std::numeric_limits<float>::max());
  max_ = glm::vec3(std::numeric_limits<float>::lowest());
  for (const Triangle& tri : triangles_) {
    min_ = glm::min(min_, glm::min(tri.v0, glm::min(tri.v1, tri.v2)));
    max_ = glm::max(max_, glm::max(tri.v0, glm::max(tri.v1, tri.v2)));
  }
  // Pad so that triangles on the bounds (and flat models) fall inside a cell.
  const glm::vec3 extent = max_ - min_;
  // For an extent of 100 the pad is 0.01. An axis of zero thickness still gets 0.002, which keeps
  // cellSize_ non-zero.
  const float pad = std::max(1e-3f, std::max(extent.x, std::max(extent.y, extent.z)) * 1e-4f);
  min_ -= glm::vec3(pad);
  max_ += glm::vec3(pad);
  // The requested divisions are a minimum: a deep or detailed model gets finer cells so
  // that a cell holds a few triangles (about one cell per triangle, cells near cubic).
  {
    const glm::vec3 size = max_ - min_;
    const float largest = std::max(size.x, std::max(size.y, size.z));
    double volume = 1.0;
    int axes = 0;
    for (int axis = 0; axis < 3; ++axis) {
      // Axes thinner than a thousandth of the largest are left out, so a flat model's cells are
      // sized by its area.
      if (size[axis] > largest * 1e-3f) {
        volume *= size[axis];
        ++axes;
      }
    }
    const double target = std::clamp(static_cast<double>(triangles_.size()), 1.0, 1048576.0);
    // The edge is the side of a cube (or square) holding one triangle's share of the volume. For
    // example, a 100 x 10 x 100 box with 10000 triangles gives an edge of about 2.16, so x and z
    // want 47 cells and y wants 5; requested 32, 8, 32 become 47, 8, 47.
    const double edge = std::pow(volume / target, 1.0 / std::max(axes, 1));
    for (int axis = 0; axis < 3; ++axis) {
      // Flat axes keep their requested count.
      if (size[axis] <= largest * 1e-3f || edge <= 0.0) continue;
      const double wanted = std::min(std::ceil(size[axis] / edge), 256.0);
      // The refined count only raises the requested one, never lowers it.
      div_[axis] = std::clamp(std::max(div_[axis], static_cast<int>(wanted)), 1, 256);
    }
  }
  cellSize_ = (max_ - min_) / glm::vec3(div_);

  const std::size_t cells = static_cast<std::size_t>(div_.x) * div_.y * div_.z;
  cellStart_.assign(cells + 1, 0);
  // Two passes: count per cell, then fill (compressed rows).
  std::vector<std::uint32_t> counts(cells, 0);
  // Visits every cell under the triangle's bounding box, so a cell can list triangles that only
  // cross its box, not the cell itself.
  auto forEachCell = [&](const Triangle& tri, auto&& visit) {
    glm::ivec3 from, to;
    CellRange(glm::min(tri.v0, glm::min(tri.v1, tri.v2)), glm::max(tri.v0, glm::max(tri.v1, tri.v2)), from, to);
    for (int z = from.z; z <= to.z; ++z)
      for (int y = from.y; y <= to.y; ++y)
        for (int x = from.x; x <= to.x; ++x) visit(CellIndex(x, y, z));
  };
  // First pass: count the triangles in each cell.
  for (const Triangle& tri : triangles_) forEachCell(tri, [&](int cell) { ++counts[cell]; });
  // Prefix sum: cell i owns slots cellStart_[i] to cellStart_[i + 1] - 1.
  for (std::size_t i = 0; i < cells; ++i) cellStart_[i + 1] = cellStart_[i] + counts[i];
  cellTriangles_.resize(cellStart_[cells]);
  // Write cursors start at each cell's first slot. The second pass visits the same cells in the
  // same order, so each row fills exactly, in triangle index order.
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::uint32_t i = 0; i < triangles_.size(); ++i) {
    forEachCell(triangles_[i], [&](int cell) { cellTriangles_[fill[cell]++] = i; });
  }
}

void CCollisionGrid::CellRange(const glm::vec3& lo, const glm::vec3& hi, glm::ivec3& from, glm::ivec3& to) const {
  for (int axis = 0; axis < 3; ++axis) {
    // A small margin puts a triangle on a cell boundary into both cells.
    const float margin = cellSize_[axis] * 1e-4f;
    // The margin is a ten-thousandth of a cell. Points outside the bounds clamp into the edge
    // cells.
    const float a = std::floor((lo[axis] - margin - min_[axis]) / cellSize_[axis]);
    const float b = std::floor((hi[axis] + margin - min_[axis]) / cellSize_[axis]);
    // Clamping in float before the int cast keeps huge quotients in range.
    from[axis] = static_cast<int>(std::clamp(a, 0.0f, static_cast<float>(div_[axis] - 1)));
    to[axis] = static_cast<int>(std::clamp(b, 0.0f, static_cast<float>(div_[axis] - 1)));
  }
}

CCollisionGrid::Hit CCollisionGrid::Segment(const glm::vec3& start, const glm::vec3& end, int frameFilter) const {
  Hit best;
  if (triangles_.empty()) return best;
  for (int axis = 0; axis < 3; ++axis) {
    // A NaN or infinite endpoint gives no hit.
    if (!std::isfinite(start[axis]) || !std::isfinite(end[axis])) return best;
  }
  const glm::vec3 lo = glm::min(start, end), hi = glm::max(start, end);
  // A segment whose box misses the padded bounds cannot touch any triangle.
  if (lo.x > max_.x || lo.y > max_.y || lo.z > max_.z || hi.x < min_.x || hi.y < min_.y || hi.z < min_.z) return best;
  const ShearedSegment s = Shear(start, end);
  if (!s.valid) return best;
  // The counter wraps after 2^32 queries. The stamps are then cleared so that old values cannot
  // equal the new counter.
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    query_ = 1;
  }
  glm::ivec3 from, to;
  // The segment's box, not its path, picks the cells, so a long diagonal visits many cells it
  // never crosses.
  CellRange(lo, hi, from, to);
  for (int z = from.z; z <= to.z; ++z) {
    for (int y = from.y; y <= to.y; ++y) {
      for (int x = from.x; x <= to.x; ++x) {
        const int cell = CellIndex(x, y, z);
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
          const std::uint32_t index = cellTriangles_[k];
          // The stamp is set before the frame filter, so a filtered-out triangle is also skipped
          // in the other cells.
          if (stamp_[index] == query_) continue;
          stamp_[index] = query_;
          const Triangle& tri = triangles_[index];
          if (frameFilter >= 0 && tri.frame != frameFilter) continue;
          float t = 0.0f;
          if (!Test(s, tri.v0, tri.v1, tri.v2, t)) continue;
          // On equal t the lower triangle index wins, so the result does not depend on which cell
          // is scanned first.
          if (!best.hit || t < best.t || (t == best.t && static_cast<int>(index) < best.triangle)) {
            best.hit = true;
            best.t = t;
            best.triangle = static_cast<int>(index);
          }
        }
      }
    }
  }
  return best;
}

}  // namespace vq::platform
