#pragma once
// The engine's mixer: float stereo at the output rate, linear-interpolation resampling,
// sum of every playing voice and movie feed, clipped to -1..1. Both backends use it: the
// SDL device pulls it from its audio thread; without a device (headless, or no sound
// card) the sound calls advance it by the platform clock, or tests pull it directly.
//
// Locking: one mutex guards voices and feeds. The audio thread holds it while mixing;
// game-thread code takes it (CMixer::Lock) around every change. Voices never touch the
// content file layer: streamed sounds decode from bytes already in memory.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/decoders.h"

namespace vq::audio {

// Decoded or streamable sound data, shared by a sound and its duplicates. Immutable once loaded.
struct SoundData {
  std::string path;
  bool streamed = false;
  PcmInfo info;
  std::vector<std::int16_t> pcm;  // memory sounds: all frames, interleaved
  // Streamed sounds: the file's bytes while any buffer holds a decoder (game thread only).
  mutable std::weak_ptr<const std::vector<std::uint8_t>> streamBytes;
};

constexpr int kBlockFrames = 256;

// One playback buffer of a sound.
struct Voice {
  std::shared_ptr<const SoundData> data;
  std::unique_ptr<CStreamDecoder> decoder;  // streamed sounds, while playing or paused mid-way
  bool playing = false;
  bool loop = false;
  float gain = 1.0f;
  std::int64_t loopPosition = 0;  // frame to jump back to
  std::int64_t loopEnd = 0;       // frame at which a loop jumps; 0 = end of the sound
  std::uint64_t startSerial = 0;  // order of starts, for picking the buffer to restart

  // Source side: frames are produced in blocks that never span a loop jump.
  std::int64_t cursor = 0;  // next frame to produce
  bool sourceEnded = false;
  float block[kBlockFrames * 2]{};
  int blockLength = 0, blockPos = 0;
  std::int64_t blockStart = 0;

  // Resampler: output = a + (b - a) * phase, phase in 1/2^32 units.
  float a[2]{}, b[2]{};
  bool aValid = false, bValid = false;
  std::int64_t aIndex = 0, bIndex = 0;
  std::uint64_t phase = 0;
  std::uint64_t step = 0;  // source frames per output frame, 32.32 fixed point

  // Frame where a stopped voice resumes.
  std::int64_t resumeFrame = 0;
};

// Audio pushed by a movie: interleaved stereo floats at the output rate.
struct Feed {
  std::vector<float> ring;
  std::size_t capacityFrames = 0, readFrame = 0, countFrames = 0;
  float gain = 1.0f;
  bool paused = false;
  std::uint64_t consumedFrames = 0;  // frames played so far: the movie's audio clock
};

class CMixer {
 public:
  CMixer();

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  // Output rate in frames per second; voices re-derive their step when it changes.
  void SetOutputRate(int rate);
  int OutputRate() const { return outputRate_; }

  // Mixes frames of stereo output; takes the lock itself.
  void Mix(float* out, int frames);
  void MixS16(std::int16_t* out, int frames);

  // Lock held by the caller for all of these.
  // Starts voice at frame 'from' (the decoder, for streams, must already be positioned there).
  void StartVoice(Voice& voice, std::int64_t from);
  // Stops a voice, remembering where it was.
  void StopVoice(Voice& voice);
  void AddFeed(Feed* feed);
  void RemoveFeed(Feed* feed);
  // Frames written to the feed (fewer when it is full).
  static std::size_t PushFeed(Feed& feed, const float* stereo, std::size_t frames);
  // Messages from the audio thread (decode errors), for the game thread to log.
  std::vector<std::string> TakeMessages();
  int ActiveVoiceCount() const { return static_cast<int>(active_.size()); }

 private:
  void MixVoice(Voice& voice, float* out, int frames);
  bool NextFrame(Voice& voice, float frame[2], std::int64_t& index);
  bool FillBlock(Voice& voice);

  std::mutex mutex_;
  int outputRate_ = 44100;
  std::vector<Voice*> active_;
  std::vector<Feed*> feeds_;
  std::vector<std::string> messages_;
  std::vector<float> scratch_;
};

CMixer& Mixer();

}  // namespace vq::audio
