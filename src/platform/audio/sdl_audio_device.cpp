#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#include "platform/audio/mixer.h"
#include "platform/log.h"

namespace vq::audio {
namespace {

SDL_AudioDeviceID device = 0;
bool subsystemStarted = false;

void Callback(void*, Uint8* stream, int length) { Mixer().MixS16(reinterpret_cast<std::int16_t*>(stream), length / 4); }

}  // namespace

bool OpenAudioDevice() {
  if (device != 0) return true;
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
