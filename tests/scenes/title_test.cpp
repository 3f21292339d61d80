// The opening and title scenes on the headless backend, driven by replayed input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/movie/movie_player.h"
#include "scenes/opening.h"
#include "core/scene_links.h"
#include "scenes/title.h"
#include "scene_test_support.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::CMarkerScene;
using test::kButton2;
using test::kButton3;
using test::kDecide;
using test::kDown;
using test::kLeft;
using test::kRight;
constexpr int kTitleFadeFrames = 29;  // 255 / 9, rounded up

class TitleTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    test::RegisterMarkers({SceneId::Opening, SceneId::Title, SceneId::Game, SceneId::StageSelect, SceneId::Omake});
    RegisterScene(SceneId::Option, nullptr);  // a screen this build lacks
  }

  // Plays the title with these pad words after its fade-in (one per frame, then idle).
  SceneId RunTitle(std::vector<std::uint32_t> afterFade) {
    test::ReplayWords(dir_.path(), test::After(kTitleFadeFrames, afterFade));
    CTitle title;
    std::unique_ptr<CScene> next = title.Run();
    const test::CMarkerScene* marker = test::Marker(next);
    return marker ? marker->id : SceneId::Ending;
  }
};

TEST_F(TitleTest, MenuItemsLeadToTheirScenes) {
  struct Case {
    const char* what;
    int stageReached;
    bool cleared;
    std::vector<std::uint32_t> input;
    SceneId expected;
  };
  const std::vector<Case> cases = {
      {"decide on the first item", 0, false, {kDecide}, SceneId::Game},
      {"a recorded stage puts the cursor on stage select", 3, false, {kDecide}, SceneId::StageSelect},
      {"a held direction moves once", 0, false, {kDown, kDown, kDown, 0, kDecide}, SceneId::StageSelect},
      {"a missing screen brings the title back", 0, false, {kDown, 0, kDown, 0, kDecide}, SceneId::Title},
      {"button 3 returns to the opening", 0, false, {kButton3}, SceneId::Opening},
      {"left does nothing before the game is cleared", 0, false, {kLeft, 0, kDecide}, SceneId::Game},
      {"the extras column once cleared", 0, true, {kLeft, 0, kDecide}, SceneId::Omake},
  };
  for (const Case& c : cases) {
    stageReached = c.stageReached;
    gameCleared = c.cleared;
    EXPECT_EQ(RunTitle(c.input), c.expected) << c.what;
  }
}

// The extras entry is drawn only once the game is cleared; selecting it takes the
// highlight off the items.
TEST_F(TitleTest, ExtrasEntryAppearsOnceTheGameIsCleared) {
  test::WritePicture(dir_.path(), "data/system/menu.png", 256, 448);
  auto selectedItems = [](const std::vector<platform::Quad2D>& frame) {
    int selected = 0;
    for (int k = 0; k < 4; ++k) {
      for (const platform::Quad2D& quad : test::QuadsAt(frame, 320, 340.0f + 32 * k)) selected += quad.u[0] == 0.0f;
    }
    return selected;
  };

  gameCleared = false;
  EXPECT_EQ(RunTitle({kLeft, 0, kDecide}), SceneId::Game);
  EXPECT_TRUE(test::QuadsAt(platform::HeadlessLastFrame(), 122, 372).empty()) << "no extras before clearing";
  EXPECT_EQ(selectedItems(platform::HeadlessLastFrame()), 1);

  gameCleared = true;
  EXPECT_EQ(RunTitle({kDecide}), SceneId::Game);
  auto extras = test::QuadsAt(platform::HeadlessLastFrame(), 122, 372);
  ASSERT_EQ(extras.size(), 1u);
  EXPECT_FLOAT_EQ(extras[0].u[0], 0.5f) << "the normal image while the items column is active";
  EXPECT_FLOAT_EQ(extras[0].v[0], 224.0f / 448.0f);

  EXPECT_EQ(RunTitle({kLeft, 0, kDecide}), SceneId::Omake);
  extras = test::QuadsAt(platform::HeadlessLastFrame(), 122, 372);
  ASSERT_EQ(extras.size(), 1u);
  EXPECT_FLOAT_EQ(extras[0].u[0], 0.0f) << "the selected image";
  EXPECT_EQ(selectedItems(platform::HeadlessLastFrame()), 0) << "no item is highlighted";

  // Right goes back to the items, whatever item the cursor was on.
  stageReached = 2;
  EXPECT_EQ(RunTitle({kLeft, 0, kRight, 0, kDecide}), SceneId::StageSelect);
}

// Reaching the last stage is not clearing the game: the save of a player who got to
// stage 8 without beating it offers no extras.
TEST_F(TitleTest, StageEightReachedButNotClearedOffersNoExtras) {
  test::WritePicture(dir_.path(), "data/system/menu.png", 256, 448);
  struct Case {
    const char* what;
    int recorded;  // the stage the save records; above 8 the game is cleared
    bool extras;
    SceneId leftThenDecide;
  };
  const Case cases[] = {
      {"stage 8 reached", 8, false, SceneId::StageSelect},
      {"the game cleared", 9, true, SceneId::Omake},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.path() / "data" / "savedata.dat");
    gameCleared = false;
    WriteSaveData(c.recorded);
    stageReached = 0;
    gameCleared = false;
    LoadSaveData();
    ASSERT_EQ(stageReached, 8);
    ASSERT_EQ(gameCleared, c.extras);
    EXPECT_EQ(RunTitle({kLeft, 0, kDecide}), c.leftThenDecide);
    EXPECT_EQ(test::QuadsAt(platform::HeadlessLastFrame(), 122, 372).size(), c.extras ? 1u : 0u) << "the extras entry";
  }
}

TEST_F(TitleTest, IdleTitleReturnsToTheOpeningAfter3600Frames) {
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  // Other buttons do not count as activity; only cursor moves would.
  EXPECT_EQ(RunTitle({0, kButton2, 0, kButton2}), SceneId::Opening);
  // Frame 3600 reaches the timeout and already fades by 9: 29 fade-out frames from there.
  EXPECT_EQ(platform::HeadlessFlipCount() - flipsBefore, 3599u + 29u);
}

TEST_F(TitleTest, DecideIsIgnoredDuringTheFadeIn) {
  const auto path = dir_.path() / "early.rec";
  {
    std::ofstream out(path);
    out << "10\n0\n10\n";  // decide pressed and released inside the fade-in, then nothing
  }
  ASSERT_TRUE(StartInputReplay(path.string()));
  CTitle title;
  auto next = title.Run();
  auto* marker = dynamic_cast<CMarkerScene*>(next.get());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Opening) << "only the idle timeout ended the title";
}

TEST_F(TitleTest, QuitItemEndsTheProcessWithZero) {
  EXPECT_EXIT(RunTitle({kDown, 0, kDown, 0, kDown, 0, kDecide}), ::testing::ExitedWithCode(0), "");
}

TEST(OpeningTest, MovieVolumeFollowsTheMusicSetting) {
  const int table[][2] = {{100, 10000}, {150, 10000}, {40, 8011}, {10, 5000}, {1, 0}, {0, 0}, {-5, 0}};
  for (const auto& row : table) EXPECT_EQ(MovieVolumeFromPercent(row[0]), row[1]) << "percent " << row[0];
}

// The opening's data folder is `dir`; the title that follows it is a marker scene.
void StartOpeningBeforeTitle(const test::TempDir& dir) {
  SetDataRoot(dir.path().string());
  test::StartHeadlessPlatform();
  RegisterScene(SceneId::Title,
                [](int) -> std::unique_ptr<CScene> { return std::make_unique<CMarkerScene>(SceneId::Title, 0); });
  ResetInput();
}

// One second of a test picture with a tone (about 60 frames of play) as the opening movie
// in `dir`'s data folder; false when the ffmpeg program is not installed.
bool WriteOpeningMovie(const test::TempDir& dir) {
  const std::filesystem::path movie = dir.path() / "data" / "movie" / "Vellmora2_op_j.wmv";
  std::filesystem::create_directories(movie.parent_path());
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i \"testsrc=size=160x96:rate=15:duration=1\" -f lavfi -i "
      "\"sine=frequency=440:sample_rate=22050:duration=1\" -c:v wmv2 -c:a wmav2 -b:a 64k \"" +
      movie.string() + "\" > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(OpeningTest, UnplayableMovieEndsOnItsFirstFrame) {
  test::TempDir dir;
  StartOpeningBeforeTitle(dir);
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  COpening opening;
  auto next = opening.Run();
  auto* marker = dynamic_cast<CMarkerScene*>(next.get());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Title);
  EXPECT_EQ(platform::HeadlessFlipCount(), flipsBefore) << "no frame of a movie that does not play";
  SetDataRoot(".");
}

// Without FFmpeg's libraries the opening movie cannot play: the opening ends at once, as for
// a broken file, with one error that names the missing library.
TEST(OpeningTest, WithoutFfmpegTheOpeningEndsOnItsFirstFrame) {
  test::TempDir dir;
  if (!WriteOpeningMovie(dir)) GTEST_SKIP() << "ffmpeg is not installed";
  StartOpeningBeforeTitle(dir);
  std::string log;
  SetLogSink([&log](LogLevel, const std::string& line) { log += line + "\n"; });
  std::vector<std::string> names = movie::DefaultFfmpegLibraryNames();
  names[4] = "libvq-absent-format.so.1";
  movie::SetFfmpegLibraryNames(names);
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  std::unique_ptr<CScene> next;
  {
    COpening opening;
    next = opening.Run();
  }
  movie::SetFfmpegLibraryNames({});
  SetLogSink({});
  auto* marker = dynamic_cast<CMarkerScene*>(next.get());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Title);
  EXPECT_EQ(platform::HeadlessFlipCount(), flipsBefore) << "no frame of a movie that does not play";
  EXPECT_NE(log.find("movies cannot be played: FFmpeg's library libvq-absent-format.so.1 could not be loaded"),
            std::string::npos)
      << log;
  SetDataRoot(".");
}

TEST(OpeningTest, ADecideHeldWhenAPlayingMovieStartsDoesNotSkipIt) {
  test::TempDir dir;
  if (!WriteOpeningMovie(dir)) GTEST_SKIP() << "ffmpeg is not installed";
  StartOpeningBeforeTitle(dir);
  // Decide is pressed in the frame before the opening (the logo's last), held through its
  // first 20 frames, released for two, and pressed anew in frame 23.
  std::vector<std::uint32_t> words = {0, kDecide};
  words.insert(words.end(), 20, kDecide);
  words.insert(words.end(), {0, 0, kDecide});
  const auto path = dir.path() / "input.rec";
  {
    std::ofstream out(path);
    for (std::uint32_t word : words) out << std::hex << word << "\n";
  }
  ASSERT_TRUE(StartInputReplay(path.string()));
  UpdateInput();
  UpdateInput();
  ASSERT_EQ(GetButton(gameButton::Decide), 1) << "newly pressed in the frame before the opening";
  COpening opening;
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  auto next = opening.Run();
  StopInputReplay();
  auto* marker = dynamic_cast<CMarkerScene*>(next.get());
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Title);
  EXPECT_EQ(platform::HeadlessFlipCount() - flipsBefore, 22u)
      << "the movie played on while decide was held and ended at the new press in frame 23";
  SetDataRoot(".");
}

}  // namespace
}  // namespace vq
