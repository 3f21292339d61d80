#pragma once
// Shared by the audio tests: WAV writing, a headless mixer the test pulls itself, and a
// log capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/mixer.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "support/test_support.h"

namespace vq::test {

// A RIFF WAVE file of 8- or 16-bit PCM; samples are interleaved, given as 16-bit values
// (8-bit files store value / 256 + 128).
inline std::string MakeWav(int channels, int rate, int bits, const std::vector<std::int16_t>& samples) {
  std::string data;
  for (std::int16_t s : samples) {
    if (bits == 8) {
      data.push_back(static_cast<char>(s / 256 + 128));
    } else {
      data.push_back(static_cast<char>(s & 0xff));
      data.push_back(static_cast<char>((s >> 8) & 0xff));
    }
  }
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  const int blockAlign = channels * bits / 8;
  std::string fmt = le16(1) + le16(static_cast<std::uint16_t>(channels)) + le32(static_cast<std::uint32_t>(rate)) +
                    le32(static_cast<std::uint32_t>(rate * blockAlign)) + le16(static_cast<std::uint16_t>(blockAlign)) +
                    le16(static_cast<std::uint16_t>(bits));
  std::string body =
      "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// Mono ramp: frame i holds the value Ramp(i), distinct for i < 3000, so a played frame
// tells which source frame it was.
inline std::int16_t Ramp(int i) { return static_cast<std::int16_t>(i * 10 - 15000); }
inline std::vector<std::int16_t> RampSamples(int frames) {
  std::vector<std::int16_t> v(frames);
  for (int i = 0; i < frames; ++i) v[i] = Ramp(i);
  return v;
}
// Source frame index of a mixed output value played at full volume.
inline int RampIndex(float out) { return static_cast<int>(std::lround((out * 32768.0f + 15000.0f) / 10.0f)); }

inline bool HaveFfmpeg() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetBackendKind(BackendKind::Headless);
    audio::SetClockDriven(false);
    audio::Mixer().SetOutputRate(44100);
    InitSoundMem();
    SetDataRoot(dir_.path().string());
    SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
    SetLogSink([this](LogLevel, const std::string& line) { log_ += line + "\n"; });
  }
  void TearDown() override {
    InitSoundMem();
    SetLogSink({});
    SetDataRoot(".");
  }

  void Write(const std::string& name, const std::string& bytes) { WriteFile(dir_.path() / name, bytes); }

  // Pulls frames of stereo output from the mixer.
  std::vector<float> Pull(int frames) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    audio::Mixer().Mix(out.data(), frames);
    return out;
  }

  TempDir dir_;
  std::string log_;
};

}  // namespace vq::test
