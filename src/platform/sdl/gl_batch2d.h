#pragma once
// The 2D quad batcher: queues quads and draws each run of quads that share texture
// and blend mode with one draw call from a streamed vertex buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend.h"

namespace vq::platform {

// How one blend mode maps onto GL blending.
struct blendSetup {
  unsigned equation;      // glBlendEquation for the colour channels
  unsigned sourceFactor;  // glBlendFunc factors for the colour channels
  unsigned destFactor;
  int shaderMode;  // 0 straight (colour, alpha), 1 multiply, 2 pre-multiplied colour
  bool usesValue;  // whether the blend value scales the source
};
// The GL set-up of a SetDrawBlendMode mode; unknown modes draw as alpha blending.
blendSetup BlendSetupFor(int blendMode);
bool IsKnownBlendMode(int blendMode);

// Whether nearest sampling draws a quad as well as linear: an axis-aligned quad, its
// corners on whole pixels of a picture of `scale` pixels per game unit, showing whole
// texels of a texture of textureWidth x textureHeight texels with each texel covering
// exactly one pixel (then both samplings give the texel itself), or, for pixel art, the
// same whole number of pixels on both axes (its texels stay square blocks).
bool NearestSamplingFits(const Quad2D& quad, int textureWidth, int textureHeight, float scale, bool pixelArt);

class CQuadBatch {
 public:
  static constexpr int kMaxQuadsPerDraw = 16384;

  // `framebuffer` is the picture every flush draws into, width x height pixels for the
  // 800 x 480 game units of the quads.
  bool Init(unsigned framebuffer, int width, int height);
  void Shutdown();
  // The picture changed (its size, or the window's back buffer taking its place).
  void SetTarget(unsigned framebuffer, int width, int height);

  // `nearest`: the quad's texels are sampled nearest instead of linear (see
  // NearestSamplingFits).
  void Add(const Quad2D& quad, bool nearest = false);
  // Draws the queued quads (state left as gl_context.h documents).
  void Flush();
  // Draws the queued quads at the far plane under the depth test, without writing depth:
  // they fill only the pixels that no 3D surface has covered since the depth was cleared.
  void FlushBehindDepth();
  // The same inside a rectangle of picture pixels only (x1, y1 exclusive; rows counted
  // from the bottom, as GL counts them), cut to the clip rectangle.
  void FlushBehindDepthWithin(int x0, int y0, int x1, int y1);
  // Other code may have changed GL state: the next flush sets all of its state again
  // instead of only what differs between runs (re-binding the framebuffer on every
  // run costs the software rasteriser about as much as the draw itself).
  void InvalidateState() { stateValid_ = false; }
  // Flushes first when queued quads use this texture (before it changes or goes).
  void TouchTexture(std::uint32_t texture);
  // Clip rectangle in game units (x2, y2 exclusive); flushes on change.
  void SetClip(int x1, int y1, int x2, int y2);
  void ApplyScissor() const;

  // Draws one slice of quads in every blend mode into an empty clip rectangle, so the
  // software rasteriser generates its pixel code for each before the game first uses the
  // mode; the backend calls it after each flip from the second on, so the first picture
  // is not held back by it (the first frame's own draws generate theirs). Queued quads
  // are drawn first; clip and state are as before. True while slices remain.
  bool ContinueWarmUp();

  // Number of glDrawElements calls since Init, the warm-up's not counted (for tests and
  // benchmarks).
  std::uint64_t DrawCalls() const { return drawCalls_; }

 private:
  static constexpr int kWarmUpSlices = 3;  // two picture sizes, then plain boxes
  void WarmUp(int slice);

  struct vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
    std::uint8_t opaque, pad[3];
  };

  static constexpr std::size_t kRingBytes = sizeof(vertex) * 4 * kMaxQuadsPerDraw;

  unsigned framebuffer_ = 0;
  int width_ = 0, height_ = 0;  // picture pixels
  // Programs by shader mode: blendSetup::shaderMode, then opaque quads (blending off).
  static constexpr int kShaderModes = 4, kOpaqueShaderMode = 3;
  unsigned programs_[kShaderModes] = {};
  bool linkFailed_[kShaderModes] = {};
  // Makes the program of a shader mode current, linking it on first use; false when it
  // does not link.
  bool UseProgramFor(int shaderMode);
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
  unsigned nearestSampler_ = 0;
  bool batchNearest_ = false;  // the queued run samples nearest
  std::vector<vertex> vertices_;
  std::uint32_t batchTexture_ = 0;  // GL texture of the queued run
  int batchMode_ = 0;
  int clipX1_ = 0, clipY1_ = 0, clipX2_ = 0, clipY2_ = 0;
  std::uint64_t drawCalls_ = 0;
  bool behindDepth_ = false;  // the flush in progress draws at the far plane
  bool within_ = false;       // the scissor is cut to withinX0_.. (FlushBehindDepthWithin)
  int withinX0_ = 0, withinY0_ = 0, withinX1_ = 0, withinY1_ = 0;
  bool stateValid_ = false;     // GL state is as the last flush left it
  int stateMode_ = -1;          // batch mode the GL state is set up for (-1 unknown)
  std::size_t ringOffset_ = 0;  // bytes of the vertex ring written since it was orphaned
  std::vector<int> warnedModes_;
  int warmUpSlice_ = kWarmUpSlices;  // the next warm-up slice; Init leaves them all to do
};

}  // namespace vq::platform
