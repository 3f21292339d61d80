/*
 * Gives integer sound handles on top of the shared mixer. Each handle indexes a SoundEntry that
 * holds the loaded SoundData and a fixed set of Voice buffers the mixer plays. Loading either
 * decodes the whole file to PCM or, for the file create type, reads only its header; each voice
 * then opens its own decoder over the file's bytes when it starts. Most calls first run
 * ServiceAudio, which tries the SDL device once and, with no device, advances the mixer by elapsed
 * clock time. Voice fields the audio thread reads are changed under the mixer lock, while decoders
 * are opened and freed outside it, with the voice stopped.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/file.h"
#include "platform/content_problem.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vq {
namespace {

using audio::Mixer;
using audio::SoundData;
using audio::Voice;

// Handles start here so that a stray small number (or an image handle) is rarely a sound.
constexpr int kSoundHandleBase = 0x10000;
// Longest stretch the clock-driven mixer catches up in one call (milliseconds).
constexpr int kMaxCatchUpMs = 1000;

// Per-handle settings are copied into a voice when it starts: loopStart becomes the voice's
// loopEnd, and lastVoice is the buffer a resume without topPositionFlag goes back to.
struct SoundEntry {
  std::shared_ptr<const SoundData> data;
  std::vector<std::unique_ptr<Voice>> voices;
  int volume = 255;
  int nextPlayVolume = -1;  // -1: none pending
  std::int64_t loopPosition = 0;
  std::int64_t loopStart = 0;
  int lastVoice = 0;
};

// clockRemainder carries fractions of a frame (scaled by 1000) from one ServiceAudio call to the
// next; serial orders starts across all voices of all sounds.
struct SoundSystem {
  int createType = DX_SOUNDDATATYPE_MEMNOPRESS;
  std::vector<std::unique_ptr<SoundEntry>> sounds;  // handle = kSoundHandleBase + index
  bool deviceTried = false;
  bool clockDriven = true;
  bool clockStarted = false;
  int lastClock = 0;
  std::int64_t clockRemainder = 0;  // frames x 1000 not yet mixed
  std::uint64_t serial = 0;
  std::vector<float> scratch;
};

SoundSystem& System() {
  static SoundSystem system;
  return system;
}

// A handle below the base, past the end, or of a deleted slot (an empty pointer) gives null.
SoundEntry* Find(int handle) {
  SoundSystem& s = System();
  const int index = handle - kSoundHandleBase;
  if (index < 0 || index >= static_cast<int>(s.sounds.size())) return nullptr;
  return s.sounds[index].get();
}

// The first slot emptied by DeleteSoundMem is reused, so a deleted handle's number can come back
// for a later sound.
int AddEntry(std::unique_ptr<SoundEntry> entry) {
  SoundSystem& s = System();
  for (std::size_t i = 0; i < s.sounds.size(); ++i) {
    if (!s.sounds[i]) {
      s.sounds[i] = std::move(entry);
      return kSoundHandleBase + static_cast<int>(i);
    }
  }
  s.sounds.push_back(std::move(entry));
  return kSoundHandleBase + static_cast<int>(s.sounds.size()) - 1;
}

std::unique_ptr<SoundEntry> MakeEntry(std::shared_ptr<const SoundData> data, int bufferCount) {
  auto entry = std::make_unique<SoundEntry>();
  entry->data = data;
  // A count of 0 or less still gives one voice; every voice shares the same data.
  const int count = std::clamp(bufferCount, 1, kMaxSoundBuffers);
  for (int i = 0; i < count; ++i) {
    auto voice = std::make_unique<Voice>();
    voice->data = data;
    entry->voices.push_back(std::move(voice));
  }
  return entry;
}

// Bytes of a streamed sound, shared by every buffer that decodes it.
audio::SharedBytes StreamBytes(const SoundData& data) {
  // While any decoder still holds the bytes, the same vector is handed out; once all decoders are
  // gone the weak pointer has expired and the file is read again.
  if (auto bytes = data.streamBytes.lock()) return bytes;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  if (!ReadContentFile(data.path, *bytes)) return nullptr;
  audio::SharedBytes shared = std::move(bytes);
  data.streamBytes = shared;
  return shared;
}

// Voices are stopped under the lock so the audio thread has dropped them from its active list
// before they are destroyed.
void ReleaseEntry(std::unique_ptr<SoundEntry> entry) {
  if (!entry) return;
  {
    auto lock = Mixer().Lock();
    for (auto& voice : entry->voices) Mixer().StopVoice(*voice);
  }
  entry.reset();  // decoders and data are freed outside the lock
}

}  // namespace

namespace audio {

bool DevicePullsMixer() { return AudioDeviceOpen(); }

void SetClockDriven(bool on) {
  SoundSystem& s = System();
  s.clockDriven = on;
  s.clockStarted = false;
}

void ServiceAudio() {
  SoundSystem& s = System();
  // The device is tried only once; after a failure it is not tried again until ShutdownSound
  // clears deviceTried.
  if (!s.deviceTried) {
    s.deviceTried = true;
    // The device is SDL's and not part of the backend contract: headless runs stay silent.
    if (GetBackendKind() == BackendKind::Sdl) OpenAudioDevice();
  }
  for (const std::string& message : Mixer().TakeMessages()) LogWarning("%s", message.c_str());
  // With a device the audio thread pulls the mixer; with clock driving off, someone else pulls it
  // directly, so nothing is mixed here.
  if (AudioDeviceOpen() || !s.clockDriven) return;
  // No device: play the sound into nowhere at the pace of the platform clock, so that
  // sounds end and movies advance as they would with a sound card.
  const int now = GetNowCount();
  // The first call only records the clock, so time before it is never mixed.
  if (!s.clockStarted) {
    s.clockStarted = true;
    s.lastClock = now;
    return;
  }
  // The mask makes the difference non-negative (a negative one becomes large and is capped), and
  // the cap keeps a long stall from mixing a huge backlog at once.
  const int elapsed = std::min((now - s.lastClock) & 0x7fffffff, kMaxCatchUpMs);
  s.lastClock = now;
  // Example at 44100 Hz and 16 ms: the remainder gains 705600, 705 frames are mixed, and 600 (0.6
  // of a frame) is kept for the next call.
  s.clockRemainder += static_cast<std::int64_t>(elapsed) * Mixer().OutputRate();
  int frames = static_cast<int>(s.clockRemainder / 1000);
  s.clockRemainder -= static_cast<std::int64_t>(frames) * 1000;
  constexpr int kChunk = 1024;
  s.scratch.resize(2 * kChunk);
  // The mixed output is thrown away; only the positions of voices and feeds advance.
  while (frames > 0) {
    const int n = std::min(frames, kChunk);
    Mixer().Mix(s.scratch.data(), n);
    frames -= n;
  }
}

}  // namespace audio

// Square curve: volume 128 gives (128/255)^2, about 0.252.
float SoundVolumeToGain(int volume) {
  if (volume <= 0) return 0.0f;
  if (volume >= 255) return 1.0f;
  const float x = static_cast<float>(volume) / 255.0f;
  return x * x;
}

int SetCreateSoundDataType(int type) {
  System().createType = type;
  return 0;
}

int GetCreateSoundDataType() { return System().createType; }

// Returns a handle or -1. On the streamed path the decoder opened here only supplies the info and
// is dropped on return.
int LoadSoundMem(const std::string& path, int bufferCount, int) {
  audio::ServiceAudio();
  auto data = std::make_shared<SoundData>();
  data->path = path;
  std::string error, warning;
  if (System().createType == DX_SOUNDDATATYPE_FILE) {
    // Only the header (and, for Ogg, the last page for the length) is read now; the
    // bytes are read when the sound starts playing.
    auto source = audio::OpenContentSource(path);
    if (!source) {
      LogContentProblem(path, "sound \"%s\" not found", path.c_str());
      return -1;
    }
    auto decoder = audio::OpenDecoder(std::move(source), error);
    if (!decoder) {
      LogContentProblem(path, "sound \"%s\" cannot be played: %s", path.c_str(), error.c_str());
      return -1;
    }
    // The decoder opened but reported a problem; the sound is still loaded.
    if (!decoder->Error().empty()) LogContentProblem(path, "sound \"%s\": %s", path.c_str(), decoder->Error().c_str());
    data->streamed = true;
    data->info = decoder->Info();
  } else {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    std::string why;
    if (!ReadContentFile(path, *bytes, &why)) {
      LogContentProblem(path, "sound \"%s\" %s", path.c_str(), why.c_str());
      return -1;
    }
    // With a warning, the frames decoded before the problem are kept and play.
    if (!audio::DecodeAll(audio::MakeMemorySource(std::move(bytes)), data->info, data->pcm, error, warning)) {
      LogContentProblem(path, "sound \"%s\" cannot be played: %s", path.c_str(), error.c_str());
      return -1;
    }
    if (!warning.empty())
      LogContentProblem(path, "sound \"%s\": %s (the part before it plays)", path.c_str(), warning.c_str());
  }
  return AddEntry(MakeEntry(std::move(data), bufferCount));
}

int DuplicateSoundMem(int srcHandle, int bufferCount) {
  audio::ServiceAudio();
  const SoundEntry* src = Find(srcHandle);
  if (!src) return -1;
  // The duplicate shares the loaded data and copies volume and loop settings, but not a pending
  // next-play volume or any voice state.
  auto entry = MakeEntry(src->data, bufferCount);
  entry->volume = src->volume;
  entry->loopPosition = src->loopPosition;
  entry->loopStart = src->loopStart;
  return AddEntry(std::move(entry));
}

int DeleteSoundMem(int handle) {
  audio::ServiceAudio();
  if (!Find(handle)) return -1;
  // Moving the entry out leaves the slot empty, so Find then gives null and AddEntry can reuse the
  // slot.
  ReleaseEntry(std::move(System().sounds[handle - kSoundHandleBase]));
  return 0;
}

int InitSoundMem() {
  for (auto& entry : System().sounds) ReleaseEntry(std::move(entry));
  System().sounds.clear();
  return 0;
}

int PlaySoundMem(int handle, int playType, bool topPositionFlag) {
  audio::ServiceAudio();
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  SoundSystem& s = System();
  const int count = static_cast<int>(entry->voices.size());
  int index = entry->lastVoice;
  std::int64_t from = 0;
  {
    auto lock = Mixer().Lock();
    // Resume: the last used buffer carries on from its resumeFrame; if it is still playing,
    // nothing changes and the call succeeds.
    if (!topPositionFlag) {
      Voice& last = *entry->voices[index];
      if (last.playing) return 0;
      from = last.resumeFrame;
    } else {
      // A free buffer after the one used last, else the one started longest ago.
      int chosen = -1;
      // Example with 3 buffers and lastVoice 1: buffers 2, 0, then 1 are checked.
      for (int k = 1; k <= count && chosen < 0; ++k) {
        const int i = (entry->lastVoice + k) % count;
        if (!entry->voices[i]->playing) chosen = i;
      }
      // Every buffer is playing: the one with the smallest startSerial is restarted.
      if (chosen < 0) {
        chosen = 0;
        for (int i = 1; i < count; ++i)
          if (entry->voices[i]->startSerial < entry->voices[chosen]->startSerial) chosen = i;
      }
      index = chosen;
      // Stopping the chosen buffer makes it idle; from stays 0, so it starts at the top.
      Mixer().StopVoice(*entry->voices[index]);
    }
  }
  // The voice is idle now: the audio thread does not touch it until StartVoice.
  Voice& voice = *entry->voices[index];
  const SoundData& data = *entry->data;
  if (data.streamed) {
    // No decoder after a StopSoundMem or on a first start: one is opened over the shared bytes.
    if (!voice.decoder) {
      audio::SharedBytes bytes = StreamBytes(data);
      std::string error;
      if (bytes) voice.decoder = audio::OpenDecoder(audio::MakeMemorySource(bytes), error);
      if (!voice.decoder) {
        LogContentProblem(data.path, "sound \"%s\" cannot be played: %s", data.path.c_str(),
                          bytes ? error.c_str() : "not found");
        return -1;
      }
    }
    // A failed seek restarts the sound from frame 0 instead of failing the call.
    if (!voice.decoder->Seek(from)) {
      from = 0;
      voice.decoder->Seek(0);
    }
  }
  // A next-play volume applies to this start only and is then cleared.
  const int volume = entry->nextPlayVolume >= 0 ? entry->nextPlayVolume : entry->volume;
  entry->nextPlayVolume = -1;
  voice.loop = playType == DX_PLAYTYPE_LOOP;
  voice.gain = SoundVolumeToGain(volume);
  voice.loopPosition = entry->loopPosition;
  voice.loopEnd = entry->loopStart;
  voice.startSerial = ++s.serial;
  entry->lastVoice = index;
  auto lock = Mixer().Lock();
  Mixer().StartVoice(voice, from);
  return 0;
}

int StopSoundMem(int handle) {
  audio::ServiceAudio();
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  {
    auto lock = Mixer().Lock();
    for (auto& voice : entry->voices) Mixer().StopVoice(*voice);
  }
  // Stopped streams let go of their decoders (and so of the file's bytes); a resume
  // reopens the file and seeks to the kept position.
  if (entry->data->streamed)
    for (auto& voice : entry->voices) voice->decoder.reset();
  return 0;
}

int CheckSoundMem(int handle) {
  audio::ServiceAudio();
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  auto lock = Mixer().Lock();
  for (auto& voice : entry->voices)
    if (voice->playing) return 1;
  return 0;
}

int ChangeVolumeSoundMem(int volume, int handle) {
  audio::ServiceAudio();
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  // Unlike ChangeNextPlayVolumeSoundMem, the new gain reaches voices already playing.
  entry->volume = std::clamp(volume, 0, 255);
  const float gain = SoundVolumeToGain(entry->volume);
  auto lock = Mixer().Lock();
  for (auto& voice : entry->voices) voice->gain = gain;
  return 0;
}

int ChangeNextPlayVolumeSoundMem(int volume, int handle) {
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  entry->nextPlayVolume = std::clamp(volume, 0, 255);
  return 0;
}

int SetLoopSamplePosSoundMem(std::int64_t loopPosition, int handle) {
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  // Negative positions become 0; voices already playing take the new loop position at once.
  entry->loopPosition = std::max<std::int64_t>(loopPosition, 0);
  auto lock = Mixer().Lock();
  for (auto& voice : entry->voices) voice->loopPosition = entry->loopPosition;
  return 0;
}

int SetLoopStartSamplePosSoundMem(std::int64_t loopStartPosition, int handle) {
  SoundEntry* entry = Find(handle);
  if (!entry) return -1;
  // A loop start of 0 makes voices loop at the end of the sound.
  entry->loopStart = std::max<std::int64_t>(loopStartPosition, 0);
  auto lock = Mixer().Lock();
  for (auto& voice : entry->voices) voice->loopEnd = entry->loopStart;
  return 0;
}

std::int64_t GetSoundTotalSample(int handle) {
  const SoundEntry* entry = Find(handle);
  return entry ? entry->data->info.totalFrames : -1;
}

int GetSoundFrequency(int handle) {
  const SoundEntry* entry = Find(handle);
  return entry ? entry->data->info.rate : -1;
}

// Clearing deviceTried and clockStarted makes the next ServiceAudio try the device again and
// restart the clock from that moment.
void ShutdownSound() {
  audio::CloseAudioDevice();
  InitSoundMem();
  SoundSystem& s = System();
  s.deviceTried = false;
  s.clockStarted = false;
}

}  // namespace vq
