#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include "platform/sdl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "platform/backend.h"
#include "platform/billboard_fit.h"
#include "platform/covered_draws.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/renderer3d.h"
#include "platform/sdl/gl_batch2d.h"
#include "platform/sdl/gl_context.h"
#include "platform/sdl/gl_picture.h"
#include "platform/sdl/present_rect.h"
#include "platform/sdl/sdl_pad.h"

#if defined(__EMSCRIPTEN__)
#include "platform/web/browser.h"
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace vq::platform {
namespace {

// Sanitizer builds only: SDL unloads the GL driver at shutdown, and LeakSanitizer then
// reports the driver's still-referenced allocations as leaks from an unknown module.
// Keeping every library loaded so far resident keeps those allocations reachable.
void KeepLoadedLibrariesResident() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) -> int {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

// The clock starts at 1 s so that no frame ever ends at time 0, which the frame
// pacing reads as "no frame yet".
constexpr std::uint64_t kClockStartMilliseconds = 1000;
constexpr int kMaxScreenshots = 10000;  // screenshot-0000.png .. screenshot-9999.png
// Frames the driver may still be drawing when the game starts another. Without a bound a
// software rasteriser (llvmpipe) slower than the frame rate queues dozens of frames, each
// holding its binned commands (about 20 MiB of memory in a stage) and showing the
// player's input that many frames late. A GPU driver throttles itself well before this.
constexpr int kFramesInFlight = 2;
constexpr std::uint64_t kFrameWaitNanoseconds = 1000000000;  // a driver that never finishes is not waited on longer

class CSdlBackend;
CSdlBackend* activeBackend = nullptr;

class CSdlBackend final : public CBackend {
 public:
  ~CSdlBackend() override { Shutdown(); }

  bool Init(const WindowSettings& settings) override {
    settings_ = settings;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      LogError("SDL video could not be initialised: %s", SDL_GetError());
      return false;
    }
    videoUp_ = true;
    // The game itself reads no input while the window is inactive; SDL must not drop
    // pad changes on its own when no window has keyboard focus (off-screen runs).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      LogWarning("SDL game controllers could not be initialised (keyboard only): %s", SDL_GetError());
    } else {
      controllersUp_ = true;
    }
#if defined(__EMSCRIPTEN__)
    // WebGL 2, which is OpenGL ES 3.0 (see gl_api.h).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own buffers can then take the picture's place (see UpdatePicture).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    fullScreen_ = !settings.windowed;
    int width = settings.width, height = settings.height;
    if (!fullScreen_) WindowedSize(width, height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullScreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
      LogError("the window could not be created: %s", SDL_GetError());
      Shutdown();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      LogError("no OpenGL 3.3 core context: %s", SDL_GetError());
      Shutdown();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
#if !defined(__EMSCRIPTEN__)
    if (epoxy_gl_version() < 33) {
      LogError("OpenGL 3.3 is needed, the driver offers %d.%d", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
      Shutdown();
      return false;
    }
#endif
    if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync) {
      LogInfo("vertical sync is not available: %s", SDL_GetError());
    }
    LogInfo("OpenGL %s on %s (video driver %s)", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver());
    windowHasDepth_ = WindowHasDepthAndStencil();
    GLint maxTexture = 0, maxRenderbuffer = 0, maxViewport[2] = {};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    maxPictureSide_ = std::min({maxTexture, maxRenderbuffer, maxViewport[0], maxViewport[1]});
    if (!UpdatePicture(true) || !batch_.Init(picture_.Framebuffer(), picture_.Width(), picture_.Height())) {
      Shutdown();
      return false;
    }
    picture_.Clear(0, 0, 0);
    framesShown_ = 0;
    KeepLoadedLibrariesResident();
    activeBackend = this;
    renderer3d_ = CreateGlRenderer3D();
    ApplyPictureTarget();
    if (controllersUp_) pad_.OpenFirst();
    active_ = true;
    quit_ = false;
    return true;
  }

  void Shutdown() override {
    if (context_) {
      SDL_GL_MakeCurrent(window_, context_);
      renderer3d_.reset();
      backdropPending_ = false;
      backdropLanded_ = {};
      for (GLsync& fence : frameFences_) {
        if (fence) glDeleteSync(fence);
        fence = nullptr;
      }
      if (pixelQuery_) glDeleteQueries(1, &pixelQuery_);
      pixelQuery_ = 0;
      batch_.Shutdown();
      picture_.Shutdown();
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
    }
    if (activeBackend == this) activeBackend = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    pad_.Close();
    if (controllersUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    controllersUp_ = videoUp_ = false;
  }

  int ProcessMessage() override {
    // Key and button presses of this pump count as down until the next one (see GetKeys).
    std::memset(keyPresses_, 0, sizeof keyPresses_);
    pad_.ClearPresses();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    return quit_ ? -1 : 0;
  }

  bool IsWindowActive() const override { return active_; }

  void ToggleFullScreen() override {
    if (!window_) return;
    const bool goFull = !fullScreen_;
    if (SDL_SetWindowFullscreen(window_, goFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      LogWarning("full screen could not be switched %s: %s", goFull ? "on" : "off", SDL_GetError());
      return;
    }
    fullScreen_ = goFull;
    if (!goFull) {
      int width = 0, height = 0;
      WindowedSize(width, height);
      SDL_SetWindowSize(window_, width, height);
    }
  }

  void GetKeys(std::uint8_t keys[256]) override {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    if (state) std::memcpy(keys, state, static_cast<std::size_t>(std::min(count, 256)));
    // A key pressed and released between two pumps is down for the frame that follows.
    for (int i = 0; i < 256; ++i) keys[i] |= keyPresses_[i];
  }
  std::uint32_t GetPadBits() override { return pad_.Bits(); }
  int GetPadCount() override { return controllersUp_ ? CPadDevice::Count() : 0; }

  std::uint32_t NowMilliseconds() override {
    return static_cast<std::uint32_t>(SDL_GetTicks64() + kClockStartMilliseconds);
  }
  void SleepMilliseconds(int milliseconds) override {
    if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
  }

  std::uint32_t CreateTexture(int width, int height, const std::uint8_t* rgba) override {
    if (!context_ || width <= 0 || height <= 0) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    KeepCoverage(texture, width, height, rgba);
    textures_[texture] = textureInfo{width, height, rgba != nullptr && IsPixelArt(width, height, rgba)};
    return texture;
  }

  void UpdateTexture(std::uint32_t texture, int width, int height, const std::uint8_t* rgba) override {
    UpdateTextureRect(texture, 0, 0, width, height, rgba, width);
  }

  void UpdateTextureRect(std::uint32_t texture, int x, int y, int width, int height, const std::uint8_t* rgba,
                         int rowPixels) override {
    if (!context_ || !texture || !rgba || width <= 0 || height <= 0) return;
    if (backdropPending_ && backdrop_.texture == texture) LandBackdrop();
    batch_.TouchTexture(texture);  // quads queued before the update show the old pixels
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (const auto found = textures_.find(texture); found != textures_.end()) {
      found->second.pixelArt = false;
      found->second.mipmaps = false;
    }
    // Textures that change (the glyph atlas, movie pictures) change often and are not
    // sprite sheets: they are drawn whole instead of paying a texel scan per update.
    ForgetTexels(texture);
  }

  void DeleteTexture(std::uint32_t texture) override {
    if (!context_ || !texture) return;
    if (backdropPending_ && backdrop_.texture == texture) LandBackdrop();
    batch_.TouchTexture(texture);
    ForgetTexels(texture);
    textures_.erase(texture);
    const GLuint name = texture;
    glDeleteTextures(1, &name);
  }

  std::uint64_t TextureCopyBytes() const override {
    std::uint64_t bytes = 0;
    for (const auto& [texture, coverage] : textureCoverage_) bytes += coverage.mask.Bytes();
    return bytes;
  }

  void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) override {
    if (!context_) return;
    batch_.Flush();
    // A window of another size gets a picture of its own size from this frame on.
    UpdatePicture(false);
    backdropPending_ = false;  // it would be cleared away
    backdropLanded_ = {};
    picture_.Bind();
    picture_.Clear(r, g, b);
    batch_.InvalidateState();
    drawCallsAtClear_ = renderer3d_ ? renderer3d_->DrawCallCount() : 0;
  }

  void DrawQuad(const Quad2D& quad) override {
    if (renderer3d_) renderer3d_->Flush();  // batched billboards land before later 2D quads
    LandBackdrop();
    if (context_) batch_.Add(quad, NearestFits(quad));
  }

  // Whether the quad's texels land on whole pixels or the picture is pixel art enlarged by
  // a whole number, where nearest sampling gives the same or a sharper picture for less.
  bool NearestFits(const Quad2D& quad) const {
    if (!quad.texture) return false;
    const auto found = textures_.find(quad.texture);
    return found != textures_.end() &&
           NearestSamplingFits(quad, found->second.width, found->second.height, RenderScale(), found->second.pixelArt);
  }

  // Held back only while no 3D drawing has touched the depth buffer since the clear:
  // the surfaces drawn before it would hide it, where the quad should cover them.
  void DrawBackdrop(const Quad2D& quad) override {
    if (!context_) return;
    if (renderer3d_) renderer3d_->Flush();
    LandBackdrop();
    if (!renderer3d_ || renderer3d_->DrawCallCount() != drawCallsAtClear_) {
      batch_.Add(quad, NearestFits(quad));
      return;
    }
    backdrop_ = quad;
    backdropPending_ = true;
    backdropLanded_ = {};
  }

  void LandBackdrop() {
    if (!backdropPending_) return;
    backdropPending_ = false;
    batch_.Flush();
    if (backdropLanded_.Empty()) {
      batch_.Add(backdrop_, NearestFits(backdrop_));
      // Nothing 3D drawn since the clear: the depth test would pass everywhere.
      if (renderer3d_->DrawCallCount() == drawCallsAtClear_) {
        batch_.Flush();
        return;
      }
      batch_.FlushBehindDepth();
    } else {
      // The rest around the part already drawn: below, above, left and right of it.
      const texelBox& in = backdropLanded_;
      const int width = picture_.Width(), height = picture_.Height();
      const texelBox rest[4] = {
          {0, 0, width, in.y0}, {0, in.y1, width, height}, {0, in.y0, in.x0, in.y1}, {in.x1, in.y0, width, in.y1}};
      for (const texelBox& part : rest) {
        if (part.Empty()) continue;
        batch_.Add(backdrop_, NearestFits(backdrop_));
        batch_.FlushBehindDepthWithin(part.x0, part.y0, part.x1, part.y1);
      }
      backdropLanded_ = {};
    }
    batch_.InvalidateState();
  }

  // Picture pixels from normalised device coordinates, grown to whole pixels and one
  // more on each side (rasterisation and filtering stay inside it), cut to the picture.
  void LandBackdropWithin(float ndcX0, float ndcY0, float ndcX1, float ndcY1) {
    if (!backdropPending_) return;
    const int width = picture_.Width(), height = picture_.Height();
    const auto toPixels = [](float ndc, int size, bool high) {
      const float pixel = (ndc * 0.5f + 0.5f) * static_cast<float>(size);
      return std::clamp(static_cast<int>(high ? std::ceil(pixel) + 1.0f : std::floor(pixel) - 1.0f), 0, size);
    };
    const texelBox rect{toPixels(ndcX0, width, false), toPixels(ndcY0, height, false), toPixels(ndcX1, width, true),
                        toPixels(ndcY1, height, true)};
    if (rect.Empty()) return;  // the draw covers no pixel
    if (!backdropLanded_.Empty()) {
      const texelBox& in = backdropLanded_;
      if (rect.x0 >= in.x0 && rect.y0 >= in.y0 && rect.x1 <= in.x1 && rect.y1 <= in.y1) return;
      LandBackdrop();
      return;
    }
    batch_.Flush();
    batch_.Add(backdrop_, NearestFits(backdrop_));
    batch_.FlushBehindDepthWithin(rect.x0, rect.y0, rect.x1, rect.y1);
    batch_.InvalidateState();
    backdropLanded_ = rect;
  }

  void SetClipRect(int x1, int y1, int x2, int y2) override {
    LandBackdrop();  // drawn inside the clip rectangle it was given in
    if (context_) batch_.SetClip(x1, y1, x2, y2);
  }

  void Flip() override {
    if (!context_) return;
    if (renderer3d_) renderer3d_->Flush();
    LandBackdrop();
    batch_.Flush();
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    const bool keep = keepNextFrame_;
    keepNextFrame_ = false;
    picture_.Present(drawableWidth, drawableHeight,
                     ComputePresentRect(drawableWidth, drawableHeight, settings_, fullScreen_), keep);
    SDL_GL_SwapWindow(window_);
    ThrottleFrames();
#if defined(__EMSCRIPTEN__)
    web::YieldToBrowser();  // the browser shows the canvas only between its turns
#endif
    batch_.InvalidateState();
    // The picture keeps the frame just shown until the next Clear (F12 reads it), which
    // also gives it the size of a window resized since.
    ApplyPictureTarget();
    // The 2D warm-up fills the time after the frames that follow the first picture.
    if (framesShown_++ > 0) batch_.ContinueWarmUp();
  }

  float RenderScale() const override {
    return picture_.Width() > 0 ? static_cast<float>(picture_.Width()) / kPictureWidth : 1.0f;
  }
  void KeepFrameForCapture() override { keepNextFrame_ = true; }

  bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
    if (!context_) return false;
    if (renderer3d_) renderer3d_->Flush();
    LandBackdrop();
    batch_.Flush();
    picture_.Read(rgba);
    batch_.InvalidateState();
    ApplyPictureTarget();
    width = picture_.Width();
    height = picture_.Height();
    return true;
  }

  void ShowMessage(const std::string& caption, const std::string& text) override {
    // Off-screen and dummy drivers have no display to show a box on, and SDL's
    // fallback could block on a display nobody sees; the log line is enough there.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), window_);
  }

  void SetWindowIcon(int width, int height, const std::uint8_t* rgba) override {
    if (!window_ || width <= 0 || height <= 0) return;
    // The surface borrows the pixels; SDL copies them into the window's icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
      LogWarning("the window icon could not be set: %s", SDL_GetError());
      return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    iconWidth_ = width;
    iconHeight_ = height;
    iconPixels_.assign(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
  }
  bool WindowIcon(int& width, int& height, std::vector<std::uint8_t>& rgba) const {
    if (iconPixels_.empty()) return false;
    width = iconWidth_;
    height = iconHeight_;
    rgba = iconPixels_;
    return true;
  }

  CRenderer3D* Renderer3D() override { return renderer3d_.get(); }

  void ApplyTarget() {
    picture_.Bind();
    batch_.ApplyScissor();
  }
  // For GL code outside the batcher: draws what is queued and makes the next flush
  // set its whole state again.
  void FlushBatch() {
    batch_.Flush();
    batch_.InvalidateState();
  }
  std::uint64_t DrawCalls() const { return batch_.DrawCalls(); }
  bool DrawsIntoWindow() const { return picture_.Direct(); }
  void AllowDirectDrawing(bool allowed) {
    directAllowed_ = allowed;
    FlushBatch();
    UpdatePicture(false);
    ApplyPictureTarget();
  }
  int PictureRebuilds() const { return pictureRebuilds_; }
  void SetRenderScale(int scale) {
    settings_.renderScale = std::clamp(scale, 0, kMaxRenderScale);
    FlushBatch();
    UpdatePicture(false);
    ApplyPictureTarget();
  }
  bool TextureOpaque(std::uint32_t texture) const override { return opaqueTextures_.count(texture) != 0; }
  bool TextureHasMipmaps(std::uint32_t texture) const {
    const auto found = textures_.find(texture);
    return found != textures_.end() && found->second.mipmaps;
  }
  void NoteMipmaps(std::uint32_t texture) {
    if (const auto found = textures_.find(texture); found != textures_.end()) found->second.mipmaps = true;
  }
  void BeginPixelCount() {
    FlushBatch();
    if (!pixelQuery_) glGenQueries(1, &pixelQuery_);
    glBeginQuery(GL_SAMPLES_PASSED, pixelQuery_);
  }
  std::uint64_t EndPixelCount() {
    if (!pixelQuery_) return 0;
    FlushBatch();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 pixels = 0;
    glGetQueryObjectui64v(pixelQuery_, GL_QUERY_RESULT, &pixels);
    return pixels;
  }

 private:
  // The size of the window out of full screen: the picture's at a fixed render scale (so
  // that it is drawn into the window 1:1), 800 x 480 when the scale follows the window,
  // kept within the first display's usable area at the game's aspect.
  void WindowedSize(int& width, int& height) const {
    const int scale = std::clamp(settings_.renderScale, 1, kMaxRenderScale);
    width = kPictureWidth * scale;
    height = kPictureHeight * scale;
    SDL_Rect usable{};
    if (scale > 1 && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (usable.w < width || usable.h < height)) {
      // Whole steps of 5 x 3 pixels keep the aspect exact, so the picture follows it 1:1.
      const int steps = std::min(usable.w / 5, usable.h / 3);
      width = std::max(kPictureWidth, steps * 5);
      height = std::max(kPictureHeight, steps * 3);
    }
  }

  // Sizes the picture for the window as it is now: the render scale's size, drawn straight
  // into the window's back buffer when that has the same size (and depth and stencil).
  // Does nothing when the picture has that size already, unless `first`. False when no
  // picture could be made.
  bool UpdatePicture(bool first) {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    const presentRect rect = ComputePresentRect(drawableWidth, drawableHeight, settings_, fullScreen_);
    const pictureSize size = ComputePictureSize(rect, settings_.renderScale, maxPictureSide_);
    const bool direct = directAllowed_ && windowHasDepth_ && rect.x == 0 && rect.y == 0 &&
                        size.width == drawableWidth && size.height == drawableHeight && rect.width == size.width &&
                        rect.height == size.height;
    if (!first && size.width == picture_.Width() && size.height == picture_.Height() && direct == picture_.Direct()) {
      return true;
    }
    batch_.Flush();
    if (!picture_.Init(size.width, size.height, direct)) {
      // A picture of the game's own size is the last resort (an 800 x 480 target is made at
      // any start-up that gets this far).
      if (!picture_.Init(kPictureWidth, kPictureHeight, false)) return false;
    }
    if (!first) {
      batch_.SetTarget(picture_.Framebuffer(), picture_.Width(), picture_.Height());
      ++pictureRebuilds_;
    }
    LogInfo("render scale %.2f: picture %d x %d, %s (window %d x %d, RenderScale %d)", RenderScale(), picture_.Width(),
            picture_.Height(), picture_.Direct() ? "drawn straight into the window" : "scaled into it", drawableWidth,
            drawableHeight, settings_.renderScale);
    return true;
  }

  // Whether the window's default framebuffer has a depth buffer of 24 bits and a stencil of 8.
  static bool WindowHasDepthAndStencil() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depth = 0, stencil = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    if (glGetError() != GL_NO_ERROR) return false;
    return depth >= 24 && stencil >= 8;
  }

  // Pixel art: every texel fully transparent or fully opaque, in few colours. Such pictures
  // are magnified by whole numbers with nearest sampling, so their texels stay sharp
  // blocks; anti-aliased drawings and photos (many colours, soft edges) stay linear.
  static bool IsPixelArt(int width, int height, const std::uint8_t* rgba) {
    constexpr std::size_t kMaxColours = 64;
    std::unordered_set<std::uint32_t> colours;
    std::uint32_t previous = ~0u;  // runs of one colour are looked up once
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* texel = rgba + i * 4;
      if (texel[3] == 0) continue;
      if (texel[3] != 255) return false;
      const std::uint32_t colour =
          static_cast<std::uint32_t>(texel[0]) << 16 | static_cast<std::uint32_t>(texel[1]) << 8 | texel[2];
      if (colour == previous) continue;
      previous = colour;
      colours.insert(colour);
      if (colours.size() > kMaxColours) return false;
    }
    return !colours.empty();
  }

  // A new texture with transparent texels keeps which of its texels show (one bit each),
  // from which the 3D renderer learns the visible part of a sprite cell; an opaque one
  // is noted as such (the 3D renderer draws it without blending).
  void KeepCoverage(std::uint32_t texture, int width, int height, const std::uint8_t* rgba) {
    ForgetTexels(texture);
    bool opaque = rgba != nullptr;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; opaque && i < count; ++i) opaque = rgba[i * 4 + 3] == 255;
    if (opaque) opaqueTextures_.insert(texture);
    if (opaque || rgba == nullptr) return;
    textureCoverage_[texture].mask = CCoverageMask(width, height, rgba);
  }

 public:
  bool VisibleBox(const BillboardDraw& draw, texelBox& visible, int& width, int& height) {
    const auto found = textureCoverage_.find(draw.texture);
    if (found == textureCoverage_.end()) return false;
    coverage& plane = found->second;
    width = plane.mask.Width();
    height = plane.mask.Height();
    const texelBox cell = BillboardCell(draw, width, height);
    const std::uint64_t key =
        (static_cast<std::uint64_t>(cell.x0 & 0xffff) << 48) | (static_cast<std::uint64_t>(cell.y0 & 0xffff) << 32) |
        (static_cast<std::uint64_t>(cell.x1 & 0xffff) << 16) | static_cast<std::uint64_t>(cell.y1 & 0xffff);
    const auto cached = plane.boxes.find(key);
    if (cached != plane.boxes.end()) {
      visible = cached->second;
      return true;
    }
    visible = plane.mask.VisibleBox(cell);
    plane.boxes.emplace(key, visible);
    return true;
  }

 private:
  // Drops what was learnt from a texture's texels (coverage, opacity).
  void ForgetTexels(std::uint32_t texture) {
    textureCoverage_.erase(texture);
    opaqueTextures_.erase(texture);
  }

  // Waits until the frame flipped kFramesInFlight flips ago is drawn, then marks this one.
  void ThrottleFrames() {
    GLsync& oldest = frameFences_[fenceSlot_];
    if (oldest) {
      glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNanoseconds);
      glDeleteSync(oldest);
    }
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fenceSlot_ = (fenceSlot_ + 1) % kFramesInFlight;
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetActive(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetActive(false);
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat) break;
        if (event.key.keysym.scancode < 256) keyPresses_[event.key.keysym.scancode] = 1;
        if (event.key.keysym.scancode == SDL_SCANCODE_F12) WriteScreenshot();
        if ((event.key.keysym.scancode == SDL_SCANCODE_RETURN || event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT)) {
          ToggleFullScreen();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        pad_.OnButtonDown(event.cbutton.which, event.cbutton.button);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        pad_.OnDeviceAdded(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        pad_.OnDeviceRemoved(event.cdevice.which);
        break;
      default:
        break;
    }
  }

  void SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    NotifyActiveStateChanged(active);
  }

  // Writes the picture of the frame just flipped to the first free screenshot-NNNN.png.
  void WriteScreenshot() {
    for (; nextScreenshot_ < kMaxScreenshots; ++nextScreenshot_) {
      char name[32];
      std::snprintf(name, sizeof name, "screenshot-%04d.png", nextScreenshot_);
      // Beside config.ini: the user data folder of an installed game, else the working directory.
      const std::string path = GetUserDataFolder().empty() ? std::string(name) : GetUserDataFolder() + "/" + name;
      std::error_code error;
      if (std::filesystem::exists(path, error)) continue;
      ++nextScreenshot_;
      SaveScreenPng(path);
      return;
    }
    LogWarning("no free screenshot name left in the working directory");
  }

  WindowSettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoUp_ = false, controllersUp_ = false;
  bool fullScreen_ = false;
  bool active_ = true;
  bool quit_ = false;
  int nextScreenshot_ = 0;
  int iconWidth_ = 0, iconHeight_ = 0;
  std::vector<std::uint8_t> iconPixels_;  // the icon handed to the window last
  CPictureTarget picture_;
  bool windowHasDepth_ = false;  // the window's buffers can hold the picture
#if defined(__EMSCRIPTEN__)
  // WebGL clears the canvas once it is shown and cannot read it back, so F12 needs the
  // picture kept off screen.
  bool directAllowed_ = false;
#else
  bool directAllowed_ = true;  // tests and benchmarks may switch drawing into the window off
#endif
  int maxPictureSide_ = 0;         // pixels, the GL limit
  int pictureRebuilds_ = 0;        // pictures made after the first (window size changes)
  bool keepNextFrame_ = false;     // the next flip keeps its picture for Capture
  std::uint64_t framesShown_ = 0;  // flips since Init
  struct textureInfo {
    int width = 0, height = 0;
    bool pixelArt = false;  // see IsPixelArt; false once updated
    bool mipmaps = false;   // its mipmaps are made (for the 3D renderer); false once updated
  };
  std::unordered_map<std::uint32_t, textureInfo> textures_;
  GLsync frameFences_[kFramesInFlight] = {};  // one per frame still being drawn, oldest at fenceSlot_
  int fenceSlot_ = 0;
  GLuint pixelQuery_ = 0;  // benchmarks' count of pixels written (SdlBeginPixelCount)
  struct coverage {
    CCoverageMask mask;
    std::unordered_map<std::uint64_t, texelBox> boxes;  // visible box per cell asked for
  };
  std::unordered_map<std::uint32_t, coverage> textureCoverage_;  // textures with transparent texels
  std::unordered_set<std::uint32_t> opaqueTextures_;             // textures whose texels all have alpha 255
  CQuadBatch batch_;
  Quad2D backdrop_;                     // held back by DrawBackdrop until something may show behind 3D
  bool backdropPending_ = false;        // backdrop_ is still to be drawn
  texelBox backdropLanded_;             // picture pixels of backdrop_ drawn already (rows from the bottom)
  std::uint64_t drawCallsAtClear_ = 0;  // the 3D renderer's draw calls at the last Clear
  CPadDevice pad_;
  std::uint8_t keyPresses_[256]{};  // keys pressed during the last event pump, by scancode
  // The 3D renderer (see CreateGlRenderer3D in gl_context.h); made once GL is up.
  Renderer3DPtr renderer3d_;
};

}  // namespace

void FlushQuadBatch() {
  if (activeBackend) activeBackend->FlushBatch();
}

void LandBackdropWithin(float ndcX0, float ndcY0, float ndcX1, float ndcY1) {
  if (activeBackend) activeBackend->LandBackdropWithin(ndcX0, ndcY0, ndcX1, ndcY1);
}

void LandBackdrop() {
  if (activeBackend) activeBackend->LandBackdrop();
}

void ApplyPictureTarget() {
  if (activeBackend) activeBackend->ApplyTarget();
}

bool SdlVisibleTexelBox(const BillboardDraw& draw, texelBox& visible, int& width, int& height) {
  return activeBackend && activeBackend->VisibleBox(draw, visible, width, height);
}

bool SdlTextureOpaque(std::uint32_t texture) { return activeBackend && activeBackend->TextureOpaque(texture); }

float SdlPictureScale() { return activeBackend ? activeBackend->RenderScale() : 1.0f; }

bool SdlTextureHasMipmaps(std::uint32_t texture) { return activeBackend && activeBackend->TextureHasMipmaps(texture); }

void SdlNoteMipmaps(std::uint32_t texture) {
  if (activeBackend) activeBackend->NoteMipmaps(texture);
}

std::uint64_t SdlDrawCallCount() {
  ReleaseHeldDraws();
  return activeBackend ? activeBackend->DrawCalls() : 0;
}

bool SdlWindowIcon(int& width, int& height, std::vector<std::uint8_t>& rgba) {
  return activeBackend && activeBackend->WindowIcon(width, height, rgba);
}

void SdlFinishGpuWork() {
  ReleaseHeldDraws();
  if (!activeBackend) return;
  activeBackend->FlushBatch();
  glFinish();
}

void SdlBeginPixelCount() {
  ReleaseHeldDraws();
  if (activeBackend) activeBackend->BeginPixelCount();
}

std::uint64_t SdlEndPixelCount() {
  ReleaseHeldDraws();
  return activeBackend ? activeBackend->EndPixelCount() : 0;
}

bool SdlDrawsIntoWindow() { return activeBackend && activeBackend->DrawsIntoWindow(); }

void SdlSetRenderScale(int scale) {
  ReleaseHeldDraws();
  if (activeBackend) activeBackend->SetRenderScale(scale);
}

void SdlAllowDirectDrawing(bool allowed) {
  ReleaseHeldDraws();
  if (activeBackend) activeBackend->AllowDirectDrawing(allowed);
}

int SdlPictureRebuilds() { return activeBackend ? activeBackend->PictureRebuilds() : 0; }

std::unique_ptr<CBackend> CreateSdlBackend() { return std::make_unique<CSdlBackend>(); }

}  // namespace vq::platform
