// End-to-end check of the real backend: a looping BGM written by SDL's disk audio driver
// is read back and its loop jumps located, and a WMV movie is played into an image drawn
// on the (off-screen) SDL window. Prints what it found; exit code 0 when all was right.
//   usage: audio_device_check [seconds of music, default 5]
// With VQ_KEEP_CHECK_FILES set, the written sound (out.raw is the movie's, the last one
// written) and a screenshot of the movie (movie-frame.png) stay in the temporary folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "define/sound_lists.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/movie.h"
#include "platform/movie/movie_player.h"
#include "platform/platform.h"
#include "platform/sound.h"

namespace {

namespace fs = std::filesystem;

// Frame i of the test music: left = low 15 bits of i, right = the bits above.
void WriteIndexWav(const fs::path& path, int frames) {
  std::ofstream out(path, std::ios::binary);
  auto le32 = [&](std::uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
  auto le16 = [&](std::uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 4;
  out.write("RIFF", 4);
  le32(36 + bytes);
  out.write("WAVEfmt ", 8);
  le32(16);
  le16(1);
  le16(2);
  le32(44100);
  le32(44100 * 4);
  le16(4);
  le16(16);
  out.write("data", 4);
  le32(bytes);
  for (int i = 0; i < frames; ++i) {
    le16(static_cast<std::uint16_t>(i & 0x7fff));
    le16(static_cast<std::uint16_t>(i >> 15));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const fs::path dir = fs::temp_directory_path() / ("vq-audio-check-" + std::to_string(::getpid()));
  fs::create_directories(dir / "data" / "bgm");
  fs::create_directories(dir / "data" / "define");
  const fs::path raw = dir / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

  WriteIndexWav(dir / "data" / "bgm" / "loop.wav", 3 * 44100);
  std::ofstream(dir / "data" / "define" / "bgmlist.txt") << "[bgm]\nbgm_total = 1\nbgm_0 = loop.wav, 44100, 88200\n";
  const bool haveMovie = std::system(("ffmpeg -v error -y -f lavfi -i \"testsrc=size=800x480:rate=30:duration=2\" -f "
                                      "lavfi -i \"sine=frequency=440:duration=2\" -c:v wmv2 -c:a wmav2 \"" +
                                      (dir / "data" / "op.wmv").string() + "\"")
                                         .c_str()) == 0;
  vq::SetDataRoot(dir.string());
  vq::SetLogLevel(vq::LogLevel::Info);
  vq::SetBackendKind(vq::BackendKind::Sdl);
  if (vq::PlatformInit() != 0) {
    std::printf("the SDL backend did not start\n");
    return 1;
  }
  bool ok = true;

  // Music: the BGM player with loop position 44100 and loop start 88200, at full volume so
  // that every frame comes out bit for bit.
  vq::settings.bgmVolume = 1.0;
  vq::LoadBGMList();
  vq::PlayBGM(0);
  const int start = vq::GetNowCount();
  while (((vq::GetNowCount() - start) & 0x7fffffff) < seconds * 1000) vq::SleepMilliseconds(20);
  vq::StopBGM();
  vq::ReleaseSoundLists();
  vq::ShutdownSound();  // closes the device, which flushes the file
  std::vector<std::int16_t> samples;
  {
    std::ifstream again(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  }
  const std::size_t frames = samples.size() / 2;
  std::size_t first = 0;
  while (first < frames && samples[2 * first] == 0 && samples[2 * first + 1] == 0) ++first;
  int jumps = 0, errors = 0;
  long expected = 1;  // frame 0 is silent-looking (index 0); the first non-zero frame is index 1
  std::size_t last = first;
  for (std::size_t f = first; f < frames; ++f) {
    const long index = (static_cast<long>(samples[2 * f + 1]) << 15) | (samples[2 * f] & 0x7fff);
    if (samples[2 * f] == 0 && samples[2 * f + 1] == 0 && f > first + 10) break;  // stopped
    if (index != expected) {
      if (++errors <= 5) std::printf("  frame %zu of the output: index %ld, expected %ld\n", f, index, expected);
    }
    if (expected == 88199) {
      expected = 44100;
      ++jumps;
    } else {
      expected = index + 1;
    }
    last = f;
  }
  std::printf(
      "music: %zu frames written by the disk driver; %zu frames of music, %d loop jumps from 88199 to "
      "44100, %d frames out of order\n",
      frames, last - first + 1, jumps, errors);
  ok = ok && errors == 0 && jumps >= 1;

  // Movie: drawn on the screen each frame.
  if (haveMovie) {
    vq::SetCreateSoundDataType(vq::DX_SOUNDDATATYPE_MEMNOPRESS);
    const int movie = vq::LoadGraph("data\\op.wmv");
    if (movie == -1) {
      std::printf("movie: refused\n");
      ok = false;
    } else {
      vq::PlayMovieToGraph(movie, vq::DX_PLAYTYPE_BACK);
      const int movieStart = vq::GetNowCount();
      int shownFrames = 0, litFrames = 0;
      while (vq::GetMovieStateToGraph(movie) == 1 && shownFrames < 600) {
        vq::ClearDrawScreen();
        vq::DrawGraphF(0, 0, movie, false);
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        if (shownFrames % 10 == 0 && vq::CaptureScreen(rgba, w, h)) {
          long sum = 0;
          for (std::size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
          litFrames += sum > static_cast<long>(rgba.size() / 4) * 60;
          if (shownFrames == 30) vq::SaveScreenPng((dir / "movie-frame.png").string());
        }
        vq::ScreenFlip();
        vq::SleepMilliseconds(16);
        ++shownFrames;
      }
      const int elapsed = (vq::GetNowCount() - movieStart) & 0x7fffffff;
      const int pictures = vq::movie::FramesShown(movie);
      std::printf(
          "movie: a 2 s movie of 60 pictures played in %d ms over %d screen frames; %d pictures decoded "
          "and shown, %d of the sampled screens showed the picture\n",
          elapsed, shownFrames, pictures, litFrames);
      ok = ok && elapsed > 1800 && elapsed < 6000 && pictures >= 20 && litFrames > 1;
      vq::DeleteGraph(movie);
    }
  } else {
    std::printf("movie: skipped (ffmpeg cannot make the test file)\n");
  }
  vq::ShutdownSound();
  vq::PlatformEnd();
  if (!std::getenv("VQ_KEEP_CHECK_FILES")) fs::remove_all(dir);
  std::printf("%s\n", ok ? "all right" : "FAILED");
  return ok ? 0 : 1;
}
