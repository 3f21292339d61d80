#pragma once
// Backend-free geometry that lets a renderer skip pixels it would not change: quads
// and boxes wholly outside the view, and the transparent margins of sprite cells.
// None of it changes what a picture shows; it only spares fragments that would be
// clipped away or discarded (texels with alpha 0).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/renderer3d.h"

namespace vq::platform {

// Whether the quad (world space) lies wholly outside one plane of the view volume of
// `viewProjection` (OpenGL clip space), so that it draws no pixel at all.
bool QuadOffScreen(const glm::mat4& viewProjection, const glm::vec3 corners[4]);
// The same for an axis-aligned box in the space that `clipFromLocal` maps to clip space.
bool BoxOffScreen(const glm::mat4& clipFromLocal, const glm::vec3& low, const glm::vec3& high);
// The rectangle of normalised device coordinates (-1..1, y up) that holds every point
// of the box as `clipFromLocal` projects it, cut to the view. False when it cannot be
// bounded that way: a corner lies at or behind the eye plane (w <= 0).
bool BoxScreenBounds(const glm::mat4& clipFromLocal, const glm::vec3& low, const glm::vec3& high, glm::vec2& ndcLow,
                     glm::vec2& ndcHigh);

// A rectangle of texels: x1, y1 exclusive. Empty when x1 <= x0 or y1 <= y0.
struct texelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const texelBox&) const = default;
};

// The part of `cell` that a bilinear sample can give an alpha above 0: the texels
// with alpha > 0 that lie in the cell or one texel around it (bilinear filtering
// reaches that far past the cell's edge), grown by one texel and cut to the cell.
// `alpha` holds width x height values, top row first. Empty when nothing shows.
texelBox VisibleTexelBox(const std::uint8_t* alpha, int width, int height, const texelBox& cell);

// Which texels of a picture have alpha above 0, one bit each: all that VisibleTexelBox
// needs of a picture, kept at 1/32 of its RGBA bytes (an alpha plane would take 1/4).
class CCoverageMask {
 public:
  CCoverageMask() = default;
  // From width x height RGBA pixels, top row first.
  CCoverageMask(int width, int height, const std::uint8_t* rgba);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Covered(int x, int y) const {
    return (bits_[static_cast<std::size_t>(y) * wordsPerRow_ + (x >> 6)] >> (x & 63)) & 1u;
  }
  // The same box as VisibleTexelBox over the picture's alpha plane.
  texelBox VisibleBox(const texelBox& cell) const;
  std::size_t Bytes() const { return bits_.size() * sizeof(std::uint64_t); }

 private:
  int width_ = 0, height_ = 0;
  std::size_t wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_;  // bit x & 63 of word x >> 6 of each row: texel x covered
};

// Shrinks a billboard to the part of its picture inside `visible` (texels of a texture
// of textureWidth x textureHeight), moving corners and texture coordinates together so
// every pixel left samples what it sampled before. Only a parallelogram (every
// camera-facing billboard, scaled or rotated) is shrunk; returns false and leaves the
// draw alone otherwise, or when `visible` is the whole picture of the draw.
bool TrimBillboard(BillboardDraw& draw, const texelBox& visible, int textureWidth, int textureHeight);

// The texels of a billboard's picture (the rectangle its texture coordinates span).
texelBox BillboardCell(const BillboardDraw& draw, int textureWidth, int textureHeight);

}  // namespace vq::platform
