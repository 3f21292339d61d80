/*
 * Places glyph bitmaps on a square page in rows filled left to right, each bitmap followed by a
 * one-pixel gap on its right and below its row. Every placement, and every reset, widens one dirty
 * rectangle. TakeDirty hands that rectangle to the texture update and starts an empty one.
 */
#include "platform/glyph_atlas.h"

#include <algorithm>

namespace vq::platform {

atlasRect UniteRects(const atlasRect& a, const atlasRect& b) {
  if (a.Empty()) return b.Empty() ? atlasRect{} : b;
  if (b.Empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool CGlyphShelves::Place(int width, int height, int& x, int& y) {
  if (width <= 0 || height <= 0 || width >= size_ || height >= size_) return false;
  // Works on copies and commits them only on success, so a refused bitmap leaves the pen as it
  // was.
  int penX = penX_, penY = penY_, rowHeight = rowHeight_;
  if (penX + width + 1 > size_) {  // the row is full: start the next one below its tallest bitmap
    penX = 0;
    penY += rowHeight + 1;
    rowHeight = 0;
  }
  if (penY + height + 1 > size_) return false;
  x = penX;
  y = penY;
  penX_ = penX + width + 1;
  penY_ = penY;
  rowHeight_ = std::max(rowHeight, height);
  dirty_ = UniteRects(dirty_, {x, y, width, height});
  return true;
}

void CGlyphShelves::Reset() {
  dirty_ = UniteRects(dirty_, Used());
  penX_ = penY_ = rowHeight_ = 0;
}

atlasRect CGlyphShelves::Used() const {
  // On the first row only the filled width counts; once a later row is open, earlier rows count at
  // full page width.
  if (penY_ == 0) return {0, 0, penX_, rowHeight_};
  return {0, 0, size_, penY_ + rowHeight_};
}

atlasRect CGlyphShelves::TakeDirty() {
  const atlasRect taken = dirty_;
  dirty_ = {};
  return taken;
}

}  // namespace vq::platform
