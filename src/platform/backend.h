#pragma once
// The contract every backend implements (src/platform/sdl/ and src/platform/headless/).
// Only platform code includes this header; game code uses platform.h, graphics.h,
// input.h and the other public headers. Backend-free work (image decoding, the 2D
// drawing maths, key mapping, archives) is done once in src/platform/ and reaches
// a backend only as textures and quads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {
class CRenderer3D;
}  // namespace vq

namespace vq::platform {

struct WindowSettings {
  std::string title;
  bool windowed = true;
  int width = 800;  // back-buffer size of the mode (800 x 480 windowed, 800 x 600 full screen)
  int height = 480;
  int displayX1 = 0, displayY1 = 0, displayX2 = 800, displayY2 = 480;  // part of the back buffer shown
  bool vsync = true;
  // Pixels of the picture per game unit: 0 follows the window, 1..kMaxRenderScale fixed.
  // The game passes its setting (which follows the window by default).
  int renderScale = 1;
};

constexpr int kMaxRenderScale = 4;

// Which drawing operation produced a quad; the headless backend records it.
enum class DrawOp { Graph, TurnGraph, RotaGraph, ModiGraph, Box };

// One textured (or plain) quadrilateral in screen pixels. Corners run top left,
// top right, bottom right, bottom left of the source rectangle.
struct Quad2D {
  DrawOp op = DrawOp::Graph;
  int image = -1;             // image handle (for recording); -1 for boxes
  std::uint32_t texture = 0;  // backend texture; 0 = untextured
  float x[4]{}, y[4]{};
  float u[4]{}, v[4]{};  // texture coordinates 0..1 in the texture
  int blendMode = 0;
  int blendValue = 255;
  std::uint8_t r = 255, g = 255, b = 255;  // colour: bright for pictures, fill colour for boxes
  bool transparent = true;                 // false: the picture's alpha is ignored
};

class CBackend {
 public:
  virtual ~CBackend() = default;

  virtual bool Init(const WindowSettings& settings) = 0;
  virtual void Shutdown() = 0;
  // Pumps events; returns -1 once a quit was requested.
  virtual int ProcessMessage() = 0;
  virtual bool IsWindowActive() const = 0;
  virtual void ToggleFullScreen() {}

  // Input devices, raw: keyboard picture and the controller's pad bits.
  virtual void GetKeys(std::uint8_t keys[256]) = 0;
  virtual std::uint32_t GetPadBits() = 0;
  virtual int GetPadCount() = 0;

  // Monotonic milliseconds and sleeping.
  virtual std::uint32_t NowMilliseconds() = 0;
  virtual void SleepMilliseconds(int milliseconds) = 0;

  // Textures hold RGBA pixels, top row first.
  virtual std::uint32_t CreateTexture(int width, int height, const std::uint8_t* rgba) = 0;
  virtual void UpdateTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba) = 0;
  // Replaces the width x height rectangle at (x, y) of a texture (the glyph atlas sends only
  // what changed). `rgba` points to the rectangle's top-left texel in a bigger picture whose
  // rows are `rowPixels` texels apart.
  virtual void UpdateTextureRect(std::uint32_t texture, int x, int y, int width, int height, const std::uint8_t* rgba,
                                 int rowPixels) = 0;
  virtual void DeleteTexture(std::uint32_t texture) = 0;
  // Bytes the backend keeps in memory beside its textures (0 when none).
  virtual std::uint64_t TextureCopyBytes() const { return 0; }
  // Whether every texel of the texture has alpha 255 (false when the backend does not know).
  virtual bool TextureOpaque(std::uint32_t) const { return false; }

  // Drawing. Quads are drawn in submission order; a backend may batch them.
  virtual void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) = 0;
  virtual void DrawQuad(const Quad2D& quad) = 0;
  // A quad behind the 3D drawing that follows (see DrawGraphBehind3D): a backend may
  // hold it back and fill only the pixels that opaque 3D surfaces leave uncovered, as
  // long as the picture ends up as if the quad had been drawn now.
  virtual void DrawBackdrop(const Quad2D& quad) { DrawQuad(quad); }
  virtual void SetClipRect(int x1, int y1, int x2, int y2) = 0;
  virtual void Flip() = 0;
  // Reads back the current picture at its size in pixels (see RenderScale).
  virtual bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;
  // Pixels of the picture per game unit (quads stay in 800 x 480 game units); 1 when the
  // picture is 800 x 480.
  virtual float RenderScale() const { return 1.0f; }
  // Asks for the picture of the frame being drawn to stay readable by Capture after its
  // Flip (until the next Clear). A backend that keeps every picture ignores it.
  virtual void KeepFrameForCapture() {}

  virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
  // The window's icon from RGBA pixels, top row first (a backend without a window ignores it).
  virtual void SetWindowIcon(int width, int height, const std::uint8_t* rgba) = 0;

  // 3D drawing, when the backend offers it. Sound is not part of this contract: the audio
  // device is opened by platform/audio/ itself, beside the SDL backend only.
  virtual CRenderer3D* Renderer3D() { return nullptr; }
};

// The backend chosen at start-up (a headless one until PlatformInit picks).
CBackend& Backend();
std::unique_ptr<CBackend> CreateSdlBackend();
std::unique_ptr<CBackend> CreateHeadlessBackend();

// Counts PlatformInit calls: resources made for an earlier backend (textures, caches)
// are stale once it changes. Every image is released by PlatformEnd.
int BackendGeneration();

// Called by backends when the window's active state changes (runs the game's callback).
void NotifyActiveStateChanged(bool active);

}  // namespace vq::platform
