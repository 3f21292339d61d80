/*
 * Implements a backend with no window or GPU. Input comes from the HeadlessDeviceState that tests
 * and replays set, and time is a counter advanced only by SleepMilliseconds. 2D quads and
 * texture-rectangle updates go into one function-local static Recording, which the free accessor
 * functions expose. Init resets that recording; Clear starts a new draw list and a new 3D renderer
 * frame; Flip copies the draw list to lastFrame and counts the flip.
 */
#include "platform/headless/headless_backend.h"

#include <cstring>

#include "platform/headless/headless_renderer3d.h"
#include "platform/log.h"

namespace vq::platform {
namespace {

// Shared by every backend instance. current is emptied by Clear, lastFrame is replaced on each
// Flip, and uploads only grows until it is trimmed.
struct Recording {
  std::vector<Quad2D> current;
  std::vector<Quad2D> lastFrame;
  std::uint64_t flips = 0;
  std::vector<textureUpload> uploads;
};

// Long headless runs keep the recent uploads only.
constexpr std::size_t kMaxRecordedUploads = 4096;

// A function-local static, so it exists before any backend is created and the accessors can be
// called at any time.
Recording& Record() {
  static Recording recording;
  return recording;
}

class CHeadlessBackend final : public CBackend {
 public:
  bool Init(const WindowSettings&) override {
    // Replacing the whole recording drops an earlier backend's quads, flips and uploads, so each
    // Init starts counting from zero.
    Record() = Recording{};
    return true;
  }
  void Shutdown() override {}

  // Compares with the last value seen, so NotifyActiveStateChanged fires once per change rather
  // than every call. Returns -1 once a quit has been requested and 0 otherwise.
  int ProcessMessage() override {
    HeadlessDeviceState& devices = HeadlessDevices();
    if (devices.windowActive != lastActive_) {
      lastActive_ = devices.windowActive;
      NotifyActiveStateChanged(lastActive_);
    }
    return devices.quitRequested ? -1 : 0;
  }
  bool IsWindowActive() const override { return HeadlessDevices().windowActive; }

  // Copies kKeyCount (256) bytes, so the caller's array must hold that many.
  void GetKeys(std::uint8_t keys[256]) override { std::memcpy(keys, HeadlessDevices().keys, kKeyCount); }
  std::uint32_t GetPadBits() override { return HeadlessDevices().padBits; }
  int GetPadCount() override { return HeadlessDevices().padCount; }

  // The clock starts at 1000 and moves only in SleepMilliseconds, so timing depends on the sleeps
  // requested and not on real time.
  std::uint32_t NowMilliseconds() override { return clock_; }
  void SleepMilliseconds(int milliseconds) override {
    // Zero or negative sleeps leave the clock unchanged.
    if (milliseconds > 0) clock_ += static_cast<std::uint32_t>(milliseconds);
  }

  // Hands out increasing ids starting at 1 and keeps no pixels; id 0 is never returned.
  std::uint32_t CreateTexture(int, int, const std::uint8_t*) override { return nextTexture_++; }
  void UpdateTexture(std::uint32_t, int, int, const std::uint8_t*) override {}
  void UpdateTextureRect(std::uint32_t texture, int x, int y, int width, int height, const std::uint8_t*,
                         int) override {
    std::vector<textureUpload>& uploads = Record().uploads;
    // At 4096 entries the oldest 2048 are dropped in one erase, leaving 2049 after the push, so
    // the erase cost is paid once per 2048 uploads.
    if (uploads.size() >= kMaxRecordedUploads)
      uploads.erase(uploads.begin(), uploads.begin() + kMaxRecordedUploads / 2);
    uploads.push_back({texture, x, y, width, height});
  }
  void DeleteTexture(std::uint32_t) override {}

  // Also starts a new 3D frame, so the 2D draw list and the headless 3D recordings are reset
  // together.
  void Clear(std::uint8_t, std::uint8_t, std::uint8_t) override {
    Record().current.clear();
    renderer3d_->BeginFrame();
  }
  void DrawQuad(const Quad2D& quad) override { Record().current.push_back(quad); }
  void SetClipRect(int, int, int, int) override {}
  void Flip() override {
    Recording& recording = Record();
    // A copy, so current still holds the flipped frame's quads until the next Clear.
    recording.lastFrame = recording.current;
    ++recording.flips;
  }

  // Warns once per backend instance. Fills 800 x 480 x 4 = 1,536,000 bytes with zeros, then sets
  // every fourth byte from index 3 to 255, giving opaque black.
  bool Capture(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
    if (!warnedCapture_) {
      LogWarning("the headless backend renders no pixels; screenshots are black");
      warnedCapture_ = true;
    }
    width = 800;
    height = 480;
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
  }

  void ShowMessage(const std::string&, const std::string&) override {}
  void SetWindowIcon(int, int, const std::uint8_t*) override {}
  CRenderer3D* Renderer3D() override { return renderer3d_.get(); }

 private:
  // Starts at 1 s so that no frame ever ends at time 0, which the frame pacing
  // reads as "no frame yet".
  std::uint32_t clock_ = 1000;
  std::uint32_t nextTexture_ = 1;
  // Starts true to match HeadlessDeviceState's default windowActive, so the first ProcessMessage
  // reports no change unless a test cleared it.
  bool lastActive_ = true;
  bool warnedCapture_ = false;
  // Each backend owns its own headless 3D renderer, and constructing that renderer resets the
  // shared 3D recording.
  std::unique_ptr<CRenderer3D> renderer3d_ = CreateHeadlessRenderer3D();
};

}  // namespace

// A function-local static shared by all backends; tests write it directly and the backend reads it
// on every input query.
HeadlessDeviceState& HeadlessDevices() {
  static HeadlessDeviceState state;
  return state;
}

const std::vector<Quad2D>& HeadlessDrawList() { return Record().current; }
const std::vector<Quad2D>& HeadlessLastFrame() { return Record().lastFrame; }
std::uint64_t HeadlessFlipCount() { return Record().flips; }
const std::vector<textureUpload>& HeadlessTextureUploads() { return Record().uploads; }

std::unique_ptr<CBackend> CreateHeadlessBackend() { return std::make_unique<CHeadlessBackend>(); }

}  // namespace vq::platform
