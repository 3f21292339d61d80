#include "platform/movie/ffmpeg_library.h"

#include <atomic>
#include <list>
#include <mutex>

#include "platform/log.h"

#ifndef VQ_FFMPEG_LINKED
#include <dlfcn.h>

#include <thread>
#endif

namespace vq::movie {
namespace {

constexpr std::size_t kLibraryCount = static_cast<std::size_t>(ffmpegLibrary::Count);

#ifndef VQ_FFMPEG_LINKED
template <typename Function>
bool LookUp(void* handle, const std::string& library, const char* name, Function& out, std::string& error) {
  void* const address = dlsym(handle, name);
  if (!address) {
    error = "FFmpeg's library " + library + " has no function " + name;
    return false;
  }
  out = reinterpret_cast<Function>(address);
  return true;
}
#endif

// LoadFfmpegFunctions, giving up (false) before the next library once `stop` is set.
bool LoadLibraries(const std::vector<std::string>& names, ffmpegFunctions& table, std::string& error,
                   const std::atomic<bool>* stop) {
#ifdef VQ_FFMPEG_LINKED
  (void)names;
  (void)error;
  (void)stop;
#define VQ_FFMPEG_LINK(library, name) table.name = &::name;
  VQ_FFMPEG_FUNCTIONS(VQ_FFMPEG_LINK)
#undef VQ_FFMPEG_LINK
  return true;
#else
  if (names.size() != kLibraryCount) {
    error =
        "FFmpeg needs " + std::to_string(kLibraryCount) + " libraries, " + std::to_string(names.size()) + " were named";
    return false;
  }
  // RTLD_NOW: a library lacking a symbol it needs fails here, not in the middle of a movie.
  void* handles[kLibraryCount] = {};
  for (std::size_t i = 0; i < kLibraryCount; ++i) {
    if (stop && *stop) {
      error = "the game ended while FFmpeg was being loaded";
      return false;
    }
    dlerror();
    handles[i] = dlopen(names[i].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      error = "FFmpeg's library " + names[i] + " could not be loaded (" + (why ? why : "no reason given") + ")";
      return false;
    }
  }
  ffmpegFunctions found;
#define VQ_FFMPEG_LOOK_UP(library, name)                                                          \
  if (!LookUp(handles[static_cast<std::size_t>(ffmpegLibrary::library)],                          \
              names[static_cast<std::size_t>(ffmpegLibrary::library)], #name, found.name, error)) \
    return false;
  VQ_FFMPEG_FUNCTIONS(VQ_FFMPEG_LOOK_UP)
#undef VQ_FFMPEG_LOOK_UP
  table = found;
  return true;
#endif
}

struct loadResult {
  ffmpegFunctions table;
  bool ok = false;
  std::string error;
  bool logged = false;
};

// One load at a time; every load's table is kept, so a table handed out stays valid for the
// life of the process (the libraries are never closed, and the loader is never destroyed:
// movies still open while static objects are destroyed at exit close through it).
class CFfmpegLoader {
 public:
  // A load in progress stops after the library it is opening, and its thread is joined: at
  // exit, a game that ends before its first movie does not wait for the rest.
  void Stop() {
    stop_ = true;
    JoinLoad();
  }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) return;
    current_ = &loads_.emplace_back();
#ifdef VQ_FFMPEG_LINKED
    Load(current_, names_, nullptr);
#else
    thread_ = std::thread(Load, current_, names_, &stop_);
#endif
  }

  const ffmpegFunctions* Wait() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_) {
      current_ = &loads_.emplace_back();
      Load(current_, names_, nullptr);
    }
    JoinLoad();
    if (!current_->ok && !current_->logged) {
      current_->logged = true;
      LogError("movies cannot be played: %s", current_->error.c_str());
    }
    return current_->ok ? &current_->table : nullptr;
  }

  void SetNames(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> lock(mutex_);
    JoinLoad();
    names_ = names.empty() ? DefaultFfmpegLibraryNames() : names;
    current_ = nullptr;
  }

 private:
  static void Load(loadResult* result, std::vector<std::string> names, const std::atomic<bool>* stop) {
    result->ok = LoadLibraries(names, result->table, result->error, stop);
  }

  void JoinLoad() {
#ifndef VQ_FFMPEG_LINKED
    if (thread_.joinable()) thread_.join();
#endif
  }

  std::mutex mutex_;
  std::vector<std::string> names_ = DefaultFfmpegLibraryNames();
  std::list<loadResult> loads_;
  loadResult* current_ = nullptr;  // the load the names given last started
  std::atomic<bool> stop_{false};
#ifndef VQ_FFMPEG_LINKED
  std::thread thread_;
#endif
};

CFfmpegLoader& Loader() {
  static CFfmpegLoader* const loader = new CFfmpegLoader;
  // Destroyed at exit, this stops a load in progress; the loader itself stays.
  static const struct loaderStop {
    ~loaderStop() { loader->Stop(); }
  } stopAtExit;
  return *loader;
}

}  // namespace

std::vector<std::string> DefaultFfmpegLibraryNames() {
  std::vector<std::string> names(kLibraryCount);
  names[static_cast<std::size_t>(ffmpegLibrary::AvUtil)] = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
  names[static_cast<std::size_t>(ffmpegLibrary::SwResample)] =
      "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
  names[static_cast<std::size_t>(ffmpegLibrary::SwScale)] = "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR);
  names[static_cast<std::size_t>(ffmpegLibrary::AvCodec)] = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR);
  names[static_cast<std::size_t>(ffmpegLibrary::AvFormat)] =
      "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
  return names;
}

bool LoadFfmpegFunctions(const std::vector<std::string>& names, ffmpegFunctions& table, std::string& error) {
  return LoadLibraries(names, table, error, nullptr);
}

std::string FfmpegLoadProblem(const std::vector<std::string>& names) {
  ffmpegFunctions table;
  std::string error;
  return LoadFfmpegFunctions(names, table, error) ? std::string() : error;
}

void StartLoadingFfmpeg() { Loader().Start(); }

const ffmpegFunctions* Ffmpeg() { return Loader().Wait(); }

void SetFfmpegLibraryNames(const std::vector<std::string>& names) { Loader().SetNames(names); }

}  // namespace vq::movie
