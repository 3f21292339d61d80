// The mixer and the sound calls, with generated tones pulled from a headless mixer.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio/audio_fixture.h"
#include "platform/audio/decoders.h"

namespace vq::test {
namespace {

using MixerTest = AudioTest;

// loopPosition is the frame playback jumps back to; loopStart is the frame at which the jump
// happens, 0 meaning the end of the sound; total is the sound's length in frames.
struct loopCase {
  const char* name;
  int createType;
  std::int64_t loopPosition, loopStart;
  int total;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const loopCase& c, std::ostream* os) { *os << c.name; }

class LoopPointTest : public AudioTest, public ::testing::WithParamInterface<loopCase> {};

// The frame after the loop start position must be the loop position, every time round,
// in memory and streamed alike.
TEST_P(LoopPointTest, JumpsBackAtExactlyTheLoopStartFrame) {
  const loopCase& c = GetParam();
  Write("ramp.wav", MakeWav(1, 44100, 16, RampSamples(c.total)));
  SetCreateSoundDataType(c.createType);
  const int handle = LoadSoundMem("ramp.wav");
  ASSERT_NE(handle, -1) << log_;
  SetLoopSamplePosSoundMem(c.loopPosition, handle);
  SetLoopStartSamplePosSoundMem(c.loopStart, handle);
  ASSERT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_LOOP), 0);
  // A loop start of 0 loops the whole sound: the jump comes after the last frame, total.
  const std::int64_t end = c.loopStart == 0 ? c.total : c.loopStart;
  // Three times the loop end covers the first pass and at least two jumps back.
  const int frames = static_cast<int>(end * 3);
  // Pull in odd-sized pieces so that jumps fall inside mixing calls.
  std::vector<float> out;
  while (static_cast<int>(out.size()) < 2 * frames) {
    // 333 frames per pull puts jumps inside mixing calls: 882 is 2 × 333 + 216.
    std::vector<float> piece = Pull(333);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  std::int64_t expected = 0;
  for (int i = 0; i < frames; ++i) {
    ASSERT_EQ(RampIndex(out[2 * i]), expected) << "output frame " << i;
    ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "a mono sound feeds both channels";
    // For "Memory" the expected frames run 0 to 881, then 441 to 881, and so on.
    if (++expected == end) expected = c.loopPosition;
  }
  // A looping sound still plays after its jumps.
  EXPECT_EQ(CheckSoundMem(handle), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopPointTest,
                         ::testing::Values(loopCase{"Memory", DX_SOUNDDATATYPE_MEMNOPRESS, 441, 882, 2000},
                                           loopCase{"Stream", DX_SOUNDDATATYPE_FILE, 441, 882, 2000},
                                           loopCase{"MemoryWholeSound", DX_SOUNDDATATYPE_MEMNOPRESS, 100, 0, 700},
                                           loopCase{"StreamWholeSound", DX_SOUNDDATATYPE_FILE, 100, 0, 700},
                                           loopCase{"StreamFromTop", DX_SOUNDDATATYPE_FILE, 0, 1000, 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, PlayOnceEndsAfterTheLastFrameAndIgnoresLoopPoints) {
  Write("ramp.wav", MakeWav(1, 44100, 16, RampSamples(500)));
  const int handle = LoadSoundMem("ramp.wav");
  // With DX_PLAYTYPE_BACK these loop points must have no effect.
  SetLoopSamplePosSoundMem(10, handle);
  SetLoopStartSamplePosSoundMem(100, handle);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  std::vector<float> out = Pull(600);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(RampIndex(out[2 * i]), i);
  // After 500 frames the sound ends and the rest of the pull is silence.
  for (int i = 500; i < 600; ++i) ASSERT_EQ(out[2 * i], 0.0f) << "silence after the end, frame " << i;
  EXPECT_EQ(CheckSoundMem(handle), 0);
}

TEST_F(MixerTest, BuffersOfOneSoundOverlapAndTheOldestIsRestartedWhenAllAreBusy) {
  const std::int16_t level = 1000;
  Write("dc.wav", MakeWav(1, 44100, 16, std::vector<std::int16_t>(1000, level)));
  // The second argument asks for two buffers, so two plays of the handle can sound at once.
  const int handle = LoadSoundMem("dc.wav", 2);
  // One voice at full volume gives 1000 / 32768 per frame.
  const float one = level / 32768.0f;
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  EXPECT_FLOAT_EQ(Pull(100)[0], one);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  EXPECT_FLOAT_EQ(Pull(100)[0], 2 * one) << "two buffers play at once";
  // Both buffers are busy: the third play restarts the first one (started 200 frames ago).
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  // Timeline: buffer A started at frame 0, B at 100, and the third play at 200 restarts A; out[0]
  // is frame 200.
  std::vector<float> out = Pull(999);
  EXPECT_FLOAT_EQ(out[0], 2 * one) << "still two voices, not three";
  // The second buffer (started at frame 100) plays its last frame at out[899].
  EXPECT_FLOAT_EQ(out[2 * 899], 2 * one);
  EXPECT_FLOAT_EQ(out[2 * 900], one);
  // The restarted A ends at frame 1199, and 999 frames reach only 1198, so one frame is left.
  EXPECT_EQ(CheckSoundMem(handle), 1) << "the restarted buffer has one frame left";
  EXPECT_FLOAT_EQ(Pull(1)[0], one);
  EXPECT_EQ(CheckSoundMem(handle), 0);
}

TEST_F(MixerTest, VolumeAndNextPlayVolumeFollowTheCurve) {
  const std::int16_t level = 16000;
  Write("dc.wav", MakeWav(1, 44100, 16, std::vector<std::int16_t>(4000, level)));
  const int handle = LoadSoundMem("dc.wav", 1);
  const float full = level / 32768.0f;

  ChangeVolumeSoundMem(127, handle);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  // Volume 127 gives a gain of (127/255) squared.
  EXPECT_NEAR(Pull(10)[0], full * (127.0f / 255) * (127.0f / 255), 1e-6);

  // Applies at once to the buffer that plays.
  ChangeVolumeSoundMem(255, handle);
  EXPECT_FLOAT_EQ(Pull(10)[0], full);
  ChangeVolumeSoundMem(0, handle);
  EXPECT_EQ(Pull(10)[0], 0.0f) << "volume 0 is silent";

  // The next-play volume serves one play only.
  ChangeVolumeSoundMem(200, handle);
  ChangeNextPlayVolumeSoundMem(64, handle);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  // The next-play volume applies to this play only; the play after uses volume 200 again.
  EXPECT_NEAR(Pull(10)[0], full * SoundVolumeToGain(64), 1e-6);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  EXPECT_NEAR(Pull(10)[0], full * SoundVolumeToGain(200), 1e-6);

  // The curve: silent at 0, full at 255, rising all the way, -12 dB near the middle.
  EXPECT_EQ(SoundVolumeToGain(0), 0.0f);
  EXPECT_EQ(SoundVolumeToGain(255), 1.0f);
  for (int v = 1; v <= 255; ++v) ASSERT_LT(SoundVolumeToGain(v - 1), SoundVolumeToGain(v)) << v;
  // 20 × log10((127/255)²) = 40 × log10(0.498), about -12.1 dB.
  EXPECT_NEAR(20 * std::log10(SoundVolumeToGain(127)), -12.1, 0.1);
}

// Runs once in memory and once streamed.
class ResumeTest : public AudioTest, public ::testing::WithParamInterface<int> {};

// A stopped sound played again without the top flag goes on from the frame it stopped at;
// with the flag it starts over.
TEST_P(ResumeTest, StoppedSoundResumesWhereItWas) {
  Write("ramp.wav", MakeWav(1, 44100, 16, RampSamples(2500)));
  SetCreateSoundDataType(GetParam());
  const int handle = LoadSoundMem("ramp.wav");
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  std::vector<float> out = Pull(1234);
  // Frame 1233 is the last of the 1234 frames pulled.
  ASSERT_EQ(RampIndex(out[2 * 1233]), 1233);
  StopSoundMem(handle);
  EXPECT_EQ(CheckSoundMem(handle), 0);
  EXPECT_EQ(Pull(50)[0], 0.0f) << "stopped means silent";
  // The third argument, false, resumes from the stop point rather than the top.
  PlaySoundMem(handle, DX_PLAYTYPE_BACK, false);
  out = Pull(10);
  // Playback goes on from frame 1234, where the stop came.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(RampIndex(out[2 * i]), 1234 + i);
  // A resume while it plays changes nothing.
  PlaySoundMem(handle, DX_PLAYTYPE_BACK, false);
  // 10 more frames were pulled, so the next is 1244.
  EXPECT_EQ(RampIndex(Pull(1)[0]), 1244);
  StopSoundMem(handle);
  // With true the sound starts from frame 0.
  PlaySoundMem(handle, DX_PLAYTYPE_BACK, true);
  EXPECT_EQ(RampIndex(Pull(1)[0]), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, ResumeTest, ::testing::Values(DX_SOUNDDATATYPE_MEMNOPRESS, DX_SOUNDDATATYPE_FILE));

TEST_F(MixerTest, TheSumIsClippedToFullScale) {
  Write("loud.wav", MakeWav(2, 44100, 16, std::vector<std::int16_t>(2000, 30000)));
  Write("low.wav", MakeWav(2, 44100, 16, std::vector<std::int16_t>(2000, -30000)));
  const int loud = LoadSoundMem("loud.wav");
  const int low = LoadSoundMem("low.wav");
  PlaySoundMem(loud, DX_PLAYTYPE_BACK);
  // Two plays of 30000 sum to 60000 / 32768, past full scale, so output is clipped to 1.0.
  PlaySoundMem(loud, DX_PLAYTYPE_BACK);
  std::vector<float> out = Pull(10);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
  std::vector<std::int16_t> s16(20);
  // MixS16 mixes the next 10 frames as 16-bit output, where full scale is 32767.
  audio::Mixer().MixS16(s16.data(), 10);
  EXPECT_EQ(s16[0], 32767);
  StopSoundMem(loud);
  PlaySoundMem(low, DX_PLAYTYPE_BACK);
  PlaySoundMem(low, DX_PLAYTYPE_BACK);
  // Two plays of -30000 clip at -1.0.
  EXPECT_EQ(Pull(1)[0], -1.0f);
}

TEST_F(MixerTest, SixteenBitOutputIsBitExactAtFullVolume) {
  // Both ends of the 16-bit range and the values next to zero must come back unchanged through the
  // mixer.
  std::vector<std::int16_t> extremes = {-32768, -1, 0, 1, 12345, 32767};
  Write("edge.wav", MakeWav(1, 44100, 16, extremes));
  const int handle = LoadSoundMem("edge.wav");
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  std::vector<std::int16_t> s16(2 * extremes.size());
  audio::Mixer().MixS16(s16.data(), static_cast<int>(extremes.size()));
  for (std::size_t i = 0; i < extremes.size(); ++i) {
    EXPECT_EQ(s16[2 * i], extremes[i]);
    EXPECT_EQ(s16[2 * i + 1], extremes[i]);
  }
}

TEST_F(MixerTest, ResamplesToTheOutputRate) {
  // 22050 Hz into 44100 Hz: every other output frame is a source frame, the ones between
  // are midpoints, and the sound lasts twice as many output frames.
  Write("half.wav", MakeWav(1, 22050, 16, RampSamples(300)));
  // The source is 22050 Hz while the mixer runs at 44100 Hz.
  const int handle = LoadSoundMem("half.wav");
  EXPECT_EQ(GetSoundFrequency(handle), 22050);
  EXPECT_EQ(GetSoundTotalSample(handle), 300);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  std::vector<float> out = Pull(600);
  for (int i = 0; i < 299; ++i) {
    // out[4 * i] is the left channel of output frame 2i, which is source frame i; the next output
    // frame is the midpoint. The loop stops at 298 since a midpoint needs frame i + 1.
    ASSERT_FLOAT_EQ(out[4 * i], Ramp(i) / 32768.0f) << i;
    ASSERT_FLOAT_EQ(out[4 * i + 2], (Ramp(i) + Ramp(i + 1)) / 2 / 32768.0f) << i;
  }
  // 300 source frames last 600 output frames, so the sound has ended.
  EXPECT_EQ(CheckSoundMem(handle), 0);

  // 48000 Hz output from a 44100 Hz sine keeps its pitch: count rising zero crossings.
  audio::Mixer().SetOutputRate(48000);
  std::vector<std::int16_t> sine(44100);
  // 441 cycles a second give 441 rising zero crossings in one second of output.
  for (int i = 0; i < 44100; ++i) sine[i] = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 441 * i / 44100.0));
  Write("sine.wav", MakeWav(1, 44100, 16, sine));
  const int tone = LoadSoundMem("sine.wav");
  PlaySoundMem(tone, DX_PLAYTYPE_BACK);
  out = Pull(48000);
  int crossings = 0;
  // Counts rising crossings on the left channel only.
  for (int i = 1; i < 48000; ++i) crossings += out[2 * (i - 1)] < 0 && out[2 * i] >= 0;
  EXPECT_NEAR(crossings, 441, 1);
  // 48000 output frames cover only about one second of source, so the tone is still playing; 10
  // more frames end it.
  EXPECT_EQ(CheckSoundMem(tone), 1) << "one second of source lasts one second of output";
  Pull(10);
  EXPECT_EQ(CheckSoundMem(tone), 0);
}

TEST_F(MixerTest, DecodesEightBitAndStereoWav) {
  // 8-bit samples keep value / 256 + 128: -32768 becomes 0, 0 becomes 128, and 100 × 256 becomes
  // 228.
  Write("eight.wav", MakeWav(1, 44100, 8, {-32768, 0, 256 * 100, 256 * 127}));
  std::vector<std::int16_t> stereo;
  for (int i = 0; i < 100; ++i) {
    stereo.push_back(static_cast<std::int16_t>(i * 100));
    stereo.push_back(static_cast<std::int16_t>(-i * 100));
  }
  Write("stereo.wav", MakeWav(2, 44100, 16, stereo));
  const int eight = LoadSoundMem("eight.wav");
  ASSERT_NE(eight, -1);
  PlaySoundMem(eight, DX_PLAYTYPE_BACK);
  std::vector<float> out = Pull(4);
  // Byte 0 decodes as (0 - 128) × 256 / 32768 = -1.0; the even indexes are the left channel of
  // frames 0 to 3.
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[4], 100 * 256 / 32768.0f);
  EXPECT_EQ(out[6], 127 * 256 / 32768.0f);
  const int two = LoadSoundMem("stereo.wav");
  PlaySoundMem(two, DX_PLAYTYPE_BACK);
  out = Pull(100);
  for (int i = 0; i < 100; ++i) {
    // The left and right channels stay apart: i × 100 on the left, -i × 100 on the right.
    ASSERT_EQ(out[2 * i], i * 100 / 32768.0f);
    ASSERT_EQ(out[2 * i + 1], -i * 100 / 32768.0f);
  }
}

TEST_F(MixerTest, DuplicatesShareTheDataButPlayOnTheirOwn) {
  Write("ramp.wav", MakeWav(1, 44100, 16, RampSamples(1000)));
  const int original = LoadSoundMem("ramp.wav");
  ChangeVolumeSoundMem(127, original);
  SetLoopStartSamplePosSoundMem(300, original);
  // The copy is made after volume 127 and loop start 300 are set, and it takes both.
  const int copy = DuplicateSoundMem(original);
  ASSERT_NE(copy, -1);
  ASSERT_NE(copy, original);
  EXPECT_EQ(GetSoundTotalSample(copy), 1000);
  // The copy took the volume and loop points; the original's later changes stay its own.
  ChangeVolumeSoundMem(255, original);
  PlaySoundMem(copy, DX_PLAYTYPE_LOOP);
  // Only the copy plays; the original is idle.
  EXPECT_EQ(CheckSoundMem(original), 0);
  DeleteSoundMem(original);
  // A deleted handle reports -1, yet its copy keeps playing from the shared data.
  EXPECT_EQ(CheckSoundMem(original), -1);
  std::vector<float> out = Pull(301);
  EXPECT_NEAR(out[2 * 299], Ramp(299) / 32768.0f * SoundVolumeToGain(127), 1e-6);
  // With loop start 300 and the default loop position, frame 299 is followed by frame 0.
  EXPECT_NEAR(out[2 * 300], Ramp(0) / 32768.0f * SoundVolumeToGain(127), 1e-6);
  // A copy cannot be made from a deleted handle.
  EXPECT_EQ(DuplicateSoundMem(original), -1);
}

TEST_F(MixerTest, CallsOnBadHandlesFailQuietly) {
  // Handles no load returned: -1, 0, a small number and a large one.
  for (int handle : {-1, 0, 7, 0x10000 + 999}) {
    EXPECT_EQ(CheckSoundMem(handle), -1);
    EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK), -1);
    EXPECT_EQ(StopSoundMem(handle), -1);
    EXPECT_EQ(ChangeVolumeSoundMem(100, handle), -1);
    EXPECT_EQ(ChangeNextPlayVolumeSoundMem(100, handle), -1);
    EXPECT_EQ(SetLoopSamplePosSoundMem(1, handle), -1);
    EXPECT_EQ(DeleteSoundMem(handle), -1);
  }
  EXPECT_EQ(LoadSoundMem("missing.wav"), -1);
  // A failed load logs the file name.
  EXPECT_NE(log_.find("missing.wav"), std::string::npos);
}

// Damaged files: refused with a log line naming the file, or (cut short) played as far as
// they go and then finished. Never a crash or a voice that never ends.
struct badFileCase {
  // loads says whether LoadSoundMem should still give a handle.
  const char* name;
  std::string bytes;
  bool loads;
};

void PrintTo(const badFileCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public AudioTest, public ::testing::WithParamInterface<std::tuple<badFileCase, int>> {};

// Dropping the last 1000 bytes removes 500 of the 1000 16-bit mono frames the header still claims.
std::string CutShortWav() {
  std::string wav = MakeWav(1, 44100, 16, RampSamples(1000));
  return wav.substr(0, wav.size() - 1000);  // the data chunk still claims 1000 frames
}

std::string WavWithBits(int bits) {
  std::string wav = MakeWav(1, 44100, 16, RampSamples(100));
  // Byte 34 is the bits-per-sample field: 12 bytes of RIFF header, 8 of fmt header, then format,
  // channels, rate, byte rate and block align make 22.
  wav[34] = static_cast<char>(bits);
  return wav;
}

TEST_P(BadFileTest, IsRefusedOrPlaysWhatItHas) {
  const auto& [c, type] = GetParam();
  Write("bad.wav", c.bytes);
  SetCreateSoundDataType(type);
  const int handle = LoadSoundMem("bad.wav");
  // Both refused and loaded bad files must name the file in the log.
  EXPECT_NE(log_.find("bad.wav"), std::string::npos) << "the log names the file: " << log_;
  if (!c.loads) {
    EXPECT_EQ(handle, -1);
    return;
  }
  ASSERT_NE(handle, -1);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  Pull(44100);
  // One second of pulls is far past the 500 frames the cut file has, so play must have finished.
  EXPECT_EQ(CheckSoundMem(handle), 0);
  PlaySoundMem(handle, DX_PLAYTYPE_LOOP);
  // A loop over a short file must keep mixing without hanging.
  Pull(44100);  // loops over what exists without hanging
  StopSoundMem(handle);
}

// Every bad file is tried in memory and streamed.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Combine(::testing::Values(badFileCase{"Empty", "", false},
                                         badFileCase{"Garbage", "RIFF\x10garbage", false},
                                         badFileCase{"NotSound", std::string(200, 'x'), false},
                                         badFileCase{"NoDataChunk", MakeWav(1, 44100, 16, {}).substr(0, 36), false},
                                         badFileCase{"TwentyFourBit", WavWithBits(24), false},
                                         badFileCase{"OggGarbage", "OggS" + std::string(300, '\x01'), false},
                                         badFileCase{"CutShort", CutShortWav(), true}),
                       ::testing::Values(DX_SOUNDDATATYPE_MEMNOPRESS, DX_SOUNDDATATYPE_FILE)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == DX_SOUNDDATATYPE_FILE ? "Stream" : "Memory");
    });

// Ogg Vorbis made by the ffmpeg tool: a streamed play with loop points must give exactly
// the frames the in-memory decode gives, jumping at the loop start frame.
TEST_F(MixerTest, OggStreamLoopsSampleExactAgainstTheMemoryDecode) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string ogg = (dir_.path() / "tone.ogg").string();
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=1\" "
      "-af \"volume=0.5\" -c:a libvorbis \"" +
      ogg + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int memory = LoadSoundMem("tone.ogg");
  ASSERT_NE(memory, -1) << log_;
  const std::int64_t total = GetSoundTotalSample(memory);
  ASSERT_GT(total, 40000);
  PlaySoundMem(memory, DX_PLAYTYPE_BACK);
  // The in-memory decode, played once at full volume, is the reference for each source frame.
  const std::vector<float> reference = Pull(static_cast<int>(total));
  StopSoundMem(memory);

  SetCreateSoundDataType(DX_SOUNDDATATYPE_FILE);
  const int stream = LoadSoundMem("tone.ogg");
  ASSERT_NE(stream, -1);
  EXPECT_EQ(GetSoundTotalSample(stream), total);
  // 11025 and 33075 are 0.25 s and 0.75 s at 44100 Hz.
  const int loopPosition = 11025, loopStart = 33075;
  SetLoopSamplePosSoundMem(loopPosition, stream);
  SetLoopStartSamplePosSoundMem(loopStart, stream);
  PlaySoundMem(stream, DX_PLAYTYPE_LOOP);
  const std::vector<float> out = Pull(loopStart * 3);
  std::int64_t expected = 0;
  int nonzero = 0;
  for (int i = 0; i < loopStart * 3; ++i) {
    // Output frame i must equal the reference at the source frame the loop says it plays.
    ASSERT_EQ(out[2 * i], reference[2 * expected]) << "output frame " << i << ", source frame " << expected;
    nonzero += out[2 * i] != 0.0f;
    if (++expected == loopStart) expected = loopPosition;
  }
  // More than 33075 nonzero frames shows the comparison was not between two silences.
  EXPECT_GT(nonzero, loopStart) << "the tone is audible";

  // A cut-short Ogg plays what it has and ends.
  std::ifstream in(ogg, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Write("cut.ogg", bytes.substr(0, bytes.size() / 2));
  for (int type : {DX_SOUNDDATATYPE_MEMNOPRESS, DX_SOUNDDATATYPE_FILE}) {
    SetCreateSoundDataType(type);
    const int cut = LoadSoundMem("cut.ogg");
    // A cut file may be refused; if it loads, it must end.
    if (cut == -1) continue;
    PlaySoundMem(cut, DX_PLAYTYPE_BACK);
    // 1000 frames past the full length leaves room beyond the cut file's end.
    Pull(static_cast<int>(total) + 1000);
    EXPECT_EQ(CheckSoundMem(cut), 0);
  }
}

// Ogg page checksum: CRC-32 with polynomial 0x04c11db7, starting from 0, bits taken highest first.
std::uint32_t OggCrc(const std::string& page) {
  std::uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= static_cast<std::uint32_t>(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// Sets the granule position of the last page (the stream's claimed length) and mends its CRC.
std::string WithLastGranule(std::string ogg, std::int64_t granule) {
  const std::size_t at = ogg.rfind("OggS");
  // Bytes 6 to 13 of a page hold the granule position, little-endian.
  for (int i = 0; i < 8; ++i) ogg[at + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xff);
  // The CRC field, bytes 22 to 25, must be zero while the CRC is computed.
  for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = 0;
  const std::uint32_t crc = OggCrc(ogg.substr(at));
  for (int i = 0; i < 4; ++i) ogg[at + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  return ogg;
}

// A header claim must not decide how much memory a sound takes: the length of a sound in
// memory is what decodes, and a stream's claim is bounded by kMaxStreamFrames.
TEST_F(MixerTest, AnOggClaimingTwoToTheFortyFramesGetsItsDecodedLength) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string ogg = (dir_.path() / "tone.ogg").string();
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i \"sine=frequency=440:sample_rate=44100:duration=0.5\" "
                         "-c:a libvorbis \"" +
                         ogg + "\"")
                            .c_str()),
            0);
  std::ifstream in(ogg, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 22050 frames is the 0.5 s the file really holds at 44100 Hz.
  Write("honest.ogg", WithLastGranule(bytes, 22050));
  // 2 to the 40th frames would be far too much memory if the claim were trusted.
  Write("huge.ogg", WithLastGranule(bytes, std::int64_t{1} << 40));
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  const int honest = LoadSoundMem("honest.ogg");
  ASSERT_NE(honest, -1) << "the CRC mending keeps the file readable: " << log_;
  EXPECT_EQ(GetSoundTotalSample(honest), 22050) << "the last granule trims the decoded end";
  const int huge = LoadSoundMem("huge.ogg");
  ASSERT_NE(huge, -1) << log_;
  EXPECT_GE(GetSoundTotalSample(huge), 22050);
  // Up to 4096 frames over what was claimed is accepted as decode slack.
  EXPECT_LT(GetSoundTotalSample(huge), 22050 + 4096) << "the length is what decodes, not the claim";
  SetCreateSoundDataType(DX_SOUNDDATATYPE_FILE);
  const int stream = LoadSoundMem("huge.ogg");
  // Streaming may refuse the file; if it loads, its length stays within kMaxStreamFrames.
  if (stream != -1) {
    EXPECT_LE(GetSoundTotalSample(stream), audio::kMaxStreamFrames);
  }
}

// frames is the sound's length, maxFrames the limit handed to DecodeAll, and decodes whether
// decoding should succeed.
struct decodeLimitCase {
  const char* name;
  int frames;
  std::int64_t maxFrames;
  bool decodes;
};

class DecodeLimitTest : public ::testing::TestWithParam<decodeLimitCase> {};

TEST_P(DecodeLimitTest, ASoundLongerThanTheLimitIsRefusedWhole) {
  const decodeLimitCase& c = GetParam();
  // Stereo, so each frame takes two samples from the ramp.
  const std::string wav = MakeWav(2, 44100, 16, RampSamples(2 * c.frames));
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(wav.begin(), wav.end());
  audio::PcmInfo info;
  std::vector<std::int16_t> pcm;
  std::string error, warning;
  // A sound longer than maxFrames is refused as a whole, not cut down to the limit.
  EXPECT_EQ(audio::DecodeAll(audio::MakeMemorySource(bytes), info, pcm, error, warning, c.maxFrames), c.decodes);
  if (c.decodes) {
    EXPECT_EQ(info.totalFrames, c.frames);
    EXPECT_EQ(pcm.size(), static_cast<std::size_t>(2 * c.frames));
  } else {
    EXPECT_TRUE(pcm.empty()) << "nothing of a refused sound is kept";
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
  }
}

// Exactly at the limit is accepted; one frame or four times over is refused.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeLimitTest,
                         ::testing::Values(decodeLimitCase{"AtTheLimit", 10000, 10000, true},
                                           decodeLimitCase{"OneFramePast", 10001, 10000, false},
                                           decodeLimitCase{"PastByChunks", 20000, 5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a device the sound calls move the mixer on by the platform clock, so sounds end
// in a headless run as they would with a sound card.
TEST_F(MixerTest, WithoutADeviceTheClockDrivesPlayback) {
  StartHeadlessPlatform();
  SetDataRoot(dir_.path().string());
  // 4410 frames at 44100 Hz last 100 ms.
  Write("tenth.wav", MakeWav(1, 44100, 16, std::vector<std::int16_t>(4410, 1000)));
  const int handle = LoadSoundMem("tenth.wav");
  audio::SetClockDriven(true);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
  // After 50 ms of virtual time the sound still plays; after 110 ms in all it has ended.
  AdvanceVirtualClock(50);
  EXPECT_EQ(CheckSoundMem(handle), 1);
  AdvanceVirtualClock(60);
  EXPECT_EQ(CheckSoundMem(handle), 0);
  audio::SetClockDriven(false);
  PlatformEnd();
}

// The real device's thread mixes while the game thread plays, stops, changes volumes and
// deletes sounds; afterwards every state is still consistent.
TEST_F(MixerTest, GameThreadCallsAreSafeWhileTheDeviceMixes) {
  ShutdownSound();
  // SDL's dummy driver gives a device with its own mixing thread and no real sound output.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SetBackendKind(BackendKind::Sdl);
  Write("tone.wav", MakeWav(2, 22050, 16, std::vector<std::int16_t>(2 * 2000, 1000)));
  SetCreateSoundDataType(DX_SOUNDDATATYPE_FILE);
  const int stream = LoadSoundMem("tone.wav");
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  ASSERT_NE(stream, -1);
  ASSERT_TRUE(audio::DevicePullsMixer()) << "the dummy driver gives a device";
  for (int round = 0; round < 300; ++round) {
    const int memory = LoadSoundMem("tone.wav", 4);
    const int copy = DuplicateSoundMem(memory, 2);
    PlaySoundMem(memory, DX_PLAYTYPE_LOOP);
    PlaySoundMem(copy, DX_PLAYTYPE_BACK);
    // The stream switches between loop and one-shot play, and restarts from the top on even
    // rounds.
    PlaySoundMem(stream, round % 3 ? DX_PLAYTYPE_LOOP : DX_PLAYTYPE_BACK, round % 2 == 0);
    ChangeVolumeSoundMem(round % 256, memory);
    SetLoopStartSamplePosSoundMem(round % 1000, stream);
    ASSERT_EQ(CheckSoundMem(memory), 1) << "a loop plays until stopped";
    // Sleeps briefly so the device thread runs between the game-thread calls.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // let the device thread run in between
    StopSoundMem(memory);
    EXPECT_EQ(CheckSoundMem(memory), 0);
    // The deletion order alternates, so each of the two handles is deleted first in turn.
    DeleteSoundMem(round % 2 ? memory : copy);
    DeleteSoundMem(round % 2 ? copy : memory);
  }
  StopSoundMem(stream);
  EXPECT_EQ(CheckSoundMem(stream), 0);
  ShutdownSound();
  SetBackendKind(BackendKind::Headless);
}

// The real backend without a usable sound device: one log line, then silent play.
TEST_F(MixerTest, NoSoundDevicePlaysSilentlyAndSaysSoOnce) {
  ShutdownSound();
  // A driver name that cannot open, so the SDL backend has no device.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SetBackendKind(BackendKind::Sdl);
  Write("tone.wav", MakeWav(1, 44100, 16, std::vector<std::int16_t>(44100, 1000)));
  const int handle = LoadSoundMem("tone.wav");
  ASSERT_NE(handle, -1);
  EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK), 0);
  // With no device the sound still counts as playing.
  EXPECT_EQ(CheckSoundMem(handle), 1);
  StopSoundMem(handle);
  std::size_t lines = 0;
  // Counts each occurrence of "plays silently" in the log; exactly one is expected.
  for (std::size_t at = log_.find("plays silently"); at != std::string::npos; at = log_.find("plays silently", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log_;
  ShutdownSound();
  SetBackendKind(BackendKind::Headless);
  // Puts back the dummy driver for later tests that use the SDL backend.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace vq::test
