/*
 * Sums playing voices and stream feeds into float stereo output. A voice reads its sound through a
 * small float stereo block, filled from decoded samples in memory or from its own streaming
 * decoder, and steps through it with a 32.32 fixed-point phase, blending linearly between the
 * current frame a and the next frame b. StartVoice primes a and b and adds the voice to the active
 * list; StopVoice and the end of a sound take it out of play, and Mix drops ended voices from the
 * list. Feeds are stereo ring buffers that PushFeed fills and Mix drains.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace vq::audio {
namespace {

// One whole source frame in the 32.32 phase; the low 32 bits are the fraction between frames a and
// b.
constexpr std::uint64_t kPhaseOne = std::uint64_t{1} << 32;
constexpr float kS16ToFloat = 1.0f / 32768.0f;

// Source frames advanced per output frame in 32.32: 22050 Hz played at 44100 Hz gives 2^31, half a
// frame; a missing rate plays 1:1.
std::uint64_t StepFor(int sourceRate, int outputRate) {
  if (sourceRate <= 0 || outputRate <= 0) return kPhaseOne;
  return (static_cast<std::uint64_t>(sourceRate) << 32) / static_cast<std::uint64_t>(outputRate);
}

}  // namespace

CMixer::CMixer() { active_.reserve(64); }

CMixer& Mixer() {
  static CMixer mixer;
  return mixer;
}

void CMixer::SetOutputRate(int rate) {
  if (rate <= 0) return;
  auto lock = Lock();
  outputRate_ = rate;
  // Playing voices are retuned at once so a rate change keeps their pitch.
  for (Voice* voice : active_) voice->step = StepFor(voice->data->info.rate, rate);
}

bool CMixer::FillBlock(Voice& voice) {
  const SoundData& data = *voice.data;
  const std::int64_t total = data.info.totalFrames;
  // A second attempt lets a streamed loop whose data ended early jump back to its loop position
  // once before the voice ends.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::int64_t end = total;
    // The loop end is used only for looping voices and only when it lies inside the sound.
    if (voice.loop && voice.loopEnd > 0 && voice.loopEnd < total) end = voice.loopEnd;
    if (voice.cursor >= end) {
      if (!voice.loop) {
        voice.sourceEnded = true;
        return false;
      }
      // A loop position outside 0..end restarts from frame 0.
      const std::int64_t to = voice.loopPosition >= 0 && voice.loopPosition < end ? voice.loopPosition : 0;
      if (voice.decoder && !voice.decoder->Seek(to)) {
        messages_.push_back("sound \"" + data.path + "\": cannot seek to the loop position");
        voice.sourceEnded = true;
        return false;
      }
      voice.cursor = to;
    }
    const int want = static_cast<int>(std::min<std::int64_t>(kBlockFrames, end - voice.cursor));
    const int channels = data.info.channels;
    int got = 0;
    // In-memory sounds copy straight from the decoded samples and never fail, so only streamed
    // voices can end early.
    if (!voice.decoder) {
      const std::int16_t* src = data.pcm.data() + voice.cursor * channels;
      got = want;
      if (channels == 2) {
        for (int i = 0; i < 2 * got; ++i) voice.block[i] = src[i] * kS16ToFloat;
      } else {
        // Mono frames are copied to both channels.
        for (int i = 0; i < got; ++i) voice.block[2 * i] = voice.block[2 * i + 1] = src[i] * kS16ToFloat;
      }
    } else {
      std::int16_t pcm[kBlockFrames * 2];
      got = voice.decoder->Read(pcm, want);
      if (got > 0) {
        if (channels == 2) {
          for (int i = 0; i < 2 * got; ++i) voice.block[i] = pcm[i] * kS16ToFloat;
        } else {
          for (int i = 0; i < got; ++i) voice.block[2 * i] = voice.block[2 * i + 1] = pcm[i] * kS16ToFloat;
        }
      } else {
        // The stream ended before its announced length: damaged or cut short.
        if (!voice.decoder->Error().empty())
          messages_.push_back("sound \"" + data.path + "\": " + voice.decoder->Error());
        voice.cursor = end;
        continue;  // a loop jumps back once more; a single play ends
      }
    }
    // The source index of the first frame in the block lets NextFrame report each frame's
    // position.
    voice.blockStart = voice.cursor;
    voice.blockLength = got;
    voice.blockPos = 0;
    voice.cursor += got;
    return true;
  }
  voice.sourceEnded = true;
  return false;
}

bool CMixer::NextFrame(Voice& voice, float frame[2], std::int64_t& index) {
  if (voice.blockPos >= voice.blockLength) {
    // The block is refilled only when used up, and never after the source has ended.
    if (voice.sourceEnded || !FillBlock(voice)) return false;
  }
  frame[0] = voice.block[2 * voice.blockPos];
  frame[1] = voice.block[2 * voice.blockPos + 1];
  index = voice.blockStart + voice.blockPos;
  ++voice.blockPos;
  return true;
}

void CMixer::StartVoice(Voice& voice, std::int64_t from) {
  // The start frame is clamped into the sound; starting at its length yields no frame and the
  // voice does not play.
  voice.cursor = std::clamp<std::int64_t>(from, 0, voice.data->info.totalFrames);
  voice.sourceEnded = false;
  voice.blockLength = voice.blockPos = 0;
  voice.phase = 0;
  voice.step = StepFor(voice.data->info.rate, outputRate_);
  voice.aValid = NextFrame(voice, voice.a, voice.aIndex);
  // Frame b is read only when a exists; a sound of one frame plays a alone, fading toward silence.
  voice.bValid = voice.aValid && NextFrame(voice, voice.b, voice.bIndex);
  if (!voice.bValid) voice.b[0] = voice.b[1] = 0.0f;
  const bool wasPlaying = voice.playing;
  voice.playing = voice.aValid;
  // Active-list membership follows playing, so a restarted voice is never listed twice.
  if (voice.playing && !wasPlaying) active_.push_back(&voice);
  if (!voice.playing && wasPlaying) std::erase(active_, &voice);
}

void CMixer::StopVoice(Voice& voice) {
  if (voice.playing) {
    // A later resume starts at frame a, the frame being blended from when the voice stopped.
    voice.resumeFrame = voice.aValid ? voice.aIndex : 0;
    voice.playing = false;
    std::erase(active_, &voice);
  }
}

void CMixer::AddFeed(Feed* feed) {
  if (std::find(feeds_.begin(), feeds_.end(), feed) == feeds_.end()) feeds_.push_back(feed);
}

void CMixer::RemoveFeed(Feed* feed) { std::erase(feeds_, feed); }

std::size_t CMixer::PushFeed(Feed& feed, const float* stereo, std::size_t frames) {
  // The ring is (re)allocated zero-filled when its size does not match the capacity.
  if (feed.ring.size() != feed.capacityFrames * 2) feed.ring.assign(feed.capacityFrames * 2, 0.0f);
  const std::size_t room = feed.capacityFrames - feed.countFrames;
  const std::size_t n = std::min(room, frames);
  // Writing continues after the queued frames: capacity 8, read 6, count 3 writes from slot 1.
  std::size_t write = (feed.readFrame + feed.countFrames) % std::max<std::size_t>(feed.capacityFrames, 1);
  // Frames past the free room are dropped; the return tells how many were queued.
  for (std::size_t i = 0; i < n; ++i) {
    feed.ring[2 * write] = stereo[2 * i];
    feed.ring[2 * write + 1] = stereo[2 * i + 1];
    if (++write == feed.capacityFrames) write = 0;
  }
  feed.countFrames += n;
  return n;
}

// Messages are handed over by swapping under the lock, leaving the mixer's list empty.
std::vector<std::string> CMixer::TakeMessages() {
  auto lock = Lock();
  std::vector<std::string> out;
  out.swap(messages_);
  return out;
}

void CMixer::MixVoice(Voice& voice, float* out, int frames) {
  const float gain = voice.gain;
  const std::uint64_t step = voice.step;
  for (int i = 0; i < frames; ++i) {
    if (!voice.aValid) break;
    // The phase fraction: 2^31 gives t = 0.5, halfway from a to b.
    const float t = static_cast<float>(static_cast<std::uint32_t>(voice.phase)) * (1.0f / 4294967296.0f);
    out[2 * i] += (voice.a[0] + (voice.b[0] - voice.a[0]) * t) * gain;
    out[2 * i + 1] += (voice.a[1] + (voice.b[1] - voice.a[1]) * t) * gain;
    voice.phase += step;
    // A step above one frame passes several source frames per output frame.
    while (voice.phase >= kPhaseOne) {
      voice.phase -= kPhaseOne;
      voice.a[0] = voice.b[0];
      voice.a[1] = voice.b[1];
      voice.aValid = voice.bValid;
      voice.aIndex = voice.bIndex;
      if (!voice.aValid) break;
      voice.bValid = NextFrame(voice, voice.b, voice.bIndex);
      if (!voice.bValid) voice.b[0] = voice.b[1] = 0.0f;
    }
  }
  if (!voice.aValid) {
    // MixVoice leaves the active list to Mix, which erases every voice no longer playing after all
    // voices are mixed.
    voice.playing = false;  // ended: a resume starts from the top
    voice.resumeFrame = 0;
  }
}

void CMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  // The buffer is zeroed before voices and feeds add into it.
  std::fill(out, out + 2 * frames, 0.0f);
  auto lock = Lock();
  for (Voice* voice : active_) MixVoice(*voice, out, frames);
  std::erase_if(active_, [](const Voice* v) { return !v->playing; });
  for (Feed* feed : feeds_) {
    // Paused, empty and zero-capacity feeds are skipped and keep their queued frames.
    if (feed->paused || feed->countFrames == 0 || feed->capacityFrames == 0) continue;
    const std::size_t n = std::min<std::size_t>(feed->countFrames, static_cast<std::size_t>(frames));
    std::size_t read = feed->readFrame;
    for (std::size_t i = 0; i < n; ++i) {
      out[2 * i] += feed->ring[2 * read] * feed->gain;
      out[2 * i + 1] += feed->ring[2 * read + 1] * feed->gain;
      if (++read == feed->capacityFrames) read = 0;
    }
    feed->readFrame = read;
    feed->countFrames -= n;
    feed->consumedFrames += n;
  }
  lock.unlock();
  // Clamping to -1..1 happens after the lock is released.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void CMixer::MixS16(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  // The scratch buffer only grows, so repeated calls of the same size allocate once.
  if (scratch_.size() < static_cast<std::size_t>(2 * frames)) scratch_.resize(static_cast<std::size_t>(2 * frames));
  Mix(scratch_.data(), frames);
  // x 32768 so that a 16-bit source at full volume comes out bit for bit; +1.0 clips to 32767.
  for (int i = 0; i < 2 * frames; ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(std::lrintf(scratch_[i] * 32768.0f), -32768L, 32767L));
}

}  // namespace vq::audio
