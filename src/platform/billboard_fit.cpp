/*
 * Decides whether a quad or box lies off screen, finds a box's screen bounds, and trims a
 * billboard's quad to the part of its picture that is not fully transparent. Off-screen tests move
 * corners into clip space and reject only when all of them lie beyond one plane. Visible texels
 * are found either by scanning an alpha plane or through a CCoverageMask built once from RGBA
 * pixels, one bit per texel; both grow the box found by one texel and keep it inside the
 * billboard's cell from BillboardCell. TrimBillboard maps that box back to new corners and texture
 * coordinates.
 */
#include "platform/billboard_fit.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vq::platform {
namespace {

// Whether every clip-space point lies beyond the same plane of the view volume.
bool AllOutside(const glm::vec4* clip, int count) {
  // A shape that is outside only across two different planes is reported as on screen.
  for (int axis = 0; axis < 3; ++axis) {
    bool below = true, above = true;
    for (int i = 0; i < count; ++i) {
      below = below && clip[i][axis] < -clip[i].w;
      above = above && clip[i][axis] > clip[i].w;
    }
    if (below || above) return true;
  }
  return false;
}

// The box VisibleTexelBox returns for the texels found (x1, y1 exclusive) with alpha
// above 0 in the cell and the ring of texels around it.
texelBox GrowToCell(texelBox found, const texelBox& cell) {
  // Example: texels found in columns 5..9 within a cell 5..20 give 5..10, since the ring never
  // leaves the cell.
  if (found.Empty()) return texelBox{};
  const texelBox box{std::max(found.x0 - 1, cell.x0), std::max(found.y0 - 1, cell.y0), std::min(found.x1 + 1, cell.x1),
                     std::min(found.y1 + 1, cell.y1)};
  return box.Empty() ? texelBox{} : box;
}

}  // namespace

bool QuadOffScreen(const glm::mat4& viewProjection, const glm::vec3 corners[4]) {
  glm::vec4 clip[4];
  for (int i = 0; i < 4; ++i) clip[i] = viewProjection * glm::vec4(corners[i], 1.0f);
  return AllOutside(clip, 4);
}

bool BoxOffScreen(const glm::mat4& clipFromLocal, const glm::vec3& low, const glm::vec3& high) {
  glm::vec4 clip[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick low or high on x, y and z, giving all 8 corners.
    const glm::vec3 p((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    clip[i] = clipFromLocal * glm::vec4(p, 1.0f);
  }
  return AllOutside(clip, 8);
}

bool BoxScreenBounds(const glm::mat4& clipFromLocal, const glm::vec3& low, const glm::vec3& high, glm::vec2& ndcLow,
                     glm::vec2& ndcHigh) {
  // The bounds start inverted so that the first corner sets both.
  ndcLow = glm::vec2(1.0f);
  ndcHigh = glm::vec2(-1.0f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 p((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
    const glm::vec4 clip = clipFromLocal * glm::vec4(p, 1.0f);
    // A corner at or behind the eye (w near 0, negative, or NaN) has no usable projection, so the
    // bounds are abandoned.
    if (!(clip.w > 1e-6f)) return false;
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    ndcLow = glm::min(ndcLow, ndc);
    ndcHigh = glm::max(ndcHigh, ndc);
  }
  ndcLow = glm::clamp(ndcLow, glm::vec2(-1.0f), glm::vec2(1.0f));
  ndcHigh = glm::clamp(ndcHigh, glm::vec2(-1.0f), glm::vec2(1.0f));
  return true;
}

texelBox VisibleTexelBox(const std::uint8_t* alpha, int width, int height, const texelBox& cell) {
  // The search covers the cell and a one-texel ring around it, clipped to the texture; found
  // starts inverted and stays so when no texel has alpha.
  const int sx0 = std::max(cell.x0 - 1, 0), sy0 = std::max(cell.y0 - 1, 0);
  const int sx1 = std::min(cell.x1 + 1, width), sy1 = std::min(cell.y1 + 1, height);
  texelBox found{sx1, sy1, sx0, sy0};
  for (int y = sy0; y < sy1; ++y) {
    const std::uint8_t* row = alpha + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = sx0; x < sx1; ++x) {
      if (row[x] == 0) continue;
      found.x0 = std::min(found.x0, x);
      found.x1 = std::max(found.x1, x + 1);
      found.y0 = std::min(found.y0, y);
      found.y1 = std::max(found.y1, y + 1);
    }
  }
  return GrowToCell(found, cell);
}

// Rows are padded to whole 64-bit words. Example: width 100 gives 2 words per row, and texel 70 is
// bit 6 of word 1.
CCoverageMask::CCoverageMask(int width, int height, const std::uint8_t* rgba)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      wordsPerRow_((static_cast<std::size_t>(width_) + 63) / 64),
      bits_(wordsPerRow_ * static_cast<std::size_t>(height_)) {
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* pixel = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4;
    std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * wordsPerRow_];
    for (int x = 0; x < width_; ++x) {
      if (pixel[x * 4 + 3] != 0) row[x >> 6] |= std::uint64_t{1} << (x & 63);
    }
  }
}

texelBox CCoverageMask::VisibleBox(const texelBox& cell) const {
  const int sx0 = std::max(cell.x0 - 1, 0), sy0 = std::max(cell.y0 - 1, 0);
  const int sx1 = std::min(cell.x1 + 1, width_), sy1 = std::min(cell.y1 + 1, height_);
  texelBox found{sx1, sy1, sx0, sy0};
  if (sx1 <= sx0) return texelBox{};
  // Words sx0 >> 6 .. (sx1 - 1) >> 6 of a row, the first and last cut to the columns asked for.
  const std::size_t firstWord = static_cast<std::size_t>(sx0) >> 6, lastWord = static_cast<std::size_t>(sx1 - 1) >> 6;
  // Example: columns 70..129 give words 1 and 2; firstMask drops bits 0..5 of word 1, and lastMask
  // keeps only bits 0..1 of word 2 (columns 128 and 129).
  const std::uint64_t firstMask = ~std::uint64_t{0} << (sx0 & 63);
  const std::uint64_t lastMask = ~std::uint64_t{0} >> (63 - ((sx1 - 1) & 63));
  for (int y = sy0; y < sy1; ++y) {
    const std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * wordsPerRow_];
    auto word = [&](std::size_t i) {
      std::uint64_t bits = row[i];
      if (i == firstWord) bits &= firstMask;
      if (i == lastWord) bits &= lastMask;
      return bits;
    };
    std::size_t i = firstWord;
    while (i <= lastWord && word(i) == 0) ++i;
    // A row with no set bit leaves the box unchanged; otherwise the loop below stops at a nonzero
    // word.
    if (i > lastWord) continue;
    const int left = static_cast<int>(i * 64) + std::countr_zero(word(i));
    std::size_t j = lastWord;
    while (word(j) == 0) --j;
    // The column of the highest set bit, plus one, so right is exclusive.
    const int right = static_cast<int>(j * 64) + 63 - std::countl_zero(word(j)) + 1;
    found.x0 = std::min(found.x0, left);
    found.x1 = std::max(found.x1, right);
    found.y0 = std::min(found.y0, y);
    found.y1 = std::max(found.y1, y + 1);
  }
  return GrowToCell(found, cell);
}

// Example: u from 0.25 to 0.5 on a 64-texel-wide texture gives columns 16..32.
texelBox BillboardCell(const BillboardDraw& draw, int textureWidth, int textureHeight) {
  const float u0 = std::min(draw.uv[0].x, draw.uv[1].x), u1 = std::max(draw.uv[0].x, draw.uv[1].x);
  const float v0 = std::min(draw.uv[0].y, draw.uv[3].y), v1 = std::max(draw.uv[0].y, draw.uv[3].y);
  return texelBox{static_cast<int>(std::lround(u0 * textureWidth)), static_cast<int>(std::lround(v0 * textureHeight)),
                  static_cast<int>(std::lround(u1 * textureWidth)), static_cast<int>(std::lround(v1 * textureHeight))};
}

bool TrimBillboard(BillboardDraw& draw, const texelBox& visible, int textureWidth, int textureHeight) {
  if (textureWidth <= 0 || textureHeight <= 0) return false;
  // The picture must map affinely onto the quad: u runs along corner 0 -> 1 only, v
  // along corner 0 -> 3 only, and the quad is a parallelogram.
  const glm::vec2* uv = draw.uv;
  // u must change only from corner 0 to 1 and v only from corner 0 to 3; a rotated or
  // mirrored-diagonal mapping is left untrimmed.
  if (uv[0].y != uv[1].y || uv[3].y != uv[2].y || uv[0].x != uv[3].x || uv[1].x != uv[2].x) return false;
  if (uv[0].x == uv[1].x || uv[0].y == uv[3].y) return false;
  const glm::vec3 c0 = draw.corners[0], along = draw.corners[1] - c0, down = draw.corners[3] - c0;
  const glm::vec3 skew = draw.corners[2] - (c0 + along + down);
  const float size = std::max(glm::length(along), glm::length(down));
  // Corner 2 may miss the parallelogram by only 1e-4 of the longer side; the negated comparison
  // also rejects NaN.
  if (!(glm::length(skew) <= 1e-4f * size)) return false;
  const texelBox cell = BillboardCell(draw, textureWidth, textureHeight);
  // With nothing to cut away, or nothing visible, the quad is left as it is and false is returned.
  if (visible == cell || visible.Empty()) return false;
  // Picture coordinates of the visible box as fractions s (corner 0 -> 1), t (0 -> 3).
  const float ua = static_cast<float>(visible.x0) / textureWidth, ub = static_cast<float>(visible.x1) / textureWidth;
  const float va = static_cast<float>(visible.y0) / textureHeight, vb = static_cast<float>(visible.y1) / textureHeight;
  const float du = uv[1].x - uv[0].x, dv = uv[3].y - uv[0].y;
  // du or dv is negative when the picture is mirrored. Example: u runs 0.5 to 0.25 and visible u
  // is 0.3..0.4, giving s 0.8 and 0.4, swapped to 0.4..0.8.
  float s0 = (ua - uv[0].x) / du, s1 = (ub - uv[0].x) / du;
  float t0 = (va - uv[0].y) / dv, t1 = (vb - uv[0].y) / dv;
  if (s0 > s1) std::swap(s0, s1);
  if (t0 > t1) std::swap(t0, t1);
  s0 = std::clamp(s0, 0.0f, 1.0f), s1 = std::clamp(s1, 0.0f, 1.0f);
  t0 = std::clamp(t0, 0.0f, 1.0f), t1 = std::clamp(t1, 0.0f, 1.0f);
  // Fractions in corner order: 0 (s0, t0), 1 (s1, t0), 2 (s1, t1), 3 (s0, t1).
  const float ss[4] = {s0, s1, s1, s0}, ts[4] = {t0, t0, t1, t1};
  const glm::vec2 uv0 = uv[0];
  for (int i = 0; i < 4; ++i) {
    draw.corners[i] = c0 + along * ss[i] + down * ts[i];
    // The texture coordinates come from the same fractions, so the picture stays where it was on
    // the old quad.
    draw.uv[i] = glm::vec2(uv0.x + du * ss[i], uv0.y + dv * ts[i]);
  }
  return true;
}

}  // namespace vq::platform
