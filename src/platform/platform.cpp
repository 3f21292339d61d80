/*
 * Holds one process-wide PlatformState behind the game-facing platform API. Setters record window
 * settings, clear colour and screenshot size, and PlatformInit later builds the chosen backend and
 * initialises it with those settings. Nearly every other call forwards to Backend(), which falls
 * back to a headless backend whenever none exists. ScreenFlip also paces background work: 3D
 * warm-up and, once PrepareMoviePlayback has asked for it, loading of the movie libraries.
 * SaveScreenPng chains capture, optional resampling to the screenshot size, PNG encoding, and a
 * checked write to disk.
 */
#include "platform/platform.h"

#include <stb/stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/backend.h"
#include "platform/covered_draws.h"
#include "platform/file.h"
#include "platform/image_table.h"
#include "platform/movie.h"
#include "platform/movie/ffmpeg_library.h"
#include "platform/picture_resample.h"
#include "platform/render3d_state.h"
#include "platform/sound.h"
#include "platform/log.h"

namespace vq {
namespace {

// Reached only through State(), so it is constructed on first use and shared by every function
// here.
struct PlatformState {
  BackendKind kind = BackendKind::Sdl;
  platform::WindowSettings window;
  std::unique_ptr<platform::CBackend> backend;
  bool initialised = false;
  ActiveStateCallback activeCallback = nullptr;
  void* activeUserData = nullptr;
  bool quitRequested = false;
  // Bumped on each successful PlatformInit, so code holding backend-specific resources can tell
  // that the backend has been replaced.
  int generation = 0;
  std::uint8_t clearR = 0, clearG = 0, clearB = 0;
  int screenshotWidth = 0, screenshotHeight = 0;  // 0: the picture's size
  bool flipped = false;                           // the backend has shown its first picture
  bool moviesWanted = false;                      // PrepareMoviePlayback waits for a flip
};

// Written only by the signal handler and polled by ProcessMessage; volatile sig_atomic_t is the
// type a handler may safely store to.
volatile std::sig_atomic_t terminationSignal = 0;

extern "C" void OnTerminationSignal(int signal) { terminationSignal = signal; }

PlatformState& State() {
  static PlatformState state;
  return state;
}

}  // namespace

namespace platform {

CBackend& Backend() {
  PlatformState& state = State();
  // Before initialisation (and in tools and tests that never open a window) the
  // headless backend answers, so every operation is safe to call at any time.
  if (!state.backend) state.backend = CreateHeadlessBackend();
  return *state.backend;
}

// Starts at 0 and never decreases; PlatformEnd leaves it unchanged.
int BackendGeneration() { return State().generation; }

void NotifyActiveStateChanged(bool active) {
  PlatformState& state = State();
  if (state.activeCallback) state.activeCallback(active ? 1 : 0, state.activeUserData);
}

}  // namespace platform

void SetBackendKind(BackendKind kind) { State().kind = kind; }
BackendKind GetBackendKind() { return State().kind; }
void SetMainWindowText(const std::string& title) { State().window.title = title; }
void ChangeWindowMode(bool windowed) { State().window.windowed = windowed; }

// Only the size is kept; the remaining two arguments are ignored.
void SetGraphMode(int width, int height, int, int) {
  State().window.width = width;
  State().window.height = height;
}

void SetGraphDisplayArea(int x1, int y1, int x2, int y2) {
  platform::WindowSettings& window = State().window;
  window.displayX1 = x1;
  window.displayY1 = y1;
  window.displayX2 = x2;
  window.displayY2 = y2;
}

void SetWaitVSyncFlag(bool wait) { State().window.vsync = wait; }

void SetRenderScale(int scale) {
  // Values outside 0..kMaxRenderScale are stored as 0. The setting takes effect through the window
  // settings passed to Init.
  State().window.renderScale = scale >= 0 && scale <= platform::kMaxRenderScale ? scale : 0;
}

// This asks the live backend rather than the stored setting, so before PlatformInit the headless
// fallback answers.
float GetRenderScale() { return platform::Backend().RenderScale(); }
// The game always keeps running while its window is inactive (input then reads as idle).
void SetAlwaysRunFlag(bool) {}

int PlatformInit() {
  PlatformState& state = State();
  // A second call while initialised is a successful no-op, so settings changed after the first
  // PlatformInit are not applied.
  if (state.initialised) return 0;
  // The headless backend records every draw as it comes; the real one skips what an
  // opaque full-screen quad covers later in the frame.
  state.backend = state.kind == BackendKind::Sdl ? platform::HideCoveredDraws(platform::CreateSdlBackend())
                                                 : platform::CreateHeadlessBackend();
  if (!state.backend || !state.backend->Init(state.window)) {
    LogError("the platform could not be initialised");
    // Dropping the failed backend lets Backend() fall back to a fresh headless one later;
    // initialised stays false.
    state.backend.reset();
    return -1;
  }
  state.initialised = true;
  state.quitRequested = false;
  state.flipped = false;
  platform::SetScreenModeHeight3D(state.window.height);
  ++state.generation;
  return 0;
}

void PlatformEnd() {
  PlatformState& state = State();
  // Because Backend() may have created a headless backend lazily, this also shuts down that
  // fallback even when PlatformInit never ran.
  if (!state.backend) return;
  // Sound and images are released while the backend still exists; only then is the backend shut
  // down and destroyed.
  ShutdownSound();
  platform::ReleaseAllImages();
  state.backend->Shutdown();
  state.backend.reset();
  state.initialised = false;
}

bool PlatformIsInitialised() { return State().initialised; }

int SetWindowIcon(const std::string& path) {
  // A missing file is routine and logged at debug level, while a file that exists but does not
  // decode logs a warning; both return -1.
  if (FileRead_size(path.c_str()) < 0) {
    LogDebug("no window icon \"%s\"; the window keeps the system's icon", path.c_str());
    return -1;
  }
  std::vector<std::uint8_t> bytes, rgba;
  int width = 0, height = 0;
  if (!ReadContentFile(path, bytes) || !platform::DecodePicture(bytes, rgba, width, height)) {
    LogWarning("window icon \"%s\" could not be read as a picture", path.c_str());
    return -1;
  }
  platform::Backend().SetWindowIcon(width, height, rgba.data());
  LogDebug("window icon \"%s\", %d x %d", path.c_str(), width, height);
  return 0;
}

int ClearDrawScreen() {
  const PlatformState& state = State();
  platform::Backend().Clear(state.clearR, state.clearG, state.clearB);
  return 0;
}

int ScreenFlip() {
  platform::Backend().Flip();
  // The flip has handed the frame over: the time until the next one may warm up the 3D
  // renderer, once the first picture is out.
  // The movie decoder's libraries, when wanted, load in the background from then on too.
  PlatformState& state = State();
  // The first flip only sets flipped. From the second flip on, warm-up continues after every flip,
  // so a PrepareMoviePlayback made before the first picture starts loading at the second flip.
  if (state.flipped) {
    if (CRenderer3D* renderer = platform::Backend().Renderer3D()) renderer->ContinueWarmUp();
    if (state.moviesWanted) {
      // Cleared first, so each PrepareMoviePlayback triggers at most one StartLoadingFfmpeg.
      state.moviesWanted = false;
      movie::StartLoadingFfmpeg();
    }
  }
  state.flipped = true;
  return 0;
}

void PrepareMoviePlayback() { State().moviesWanted = true; }

int ProcessMessage() {
  // The quit request is sticky, so every later call returns -1 until a new PlatformInit clears it.
  if (platform::Backend().ProcessMessage() == -1 || terminationSignal != 0) State().quitRequested = true;
  return State().quitRequested ? -1 : 0;
}

void RequestQuit() { State().quitRequested = true; }

void CatchTerminationSignals() {
  // The handler only records the signal number, so SIGINT and SIGTERM end the game at its next
  // ProcessMessage rather than inside the handler.
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void SetBackgroundColor(int r, int g, int b) {
  PlatformState& state = State();
  // Only the low 8 bits are kept, so 256 becomes 0 and -1 becomes 255.
  state.clearR = static_cast<std::uint8_t>(r);
  state.clearG = static_cast<std::uint8_t>(g);
  state.clearB = static_cast<std::uint8_t>(b);
}

int SetDrawArea(int x1, int y1, int x2, int y2) {
  platform::Backend().SetClipRect(x1, y1, x2, y2);
  return 0;
}

void ToggleFullScreen() { platform::Backend().ToggleFullScreen(); }

int GetWindowActiveFlag() { return platform::Backend().IsWindowActive() ? 1 : 0; }

void SetActiveStateChangeCallBackFunction(ActiveStateCallback callback, void* userData) {
  State().activeCallback = callback;
  State().activeUserData = userData;
}

int GetNowCount() { return static_cast<int>(platform::Backend().NowMilliseconds() & 0x7fffffffu); }

void SleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) platform::Backend().SleepMilliseconds(milliseconds);
}

void AdvanceVirtualClock(int milliseconds) {
  // This tests the chosen kind, not the live backend, so with kind Sdl it does nothing even while
  // the headless fallback is answering.
  if (GetBackendKind() == BackendKind::Headless && milliseconds > 0)
    platform::Backend().SleepMilliseconds(milliseconds);
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
  LogError("%s: %s", caption.c_str(), text.c_str());
  platform::Backend().ShowMessage(caption, text);
}

bool CaptureScreen(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  return platform::Backend().Capture(rgba, width, height);
}

void KeepFrameForCapture() { platform::Backend().KeepFrameForCapture(); }

void SetScreenshotSize(int width, int height) {
  // If either dimension is not positive, both are reset to 0, which means screenshots keep the
  // captured size.
  const bool valid = width > 0 && height > 0;
  State().screenshotWidth = valid ? width : 0;
  State().screenshotHeight = valid ? height : 0;
}

int SaveScreenPng(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  if (!CaptureScreen(rgba, width, height)) {
    LogError("could not write the screenshot \"%s\": the picture could not be read back", path.c_str());
    return -1;
  }
  const PlatformState& state = State();
  // Example: with a 1280 x 720 capture and a 640 x 360 screenshot size, each saved pixel is the
  // average of a 2 x 2 block.
  if (state.screenshotWidth > 0 && (state.screenshotWidth != width || state.screenshotHeight != height)) {
    rgba = platform::ResamplePicture(rgba, width, height, state.screenshotWidth, state.screenshotHeight);
    width = state.screenshotWidth;
    height = state.screenshotHeight;
  }
  std::vector<std::uint8_t> png;
  // stb calls this repeatedly with chunks of encoded PNG, and each chunk is appended to png.
  const auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
    LogError("could not write the screenshot \"%s\": the picture could not be encoded", path.c_str());
    return -1;
  }
  // Every byte is checked, the close too: a full disk (or /dev/full) is a failed screenshot.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    LogError("could not write the screenshot \"%s\": %s", path.c_str(), std::strerror(errno));
    return -1;
  }
  std::size_t done = 0;
  int error = 0;
  // Short writes resume where they stopped and EINTR retries. A write returning 0 is reported as
  // ENOSPC so that the loop cannot spin.
  while (done < png.size()) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A close error is recorded only when no write failed, so the first failure is the one logged.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    LogError("could not write the screenshot \"%s\" completely (%zu of %zu bytes): %s", path.c_str(), done, png.size(),
             std::strerror(error));
    return -1;
  }
  LogInfo("screenshot written to \"%s\"", path.c_str());
  return 0;
}

}  // namespace vq
