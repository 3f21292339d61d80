// Audio costs: the mixer with 32 voices at 48 kHz and Ogg Vorbis stream decoding. Prints
// figures. (Movie playback, with its texture copy, is movie_bench's.)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/decoders.h"
#include "platform/audio/mixer.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/sound.h"

namespace {

namespace fs = std::filesystem;

using vq::bench::CpuSeconds;

// Writes a 44-byte PCM WAV header, then the samples in host byte order; the RIFF size is
// everything after its own 8 bytes. For the mono sound, 48000 samples make 96000 data bytes, a
// RIFF size of 96036, a byte rate of 96000 and a block align of 2.
void WriteWav(const fs::path& path, int channels, int rate, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  auto le32 = [&](std::uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
  auto le16 = [&](std::uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  le32(36 + bytes);
  out.write("WAVEfmt ", 8);
  le32(16);
  le16(1);
  le16(static_cast<std::uint16_t>(channels));
  le32(static_cast<std::uint32_t>(rate));
  le32(static_cast<std::uint32_t>(rate * channels * 2));
  le16(static_cast<std::uint16_t>(channels * 2));
  le16(16);
  out.write("data", 4);
  le32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// True only when the shell reports exit status 0, so a missing ffmpeg or a failed encode both
// count as failure.
bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

void BenchMixer(const fs::path& dir) {
  // 32 looping voices: 16 stereo 44.1 kHz sounds (resampled to 48 kHz) and 16 mono 48 kHz ones.
  std::vector<std::int16_t> stereo(2 * 44100), mono(48000);
  for (int i = 0; i < 44100; ++i) stereo[2 * i] = stereo[2 * i + 1] = std::int16_t(3000 * std::sin(i * 0.05));
  for (int i = 0; i < 48000; ++i) mono[i] = std::int16_t(3000 * std::sin(i * 0.03));
  WriteWav(dir / "stereo.wav", 2, 44100, stereo);
  WriteWav(dir / "mono.wav", 1, 48000, mono);
  // The output rate is set before the sounds are loaded and played.
  vq::audio::Mixer().SetOutputRate(48000);
  const int s = vq::LoadSoundMem("stereo.wav", 16);
  const int m = vq::LoadSoundMem("mono.wav", 16);
  for (int i = 0; i < 16; ++i) {
    vq::PlaySoundMem(s, vq::DX_PLAYTYPE_LOOP);
    vq::PlaySoundMem(m, vq::DX_PLAYTYPE_LOOP);
  }
  std::printf("mixer: %d voices playing\n", vq::audio::Mixer().ActiveVoiceCount());
  // Output is interleaved stereo, so each 1024-frame chunk needs 2048 samples. 60 s at 48 kHz is
  // 2,880,000 frames, which takes 2813 calls; the last one overshoots by 512 frames.
  const int seconds = 60, chunk = 1024;
  std::vector<std::int16_t> out(2 * chunk);
  const double start = CpuSeconds();
  for (int done = 0; done < seconds * 48000; done += chunk) vq::audio::Mixer().MixS16(out.data(), chunk);
  const double used = CpuSeconds() - start;
  // The share of one core is CPU seconds over sound seconds: 0.6 s of CPU for 60 s of sound prints
  // 1.00%.
  std::printf("mixer: 32 voices at 48 kHz, %d s of sound mixed in %.3f s of CPU = %.2f%% of one core (aim < 2%%)\n",
              seconds, used, 100.0 * used / seconds);
  // Called after the timed loop, so its cost is not counted.
  vq::InitSoundMem();
}

void BenchOgg(const fs::path& dir) {
  const fs::path ogg = dir / "music.ogg";
  if (!Run("ffmpeg -v error -y -f lavfi -i \"anoisesrc=duration=60:sample_rate=44100:color=pink:amplitude=0.3\" -ac 2 "
           "-c:a libvorbis -q:a 5 \"" +
           ogg.string() + "\"")) {
    std::printf("ogg: skipped (ffmpeg cannot make the test file)\n");
    return;
  }
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  vq::ReadContentFile("music.ogg", *bytes);
  std::string error;
  // The clock starts before OpenDecoder, so opening the stream counts as decoding time.
  const double start = CpuSeconds();
  auto decoder = vq::audio::OpenDecoder(vq::audio::MakeMemorySource(bytes), error);
  if (!decoder) {
    std::printf("ogg: cannot open: %s\n", error.c_str());
    return;
  }
  std::vector<std::int16_t> pcm(4096 * 2);
  std::int64_t frames = 0;
  // Each call asks for up to 4096 stereo frames, which fills the 8192 samples of pcm. The loop
  // stops at the first result of zero or less.
  for (int got; (got = decoder->Read(pcm.data(), 4096)) > 0;) frames += got;
  const double used = CpuSeconds() - start;
  // The real-time factor is sound seconds over CPU seconds: 60 s decoded in 0.5 s prints 120x and
  // 0.83%.
  const double seconds = static_cast<double>(frames) / decoder->Info().rate;
  std::printf("ogg: %.1f s of 44.1 kHz stereo Vorbis decoded in %.3f s of CPU = %.0fx real time (%.2f%% of one core)\n",
              seconds, used, seconds / used, 100.0 * used / seconds);
}

}  // namespace

int main() {
  vq::SetBackendKind(vq::BackendKind::Headless);
  vq::audio::SetClockDriven(false);
  // The process id in the folder name keeps runs that overlap from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("vq-audio-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Set before the benches, which write their files into dir and then load them by bare name.
  vq::SetDataRoot(dir.string());
  BenchMixer(dir);
  BenchOgg(dir);
  fs::remove_all(dir);
  return 0;
}
