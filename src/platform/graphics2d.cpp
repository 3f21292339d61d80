// The 2D drawing operations, turned into quads for the backend. All geometry is
// computed here once, so both backends draw (and record) exactly the same thing.
#include <algorithm>
#include <cmath>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/image_table.h"

namespace vq {
namespace {

// Blend mode and draw bright shared by every draw call and read when a quad is prepared. The
// defaults are opaque, full strength and white, which leaves colours unchanged.
struct DrawState {
  int blendMode = DX_BLENDMODE_NOBLEND;
  int blendValue = 255;
  std::uint8_t brightR = 255, brightG = 255, brightB = 255;
};

// A function-local static, so there is one state for the whole program, created on first use.
DrawState& State() {
  static DrawState state;
  return state;
}

// Fills texture, uv and state of a quad for image `handle`; false when there is nothing to draw.
bool PrepareQuad(platform::Quad2D& quad, platform::DrawOp op, int handle, bool transparent, bool mirror) {
  // An unknown handle or a picture with no area returns false, and the callers then return -1.
  const platform::ImageEntry* image = platform::FindImage(handle);
  if (!image || image->width <= 0 || image->height <= 0) return false;
  const DrawState& state = State();
  quad.op = op;
  quad.image = handle;
  quad.texture = image->texture;
  quad.blendMode = state.blendMode;
  quad.blendValue = state.blendValue;
  quad.r = state.brightR;
  quad.g = state.brightG;
  quad.b = state.brightB;
  quad.transparent = transparent;
  // The uv are the picture's rectangle inside its root texture. For example, x 32 and width 16 in
  // a 128-wide root give u0 0.25 and u1 0.375.
  float u0 = static_cast<float>(image->x) / image->rootWidth;
  float u1 = static_cast<float>(image->x + image->width) / image->rootWidth;
  const float v0 = static_cast<float>(image->y) / image->rootHeight;
  const float v1 = static_cast<float>(image->y + image->height) / image->rootHeight;
  // Only u is swapped, so the corners stay where they are on screen while the texture is read
  // right to left.
  if (mirror) std::swap(u0, u1);
  // Corners run top left, top right, bottom right, bottom left, the same order SetRect and
  // DrawModiGraphF use.
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    quad.u[i] = us[i];
    quad.v[i] = vs[i];
  }
  return true;
}

void SetRect(platform::Quad2D& quad, float x, float y, float width, float height) {
  const float xs[4] = {x, x + width, x + width, x};
  const float ys[4] = {y, y, y + height, y + height};
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = xs[i];
    quad.y[i] = ys[i];
  }
}

int DrawPlain(platform::DrawOp op, float x, float y, int handle, bool transparent, bool mirror) {
  platform::Quad2D quad;
  if (!PrepareQuad(quad, op, handle, transparent, mirror)) return -1;
  const platform::ImageEntry* image = platform::FindImage(handle);
  // The picture is drawn at its own size, with no scaling.
  SetRect(quad, x, y, static_cast<float>(image->width), static_cast<float>(image->height));
  platform::Backend().DrawQuad(quad);
  return 0;
}

}  // namespace

int SetDrawBlendMode(int mode, int value) {
  State().blendMode = mode;
  // Only the value is clamped; the mode is stored as given.
  State().blendValue = std::clamp(value, 0, 255);
  return 0;
}

int GetDrawBlendMode(int* mode, int* value) {
  if (mode) *mode = State().blendMode;
  if (value) *value = State().blendValue;
  return 0;
}

int SetDrawBright(int r, int g, int b) {
  // Clamping before the byte cast keeps 300 at 255 instead of wrapping it to 44.
  State().brightR = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
  State().brightG = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
  State().brightB = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
  return 0;
}

int GetDrawBright(int* r, int* g, int* b) {
  if (r) *r = State().brightR;
  if (g) *g = State().brightG;
  if (b) *b = State().brightB;
  return 0;
}

int DrawGraphF(float x, float y, int handle, bool transparent) {
  return DrawPlain(platform::DrawOp::Graph, x, y, handle, transparent, false);
}

int DrawGraphBehind3D(float x, float y, int handle) {
  platform::Quad2D quad;
  if (!PrepareQuad(quad, platform::DrawOp::Graph, handle, false, false)) return -1;
  const platform::ImageEntry* image = platform::FindImage(handle);
  SetRect(quad, x, y, static_cast<float>(image->width), static_cast<float>(image->height));
  // Builds the same quad as DrawGraphF with transparency off, but hands it to DrawBackdrop rather
  // than DrawQuad.
  platform::Backend().DrawBackdrop(quad);
  return 0;
}

int DrawTurnGraphF(float x, float y, int handle, bool transparent) {
  return DrawPlain(platform::DrawOp::TurnGraph, x, y, handle, transparent, true);
}

int DrawRectGraphF(float x, float y, int srcX, int srcY, int width, int height, int handle, bool transparent,
                   bool turn) {
  const platform::ImageEntry* image = platform::FindImage(handle);
  if (!image) return -1;
  // Only the part inside the picture is drawn.
  const int left = std::clamp(srcX, 0, image->width), top = std::clamp(srcY, 0, image->height);
  const int right = std::clamp(srcX + width, left, image->width);
  const int bottom = std::clamp(srcY + height, top, image->height);
  // A request that lies wholly outside the picture draws nothing but still returns 0.
  if (right <= left || bottom <= top) return 0;
  platform::Quad2D quad;
  // The uv filled in here are overwritten below with the clipped ones, so mirroring is not
  // requested here.
  if (!PrepareQuad(quad, platform::DrawOp::Graph, handle, transparent, false)) return -1;
  const float u0 = static_cast<float>(image->x + left) / image->rootWidth;
  const float u1 = static_cast<float>(image->x + right) / image->rootWidth;
  const float v0 = static_cast<float>(image->y + top) / image->rootHeight;
  const float v1 = static_cast<float>(image->y + bottom) / image->rootHeight;
  // Turning swaps the u of the left and right corners within the clipped part.
  const float us[4] = {turn ? u1 : u0, turn ? u0 : u1, turn ? u0 : u1, turn ? u1 : u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    quad.u[i] = us[i];
    quad.v[i] = vs[i];
  }
  // The screen rectangle moves by what was clipped off the left and top. In the example above, the
  // quad starts at x + 10 and is 20 wide, so the visible part stays where it would have been.
  SetRect(quad, x + (left - srcX), y + (top - srcY), static_cast<float>(right - left),
          static_cast<float>(bottom - top));
  platform::Backend().DrawQuad(quad);
  return 0;
}

int DrawRotaGraphF(float x, float y, double scale, double angle, int handle, bool transparent, bool turn) {
  const platform::ImageEntry* image = platform::FindImage(handle);
  if (!image) return -1;
  // The pivot is the picture's centre; a 64 x 32 picture pivots at (32, 16).
  return DrawRotaGraph2F(x, y, image->width * 0.5f, image->height * 0.5f, scale, angle, handle, transparent, turn);
}

int DrawRotaGraph2F(float x, float y, float cx, float cy, double scale, double angle, int handle, bool transparent,
                    bool turn) {
  platform::Quad2D quad;
  // turn is passed as mirror, so only the uv flip.
  if (!PrepareQuad(quad, platform::DrawOp::RotaGraph, handle, transparent, turn)) return -1;
  const platform::ImageEntry* image = platform::FindImage(handle);
  const float width = static_cast<float>(image->width), height = static_cast<float>(image->height);
  // The pivot is a point of the picture as drawn (after mirroring), measured from its top left.
  const float localX[4] = {-cx, width - cx, width - cx, -cx};
  const float localY[4] = {-cy, -cy, height - cy, height - cy};
  // Scale is folded into cos and sin. Because screen y grows downward, a positive angle turns
  // clockwise: at angle pi/2 and scale 1 the local point (1, 0) lands at (0, 1), below the pivot.
  const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = x + static_cast<float>(localX[i] * c - localY[i] * s);
    quad.y[i] = y + static_cast<float>(localX[i] * s + localY[i] * c);
  }
  platform::Backend().DrawQuad(quad);
  return 0;
}

int DrawModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int handle,
                   bool transparent) {
  platform::Quad2D quad;
  if (!PrepareQuad(quad, platform::DrawOp::ModiGraph, handle, transparent, false)) return -1;
  const float xs[4] = {x1, x2, x3, x4};
  const float ys[4] = {y1, y2, y3, y4};
  // The corners are used as given, so any four points are accepted, crossed shapes included.
  for (int i = 0; i < 4; ++i) {
    quad.x[i] = xs[i];
    quad.y[i] = ys[i];
  }
  platform::Backend().DrawQuad(quad);
  return 0;
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned colour, bool fill) {
  const DrawState& state = State();
  platform::Quad2D quad;
  quad.op = platform::DrawOp::Box;
  quad.blendMode = state.blendMode;
  quad.blendValue = state.blendValue;
  // The colour is read as 0xRRGGBB, the layout GetColor builds, and replaces the draw bright; the
  // blend mode still comes from the state. Bits above the low 24 are dropped by the casts.
  quad.r = static_cast<std::uint8_t>(colour >> 16);
  quad.g = static_cast<std::uint8_t>(colour >> 8);
  quad.b = static_cast<std::uint8_t>(colour);
  if (fill) {
    // x2 and y2 are exclusive, so (10, 10) to (20, 15) fills 10 x 5 pixels.
    SetRect(quad, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1),
            static_cast<float>(y2 - y1));
    platform::Backend().DrawQuad(quad);
    return 0;
  }
  // Outline: four one-pixel bars.
  const int bars[4][4] = {{x1, y1, x2, y1 + 1}, {x1, y2 - 1, x2, y2}, {x1, y1, x1 + 1, y2}, {x2 - 1, y1, x2, y2}};
  for (const auto& bar : bars) {
    SetRect(quad, static_cast<float>(bar[0]), static_cast<float>(bar[1]), static_cast<float>(bar[2] - bar[0]),
            static_cast<float>(bar[3] - bar[1]));
    platform::Backend().DrawQuad(quad);
  }
  return 0;
}

unsigned GetColor(int r, int g, int b) {
  // Masking with 255 wraps out-of-range components, so 256 becomes 0, whereas SetDrawBright
  // clamps.
  return (static_cast<unsigned>(r & 255) << 16) | (static_cast<unsigned>(g & 255) << 8) |
         static_cast<unsigned>(b & 255);
}

}  // namespace vq
