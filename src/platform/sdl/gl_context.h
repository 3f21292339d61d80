#pragma once
// What the SDL backend's OpenGL side shares with the 3D renderer that draws into the
// same picture. Only code in src/platform/sdl/ includes this header.
//
// The picture: every frame is drawn in kPictureWidth x kPictureHeight game units into a
// picture of that size times the render scale in pixels (RGBA8 colour, 24-bit depth +
// 8-bit stencil): an offscreen framebuffer that ScreenFlip scales into the window, or the
// window's own back buffer when it has the picture's size. Between Clear and Flip the
// picture is bound to GL_FRAMEBUFFER and the viewport covers it; code that draws into
// other targets returns with ApplyPictureTarget. Its alpha channel is kept at 1 by the 2D
// drawing; the capture forces it to 255 anyway.
//
// Textures: the ids that CBackend::CreateTexture returns are GL texture names
// (GL_TEXTURE_2D, GL_RGBA8, top row of the picture at v = 0, GL_LINEAR filtering,
// GL_CLAMP_TO_EDGE wrapping). The 2D drawing relies on those texture parameters
// (edge pixels of sprites must not wrap around); a 3D renderer that needs other
// wrapping or filtering binds a sampler object, which the 2D flush unbinds.
//
// 2D batching: quads are queued and drawn in one call per run of quads that share
// texture and blend mode. Call FlushQuadBatch() before any GL drawing of your own so
// that earlier 2D quads land first; that call also makes the next 2D flush set every
// state it needs again, so other code may leave any state behind. (Between their own
// flushes the 2D runs only change blend, program and texture.) A flush leaves this state:
//   - program: the 2D program of the last batch's mode; VAO: the 2D VAO; GL_ARRAY_BUFFER:
//     the 2D vertex buffer
//   - active texture unit 0, with the last batch's texture bound to GL_TEXTURE_2D and
//     no sampler object bound to unit 0 (a run sampled nearest binds one for its draw)
//   - GL_BLEND on, with the batch's glBlendEquationSeparate / glBlendFuncSeparate
//     (the alpha channel uses GL_FUNC_ADD with GL_ZERO, GL_ONE)
//   - GL_DEPTH_TEST, GL_CULL_FACE and GL_STENCIL_TEST off; colour mask all on
//   - GL_SCISSOR_TEST on, scissor = the current draw area (SetDrawArea)
//   - framebuffer: the picture; viewport: the whole picture
#include <cstdint>
#include <memory>

namespace vq {
class CRenderer3D;
struct BillboardDraw;
}  // namespace vq

namespace vq::platform {

struct texelBox;

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 480;

// Draws the queued 2D quads now. Does nothing when no SDL backend is running.
void FlushQuadBatch();

// Draws the backdrop held back by DrawBackdrop, if any, behind what 3D drawing has
// covered since. The 3D renderer calls it before every draw that is not opaque with
// depth writes (such draws may show what lies behind them).
void LandBackdrop();
// For a draw that shows what lies behind it only inside a rectangle of normalised device
// coordinates (-1..1, y up): draws the held-back backdrop inside that rectangle only and
// holds the rest back; the rest lands around it later, as LandBackdrop draws it. A
// second rectangle that is not inside the first lands the whole backdrop.
void LandBackdropWithin(float ndcX0, float ndcY0, float ndcX1, float ndcY1);

// Binds the picture framebuffer, sets the viewport to it and the scissor to the
// current draw area (GL_SCISSOR_TEST on). For code that drew into another target.
void ApplyPictureTarget();

// Pixels of the picture per game unit (1 when no SDL backend runs).
float SdlPictureScale();

// Mipmaps of textures made by CBackend::CreateTexture: whether the texture has them, and
// noting that it has (the backend forgets it when the texture's texels change or it goes).
bool SdlTextureHasMipmaps(std::uint32_t texture);
void SdlNoteMipmaps(std::uint32_t texture);

// Whether every texel of a texture made by CBackend::CreateTexture has alpha 255.
// False for unknown textures and for textures updated since (their pixels change).
bool SdlTextureOpaque(std::uint32_t texture);

// For a billboard whose texture has transparent texels: the part of its picture that
// can show (see VisibleTexelBox) and the texture's size. False for opaque, unknown
// or updated textures (those are drawn whole).
bool SdlVisibleTexelBox(const BillboardDraw& draw, texelBox& visible, int& width, int& height);

// Owner of the 3D renderer. The renderer's own file defines the deleter, where
// CRenderer3D is a complete type.
struct Renderer3DDeleter {
  void operator()(CRenderer3D* renderer) const;
};
using Renderer3DPtr = std::unique_ptr<CRenderer3D, Renderer3DDeleter>;

// Creates the OpenGL 3D renderer; called once the GL context is current, destroyed
// before the context goes. May return nullptr (no 3D drawing).
Renderer3DPtr CreateGlRenderer3D();

}  // namespace vq::platform
