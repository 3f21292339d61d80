// Sounds and movies read from keyed archives, stored and compressed, streamed and in memory.
#include "archive/rc4.h"
#include "archive/archive_writer.h"
#include "audio/audio_fixture.h"
#include "platform/graphics.h"
#include "platform/movie.h"
#include "platform/movie/movie_player.h"

namespace vq::test {
namespace {

// Every test runs twice, with archive version 1 (stored) and version 4 (compressed).
class ArchiveSoundTest : public AudioTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    SetArchiveExtension("dat");
    SetArchiveKeyString(MakeArchiveKeyString().c_str());
  }
  // Packs the files as data.dat; version 1 stores them, version 4 compresses them.
  void Pack(const std::vector<archiveInputFile>& files) {
    archiveWriteOptions options;
    options.version = GetParam();
    options.key = MakeArchiveKey(MakeArchiveKeyString().c_str());
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildArchive(files, options, bytes, &error)) << error;
    // data.dat sits at the data root, so paths starting "data\" are served from it.
    Write("data.dat", std::string(bytes.begin(), bytes.end()));
  }
  static std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

TEST_P(ArchiveSoundTest, SoundsPlayFromTheArchive) {
  // Repetitive samples compress well, so version 4 really stores this one compressed.
  std::vector<std::int16_t> samples = RampSamples(2000);
  // Adds 2000 frames that cycle through Ramp(0) to Ramp(99), a repeating pattern.
  for (int i = 0; i < 2000; ++i) samples.push_back(Ramp(i % 100));
  Pack({{"bgm/ramp.wav", Bytes(MakeWav(1, 44100, 16, samples)), false}});
  for (int type : {DX_SOUNDDATATYPE_MEMNOPRESS, DX_SOUNDDATATYPE_FILE}) {
    SCOPED_TRACE(type);
    SetCreateSoundDataType(type);
    const int handle = LoadSoundMem("data\\bgm\\ramp.wav");
    ASSERT_NE(handle, -1) << log_;
    // Loop position 100 and loop start 1500: frames 0 to 1499 play, then playback jumps to frame
    // 100, checked in both memory and stream modes.
    SetLoopSamplePosSoundMem(100, handle);
    SetLoopStartSamplePosSoundMem(1500, handle);
    PlaySoundMem(handle, DX_PLAYTYPE_LOOP);
    const std::vector<float> out = Pull(1600);
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(RampIndex(out[2 * i]), i) << i;
    EXPECT_EQ(RampIndex(out[2 * 1500]), 100);
    StopSoundMem(handle);
    DeleteSoundMem(handle);
  }
}

TEST_P(ArchiveSoundTest, MoviesPlayFromTheArchive) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string made = (dir_.path() / "made.wmv").string();
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i \"testsrc=size=96x64:rate=10:duration=1\" -f lavfi -i "
                         "\"sine=frequency=440:sample_rate=22050:duration=1\" -c:v wmv2 -c:a wmav2 \"" +
                         made + "\"")
                            .c_str()),
            0);
  std::vector<std::uint8_t> movie;
  // The made movie is read back as a plain file from the data root, then packed into data.dat
  // under movie/.
  ASSERT_TRUE(ReadContentFile("made.wmv", movie));
  Pack({{"movie/op.wmv", movie, false}});
  StartHeadlessPlatform();
  // The data root is set again after platform start-up, before the movie is loaded from the
  // archive.
  SetDataRoot(dir_.path().string());
  const int graph = LoadGraph("data\\movie\\op.wmv");
  ASSERT_NE(graph, -1) << log_;
  PlayMovieToGraph(graph, DX_PLAYTYPE_BACK);
  int frames = 0;
  // Each round pulls 735 frames, one sixtieth of a second at 44100 Hz; the 600-round cap stops a
  // movie that never ends.
  while (GetMovieStateToGraph(graph) == 1 && frames < 600) {
    Pull(735);
    ++frames;
  }
  // One second at 10 frames per second gives 10 frames.
  EXPECT_GE(movie::FramesShown(graph), 10);
  EXPECT_LT(frames, 600);
  DeleteGraph(graph);
  PlatformEnd();
}

// Names the instances after the version: 1 is "Stored", 4 is "Compressed".
INSTANTIATE_TEST_SUITE_P(Versions, ArchiveSoundTest, ::testing::Values(1, 4),
                         [](const auto& info) { return info.param == 1 ? "Stored" : "Compressed"; });

}  // namespace
}  // namespace vq::test
