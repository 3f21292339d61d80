#pragma once
// The offscreen picture every frame is drawn into, its read-back and its
// presentation into the window.
#include <cstdint>
#include <vector>

#include "platform/sdl/present_rect.h"

namespace vq::platform {

class CPictureTarget {
 public:
  bool Init();
  void Shutdown();

  // Binds the picture framebuffer and sets the viewport to the whole picture.
  void Bind() const;
  unsigned Framebuffer() const { return framebuffer_; }
  // Clears colour (alpha 1), depth and stencil of the whole picture, ignoring the draw area.
  void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  // Reads the picture as RGBA rows, top row first, alpha forced to 255.
  void Read(std::vector<std::uint8_t>& rgba) const;
  // Draws the picture scaled into `rect` of the window's default framebuffer, the
  // rest black. Leaves the default framebuffer bound and scissor off.
  void Present(int drawableWidth, int drawableHeight, const presentRect& rect) const;

 private:
  unsigned framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
};

}  // namespace vq::platform
