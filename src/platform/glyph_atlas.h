#pragma once
// The bookkeeping of the glyph atlas page, free of FreeType and of any backend: where the
// next glyph bitmap goes (rows of glyphs, "shelves", filled left to right with a gap of one
// pixel) and which rectangle of the page changed since the texture was last updated, so
// that an update sends only that rectangle instead of the whole page.
namespace vq::platform {

// A rectangle of texels: x, y of its top-left corner, width and height in pixels.
struct atlasRect {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const atlasRect&) const = default;
};

// The smallest rectangle holding both; an empty rectangle adds nothing.
atlasRect UniteRects(const atlasRect& a, const atlasRect& b);

class CGlyphShelves {
 public:
  // A square page of `size` x `size` texels.
  explicit CGlyphShelves(int size) : size_(size) {}

  // Finds room for a width x height bitmap (both 1 or more, below the page size), returns
  // its top-left corner in x, y and adds its rectangle to the dirty one. False, with
  // nothing changed, when the page has no room left for it.
  bool Place(int width, int height, int& x, int& y);
  // Empties the page. The texels used so far are cleared by the caller, so the area they
  // covered becomes dirty.
  void Reset();

  // The part of the page holding glyphs: full rows above the current one, and the current
  // row as far as it is filled.
  atlasRect Used() const;
  // The union of the rectangles placed (and cleared) since the last TakeDirty.
  const atlasRect& Dirty() const { return dirty_; }
  // Returns the dirty rectangle and starts a new, empty one (after the texture update).
  atlasRect TakeDirty();
  int Size() const { return size_; }

 private:
  int size_;
  int penX_ = 0, penY_ = 0;  // where the next bitmap of the current row goes
  int rowHeight_ = 0;        // tallest bitmap of the current row
  atlasRect dirty_;
};

}  // namespace vq::platform
