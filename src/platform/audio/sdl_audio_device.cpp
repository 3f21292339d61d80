#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/audio/mixer.h"
#include "platform/log.h"

namespace vq::audio {
namespace {

SDL_AudioDeviceID device = 0;
bool subsystemStarted = false;

void Callback(void*, Uint8* stream, int length) { Mixer().MixS16(reinterpret_cast<std::int16_t*>(stream), length / 4); }

#if !defined(__EMSCRIPTEN__)
// ALSA prints its own errors straight to the terminal ("ALSA lib pcm.c: ... Unknown PCM"),
// several lines on a machine without a sound card before the game says one line about it.
// Its messages go to the log's debug level instead (shown with --verbose). SDL loads the
// library at run time; it is loaded here first, and kept, so the handler is set on the one
// copy SDL then uses. Without the library there is nothing to quiet.
void AlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // error is a negative errno value, or 0.
  LogDebug("audio: ALSA %s:%d (%s): %s%s%s", file ? file : "?", line, function ? function : "?", text,
           error ? ": " : "", error ? std::strerror(error < 0 ? -error : error) : "");
}

void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using setHandler = int (*)(handler);
  if (auto set = reinterpret_cast<setHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaMessage);
}
#else
// The browser build plays through Web Audio: no ALSA to quiet (and no dlopen).
void QuietAlsa() {}
#endif

}  // namespace

bool OpenAudioDevice() {
  if (device != 0) return true;
  QuietAlsa();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      LogWarning("audio: SDL audio cannot start (%s); sound plays silently", SDL_GetError());
      return false;
    }
    subsystemStarted = true;
  }
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    LogWarning("audio: no audio device (%s); sound plays silently", SDL_GetError());
    if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    return false;
  }
  Mixer().SetOutputRate(have.freq);
  LogInfo("audio: %s device at %d Hz, %d frames per callback", SDL_GetCurrentAudioDriver(), have.freq, have.samples);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseAudioDevice() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  if (subsystemStarted && SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemStarted = false;
}

bool AudioDeviceOpen() { return device != 0; }

}  // namespace vq::audio
