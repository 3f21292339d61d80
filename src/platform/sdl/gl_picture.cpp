/*
 * Keeps the frame's picture either in an off-screen framebuffer (an RGBA8 colour texture plus a
 * depth-stencil renderbuffer) or in the window's default framebuffer when direct. Init releases
 * any earlier buffers, makes the off-screen ones unless direct, and binds the picture. Clear
 * starts each frame and resets kept_ and shown_. Present scales the off-screen picture into the
 * window, or, for a direct picture, may copy the back buffer aside. Read then takes pixels from
 * that copy, the off-screen framebuffer or a window buffer, and returns them top row first.
 */
#include "platform/sdl/gl_picture.h"

#include "platform/sdl/gl_api.h"

#include <cstring>

#include "platform/log.h"
#include "platform/sdl/gl_context.h"

namespace vq::platform {

bool CPictureTarget::Init(int width, int height, bool direct) {
  // Releasing first lets Init be called again, for example with a new size, without leaking the
  // earlier GL objects.
  Shutdown();
  width_ = width;
  height_ = height;
  direct_ = direct;
  // A direct picture makes its off-screen copy only when a frame is to be kept.
  if (!direct_ && !MakeOffscreen()) return false;
  Bind();
  return true;
}

bool CPictureTarget::MakeOffscreen() {
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Everything made so far is deleted, so a false return leaves nothing allocated.
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    LogError("the %d x %d picture framebuffer is incomplete (status 0x%x)", width_, height_, status);
    ReleaseOffscreen();
    return false;
  }
  return true;
}

void CPictureTarget::ReleaseOffscreen() {
  if (framebuffer_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
  if (colour_) glDeleteTextures(1, &colour_);
  // With these zeroed, Present's `framebuffer_ ||` check makes a fresh copy on the next keep, and
  // kept_ is dropped because the copy is gone.
  framebuffer_ = depthStencil_ = colour_ = 0;
  kept_ = false;
}

bool CPictureTarget::DoubleBuffered() {
#if defined(__EMSCRIPTEN__)
  return false;  // the browser never draws into the canvas directly (see the SDL backend)
#else
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  return doubleBuffered == GL_TRUE;
#endif
}

void CPictureTarget::Shutdown() {
  ReleaseOffscreen();
  width_ = height_ = 0;
}

void CPictureTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer());
  glViewport(0, 0, width_, height_);
}

void CPictureTarget::Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  kept_ = shown_ = false;
  // glClear obeys the scissor and the write masks, so the scissor is switched off and restored
  // afterwards while the masks are opened and stay open.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

void CPictureTarget::Read(std::vector<std::uint8_t>& rgba) const {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
  // An off-screen picture always reads its own framebuffer, and a direct one reads the kept copy
  // when there is one, else framebuffer 0.
  const bool fromKept = !direct_ || kept_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fromKept ? framebuffer_ : 0);
  // A frame drawn into the window and shown since is in the front buffer (when the window
  // has two); the back buffer holds the frame being drawn.
  const bool front = !fromKept && shown_ && DoubleBuffered();
  if (front) glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  if (front) glReadBuffer(GL_BACK);
  rgba.resize(bottomUp.size());
  for (int row = 0; row < height_; ++row) {
    // GL returns the bottom row first, so with height 480 output row 0 takes source row 479.
    std::memcpy(&rgba[row * rowBytes], &bottomUp[(height_ - 1 - row) * rowBytes], rowBytes);
  }
  // Alpha is every fourth byte, starting at index 3.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

void CPictureTarget::Present(int drawableWidth, int drawableHeight, const presentRect& rect, bool keep) {
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (direct_) {
    // The frame is in the back buffer already. The swap leaves that buffer undefined, so a
    // frame to be read after it is copied aside (one screen of pixels, only when asked).
    kept_ = false;
    shown_ = true;
    // An existing copy is reused. If MakeOffscreen fails, kept_ stays false and Read falls back to
    // the window's buffers.
    if (keep && (framebuffer_ || MakeOffscreen())) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
      // Source and destination have the same size, so nearest filtering copies the pixels exactly.
      glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      kept_ = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // With an empty rect the window just stays black.
  if (rect.width > 0 && rect.height > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Window rows count from the bottom in GL.
    const GLint bottom = drawableHeight - (rect.y + rect.height);
    // A one-to-one blit keeps pixels sharp; any scaling is smoothed linearly.
    const GLenum filter = rect.width == width_ && rect.height == height_ ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width_, height_, rect.x, bottom, rect.x + rect.width, bottom + rect.height,
                      GL_COLOR_BUFFER_BIT, filter);
  }
  // This binds both the read and draw targets to the window, as the header promises.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace vq::platform
