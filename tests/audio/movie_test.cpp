// Movies played into an image, with a small WMV2 + WMA2 file made by the ffmpeg tool.
#include "platform/movie.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "audio/audio_fixture.h"
#include "platform/graphics.h"
#include "platform/movie/movie_player.h"

namespace vq::test {
namespace {

// Fixture that runs the platform headless with the mixer at 44100 Hz, advanced only when a test
// pulls it, and with the data root set to a temporary directory, so the plain names given to Open
// and MakeMovie refer to the same files.
class MovieTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    StartHeadlessPlatform();
    // With the clock not driving the mixer, sound moves on only through Pull in Frame; the
    // headless-run test switches this on for itself.
    audio::SetClockDriven(false);
    // At 44100 Hz, one 60 Hz game frame is 44100 / 60 = 735 output frames, which is the number
    // Frame pulls.
    audio::Mixer().SetOutputRate(44100);
    SetDataRoot(dir_.path().string());
  }
  void TearDown() override {
    // Runs before PlatformEnd, so every graph this fixture opened is deleted while the platform is
    // still up.
    for (int graph : opened_) DeleteGraph(graph);
    PlatformEnd();
    AudioTest::TearDown();
  }

  // One second of a moving test picture at 15 frames per second with a 440 Hz tone.
  bool MakeMovie(const std::string& name, const std::string& video = "wmv2", const std::string& audio = "wmav2") {
    // Returning false instead of failing lets callers skip their test on machines without the
    // tool.
    if (!HaveFfmpeg()) return false;
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i \"testsrc=size=160x96:rate=15:duration=1\" -f lavfi -i "
        "\"sine=frequency=440:sample_rate=22050:duration=1\" -c:v " +
        video + " -c:a " + audio + " -b:a 64k \"" + (dir_.path() / name).string() + "\"";
    // A nonzero exit status means ffmpeg failed; the output path is quoted so a directory with
    // spaces still works.
    return std::system(command.c_str()) == 0;
  }

  int Open(const std::string& name) {
    const int graph = LoadGraph(name);
    // Only handles that loaded are kept for TearDown; -1 is the refusal value.
    if (graph != -1) opened_.push_back(graph);
    return graph;
  }

  // Plays one 60 Hz game frame: the mixer plays 735 frames, then the game asks the state.
  int Frame(int graph, float* peak = nullptr) {
    // Peak is the largest absolute sample pulled, so the caller must start it at zero.
    std::vector<float> out = Pull(735);
    if (peak)
      for (float v : out) *peak = std::max(*peak, std::abs(v));
    return GetMovieStateToGraph(graph);
  }

  std::vector<int> opened_;
};

// The pair is the video codec and then the audio codec, passed on to MakeMovie.
class MovieCodecTest : public MovieTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(MovieCodecTest, PlaysItsPicturesInStepWithTheSoundAndEnds) {
  if (!MakeMovie("op.wmv", GetParam().first, GetParam().second)) GTEST_SKIP() << "ffmpeg is not installed";
  // A backslash path with an upper-case extension is recognised as a movie; an image path is not.
  EXPECT_TRUE(IsMoviePath("data\\movie\\OP.WMV"));
  EXPECT_FALSE(IsMoviePath("data\\tex\\a.png"));
  const int graph = Open("op.wmv");
  ASSERT_NE(graph, -1) << log_;
  EXPECT_TRUE(IsMovieGraph(graph));
  int width = 0, height = 0;
  GetGraphSize(graph, &width, &height);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 96);
  EXPECT_EQ(GetMovieStateToGraph(graph), 0) << "not started yet";
  EXPECT_EQ(movie::FramesShown(graph), 1) << "the first picture is there from the start";
  const std::vector<std::uint8_t> first = *movie::CurrentPixels(graph);
  int lit = 0;
  // Steps 4 bytes per RGBA pixel and counts pixels whose R+G+B is above 60.
  for (std::size_t i = 0; i < first.size(); i += 4) lit += first[i] + first[i + 1] + first[i + 2] > 60;
  // More than half of the 160 * 96 = 15360 pixels, that is over 7680.
  EXPECT_GT(lit, static_cast<int>(first.size() / 4 / 2)) << "the test picture is mostly bright colours";
  auto opaque = [](const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
      if (rgba[i] != 255) return false;
    // An empty buffer is not counted as opaque.
    return !rgba.empty();
  };
  EXPECT_TRUE(opaque(first)) << "movie pictures are drawn opaque";

  // Full volume here, unlike the pause test, where volume 0 must give silence.
  SetMovieVolumeToGraph(10000, graph);
  ASSERT_EQ(PlayMovieToGraph(graph, 1), 0);
  EXPECT_EQ(GetMovieStateToGraph(graph), 1);
  float peak = 0;
  int frames = 0;
  // The cap of 600 game frames (10 s) keeps a movie that never ends from hanging the test.
  while (Frame(graph, &peak) == 1 && frames < 600) {
    ++frames;
    // The picture never runs ahead of the sound by more than one picture.
    ASSERT_LE(movie::FramesShown(graph), 1 + static_cast<int>(frames * 735 / 44100.0 * 15) + 1);
  }
  // One second of movie is 60 game frames; the range allows for start and end slack.
  EXPECT_GE(frames, 55) << "about one second of 60 Hz frames";
  EXPECT_LE(frames, 70);
  EXPECT_GE(movie::FramesShown(graph), 15) << "every picture was shown";
  EXPECT_GT(peak, 0.05f) << "the movie's sound went through the mixer";
  EXPECT_NE(*movie::CurrentPixels(graph), first) << "the picture moved";
  EXPECT_TRUE(opaque(*movie::CurrentPixels(graph)));
  // A finished movie reports 0, the same as one not yet started.
  EXPECT_EQ(GetMovieStateToGraph(graph), 0);
  EXPECT_EQ(Frame(graph), 0) << "a finished movie stays finished";

  // Deleting the image closes the movie.
  EXPECT_EQ(DeleteGraph(graph), 0);
  EXPECT_FALSE(IsMovieGraph(graph));
  EXPECT_FALSE(IsValidGraph(graph));
  // A deleted handle reports -1, as for a handle that never existed.
  EXPECT_EQ(GetMovieStateToGraph(graph), -1);
}

// Each instance is named after its video codec, giving wmv2 and wmv1.
INSTANTIATE_TEST_SUITE_P(Codecs, MovieCodecTest,
                         ::testing::Values(std::make_pair("wmv2", "wmav2"), std::make_pair("wmv1", "wmav1")),
                         [](const auto& info) { return std::string(info.param.first); });

// A movie whose pictures carry a half-transparent alpha channel is still drawn opaque.
TEST_F(MovieTest, PicturesWithAnAlphaChannelAreShownOpaque) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // PNG frames in an AVI keep the alpha channel, and colorchannelmixer aa=0.5 halves it, so the
  // player has to override the alpha itself.
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i \"testsrc=size=160x96:rate=15:duration=1\" -vf "
      "\"format=rgba,colorchannelmixer=aa=0.5\" -c:v png \"" +
      (dir_.path() / "alpha.avi").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int graph = Open("alpha.avi");
  ASSERT_NE(graph, -1) << log_;
  const std::vector<std::uint8_t>& pixels = *movie::CurrentPixels(graph);
  // 160 * 96 * 4 = 61440 bytes, one RGBA quad per pixel.
  ASSERT_EQ(pixels.size(), 160u * 96u * 4u);
  int notOpaque = 0, lit = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    notOpaque += pixels[i + 3] != 255;
    lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 60;
  }
  EXPECT_EQ(notOpaque, 0);
  EXPECT_GT(lit, 160 * 96 / 2) << "the colours themselves are kept";
}

TEST_F(MovieTest, PauseHoldsPictureAndSoundAndVolumeZeroIsSilent) {
  if (!MakeMovie("op.wmv")) GTEST_SKIP() << "ffmpeg is not installed";
  const int graph = Open("op.wmv");
  ASSERT_NE(graph, -1) << log_;
  SetMovieVolumeToGraph(0, graph);
  PlayMovieToGraph(graph, 1);
  float peak = 0;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Frame(graph, &peak), 1);
  // Taken after ten frames, so the clock difference below covers exactly the next ten.
  const double before = movie::ClockSeconds(graph);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Frame(graph, &peak), 1);
  EXPECT_EQ(peak, 0.0f) << "volume 0 is silent";
  const int shown = movie::FramesShown(graph);
  const double clock = movie::ClockSeconds(graph);
  // Ten frames of 735 at 44100 Hz are 0.1667 s; the tight tolerance requires the clock to move by
  // exactly the sound pulled.
  EXPECT_NEAR(clock - before, 10 * 735 / 44100.0, 1e-9) << "the clock is the sound played";
  PauseMovieToGraph(graph);
  EXPECT_EQ(GetMovieStateToGraph(graph), 0);
  // Frames are still pulled while paused, so the mixer keeps running; only the movie must hold.
  for (int i = 0; i < 20; ++i) Frame(graph, &peak);
  EXPECT_EQ(movie::FramesShown(graph), shown) << "paused: no new pictures";
  // The clock must not move at all while paused.
  EXPECT_DOUBLE_EQ(movie::ClockSeconds(graph), clock);
  SetMovieVolumeToGraph(10000, graph);
  PlayMovieToGraph(graph, 1);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Frame(graph, &peak), 1);
  EXPECT_GT(movie::FramesShown(graph), shown) << "resumed";
  EXPECT_GT(peak, 0.05f);
}

// A headless game run: nobody pulls the mixer, the virtual clock moves by one frame per
// game frame, and the movie still plays through and ends.
TEST_F(MovieTest, HeadlessRunsPlayTheMovieByThePlatformClock) {
  if (!MakeMovie("op.wmv")) GTEST_SKIP() << "ffmpeg is not installed";
  // In this mode the virtual clock moves the mixer, and the loop below never calls Pull.
  audio::SetClockDriven(true);
  const int graph = Open("op.wmv");
  ASSERT_NE(graph, -1) << log_;
  PlayMovieToGraph(graph, 1);
  int frames = 0;
  while (GetMovieStateToGraph(graph) == 1 && frames < 600) {
    // 16 ms per step gives about 1000 / 16 = 62.5 steps for one second, hence the range 55 to 75.
    AdvanceVirtualClock(16);
    ++frames;
  }
  audio::SetClockDriven(false);
  EXPECT_GE(frames, 55) << "about one second of 16 ms frames";
  EXPECT_LE(frames, 75);
  EXPECT_GE(movie::FramesShown(graph), 15);
}

// Sound far ahead of the pictures (one second of pictures, forty of sound) once piled up
// in memory while the player read on for a picture that never came.
TEST_F(MovieTest, SoundAheadOfThePicturesIsBoundedWhileWaiting) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // The picture is tiny and lasts 1 s while the sound lasts 40 s, so after the last picture only
  // sound is left to read.
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i \"testsrc=size=32x32:rate=15:duration=1\" -f lavfi -i "
      "\"sine=frequency=440:sample_rate=22050:duration=40\" -c:v wmv2 -c:a wmav2 -b:a 64k \"" +
      (dir_.path() / "long.wmv").string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int graph = Open("long.wmv");
  ASSERT_NE(graph, -1) << log_;
  ASSERT_EQ(PlayMovieToGraph(graph, 1), 0);
  std::int64_t most = 0;
  // 120 game frames pull 2 s of sound.
  for (int frame = 0; frame < 120; ++frame) {
    Frame(graph);
    // The backlog is compared with multiples of 44100, so 44100 * 5 is five seconds at the output
    // rate.
    most = std::max(most, movie::SoundBacklogFrames(graph));
  }
  // Over 5 s shows the player read well past the pictures; at most 10 s shows the queue is capped.
  EXPECT_GT(most, 44100 * 5) << "the pictures ended and the player read the sound on";
  EXPECT_LE(most, 44100 * 10) << "at most 10 s of sound waits";
  // The log must name the file, so the condition is reported.
  EXPECT_NE(log_.find("long.wmv"), std::string::npos) << log_;
}

TEST_F(MovieTest, BrokenFilesAreRefusedOrEndWithoutHanging) {
  // A file of one repeated byte, with no movie structure at all.
  Write("garbage.wmv", std::string(5000, '\x5a'));
  EXPECT_EQ(Open("garbage.wmv"), -1);
  EXPECT_NE(log_.find("garbage.wmv"), std::string::npos) << log_;
  EXPECT_EQ(Open("missing.wmv"), -1);
  // A -1 handle is answered with -1, not with an error.
  EXPECT_EQ(GetMovieStateToGraph(-1), -1);

  // The skip comes after the garbage and missing-file checks, so those run even without ffmpeg.
  if (!MakeMovie("op.wmv")) GTEST_SKIP() << "ffmpeg is not installed";
  std::ifstream in(dir_.path() / "op.wmv", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cut short: header only, and a part of the data.
  for (std::size_t keep : {std::size_t{600}, bytes.size() / 3}) {
    Write("cut.wmv", bytes.substr(0, keep));
    const int graph = Open("cut.wmv");
    // Being refused at open is as good an outcome as ending during play.
    if (graph == -1) continue;
    PlayMovieToGraph(graph, 1);
    int frames = 0;
    while (Frame(graph) == 1 && frames < 600) ++frames;
    EXPECT_LT(frames, 600) << "a cut movie ends (kept " << keep << " bytes)";
  }
  // Damaged in the middle: bytes overwritten after the header.
  std::string damaged = bytes;
  // Overwrites every seventh byte from a quarter to half of the file, leaving the header intact.
  for (std::size_t i = damaged.size() / 4; i < damaged.size() / 2; i += 7) damaged[i] = '\xff';
  Write("damaged.wmv", damaged);
  const int graph = Open("damaged.wmv");
  if (graph != -1) {
    PlayMovieToGraph(graph, 1);
    int frames = 0;
    while (Frame(graph) == 1 && frames < 600) ++frames;
    EXPECT_LT(frames, 600) << "a damaged movie ends";
  }
}

// FFmpeg's libraries are opened at run time, each function looked up in its own library;
// what is missing is named, the library and the function.
TEST(FfmpegLibraryTest, NamesTheLibraryOrFunctionThatIsMissing) {
  // Five names are expected, with libavutil first and libavcodec fourth; rfind(prefix, 0) == 0
  // tests for a prefix.
  const std::vector<std::string> installed = movie::DefaultFfmpegLibraryNames();
  ASSERT_EQ(installed.size(), 5u);
  EXPECT_EQ(installed[0].rfind("libavutil.so.", 0), 0u) << installed[0];
  EXPECT_EQ(installed[3].rfind("libavcodec.so.", 0), 0u) << installed[3];
  // An empty string means every library and function was found.
  EXPECT_EQ(movie::FfmpegLoadProblem(installed), "") << "the libraries the game was built with are installed";
  // Copies the installed list with one entry replaced.
  auto with = [&installed](std::size_t index, const std::string& name) {
    std::vector<std::string> names = installed;
    names[index] = name;
    return names;
  };
  const struct {
    std::vector<std::string> names;
    std::string problem;
  } cases[] = {
      {with(0, "libvq-absent-util.so.1"), "FFmpeg's library libvq-absent-util.so.1 could not be loaded ("},
      {with(3, "libvq-absent-codec.so.1"), "FFmpeg's library libvq-absent-codec.so.1 could not be loaded ("},
      {with(4, "libvq-absent-format.so.1"), "FFmpeg's library libvq-absent-format.so.1 could not be loaded ("},
      // libm opens, but holds none of FFmpeg: the first function wanted of it is named.
      {std::vector<std::string>(5, "libm.so.6"), "FFmpeg's library libm.so.6 has no function av_strerror"},
      // The scaler's functions are looked for in the scaler, not in a library that depends on it.
      {with(2, "libm.so.6"), "FFmpeg's library libm.so.6 has no function sws_getCachedContext"},
      {std::vector<std::string>(installed.begin(), installed.end() - 1), "FFmpeg needs 5 libraries, 4 were named"},
  };
  // Only the prefix is compared, because the text after the opening parenthesis is the loader's
  // own error message.
  for (const auto& row : cases) {
    const std::string problem = movie::FfmpegLoadProblem(row.names);
    EXPECT_EQ(problem.substr(0, row.problem.size()), row.problem) << problem;
  }
}

// The names the loader takes are put back whatever the test's end.
class ffmpegNames {
 public:
  explicit ffmpegNames(const std::vector<std::string>& names) { movie::SetFfmpegLibraryNames(names); }
  ~ffmpegNames() { movie::SetFfmpegLibraryNames({}); }
  // Copying is deleted so the names are restored only once, by a single destructor.
  ffmpegNames(const ffmpegNames&) = delete;
  ffmpegNames& operator=(const ffmpegNames&) = delete;
};

TEST_F(MovieTest, WithoutFfmpegMoviesAreRefusedAndTheReasonIsLoggedOnce) {
  if (!MakeMovie("op.wmv")) GTEST_SKIP() << "ffmpeg is not installed";
  {
    std::vector<std::string> names = movie::DefaultFfmpegLibraryNames();
    names[3] = "libvq-absent-codec.so.1";
    const ffmpegNames absent(names);
    EXPECT_EQ(Open("op.wmv"), -1);
    // The second open must be refused again without adding another log line naming the library.
    EXPECT_EQ(Open("op.wmv"), -1);
    std::size_t mentions = 0;
    std::istringstream lines(log_);
    for (std::string line; std::getline(lines, line);)
      mentions += line.find("libvq-absent-codec.so.1") != std::string::npos;
    // Counts log lines, not occurrences, naming the missing library.
    EXPECT_EQ(mentions, 1u) << "one error for all movies:\n" << log_;
    EXPECT_NE(log_.find("movies cannot be played: FFmpeg's library libvq-absent-codec.so.1 could not be loaded"),
              std::string::npos)
        << log_;
  }
  const int graph = Open("op.wmv");
  EXPECT_NE(graph, -1) << "the same file plays once the libraries are found\n" << log_;
  // A reopened movie again has its first picture ready before play.
  EXPECT_EQ(movie::FramesShown(graph), 1);
}

}  // namespace
}  // namespace vq::test
