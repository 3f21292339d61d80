#pragma once
// The picture every frame is drawn into, its read-back and its presentation into the
// window. The picture is kPictureWidth x kPictureHeight game units drawn at Width() x
// Height() pixels. It is either an off-screen framebuffer scaled into the window at the
// flip, or, when it has the size of the window's drawable, the window's own back buffer
// (no copy at the flip).
#include <cstdint>
#include <vector>

#include "platform/sdl/present_rect.h"

namespace vq::platform {

class CPictureTarget {
 public:
  // Makes the picture width x height pixels; `direct`: draw into the window's back buffer
  // (which has that size, with depth and stencil). False when the off-screen framebuffer
  // could not be made (nothing is left allocated then).
  bool Init(int width, int height, bool direct);
  void Shutdown();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Direct() const { return direct_; }

  // Binds the picture framebuffer and sets the viewport to the whole picture.
  void Bind() const;
  unsigned Framebuffer() const { return direct_ ? 0u : framebuffer_; }
  // Clears colour (alpha 1), depth and stencil of the whole picture, ignoring the draw area.
  void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // Reads the picture as RGBA rows, top row first, alpha forced to 255: the copy kept at
  // the last flip when there is one (see Present), else what is drawn so far, or, for a
  // direct picture flipped since its Clear, the window's front buffer (which some drivers
  // do not let read back: Present's `keep` is the sure way).
  void Read(std::vector<std::uint8_t>& rgba) const;
  // Shows the picture: scaled into `rect` of the window's default framebuffer, the rest
  // black; a direct picture is there already. `keep`: a direct picture is copied aside
  // first, so that Read finds it after the window's buffers are swapped. Leaves the
  // default framebuffer bound and scissor off.
  void Present(int drawableWidth, int drawableHeight, const presentRect& rect, bool keep);

 private:
  bool MakeOffscreen();
  void ReleaseOffscreen();

  int width_ = 0, height_ = 0;
  bool direct_ = false;
  static bool DoubleBuffered();

  bool kept_ = false;   // direct only: the off-screen framebuffer holds the last frame shown
  bool shown_ = false;  // direct only: flipped since the last Clear (the frame is in front)
  unsigned framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
};

}  // namespace vq::platform
