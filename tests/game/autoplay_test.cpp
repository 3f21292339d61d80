// The whole demo, end to end, headless: the executable's autopilot (--autoplay) plays from
// the logo through New game, stages 0 to 8 with their maps, bosses, scenarios and results,
// the ending and back to the title; a careless autopilot with no stock ends in the game
// over. Each run starts from a folder without a save file; the autopilot's log lines say
// which screen, map and result came when, and the save file it leaves is read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/save.h"
#include "support/test_support.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

struct autoplayRun {
  int exitCode = -1000;
  std::string log;
  std::vector<std::string> events;  // "screen title", "map mp00001", "stage 0 result", ...
  std::vector<long long> frames;    // the frame of each event
  bool saveWritten = false;
  int highScore = -1, stageReached = -1;
  bool gameCleared = false;
};

// Runs the game in a folder whose data/ links to the demo's content (so the save file
// lands in the folder), with config.ini holding `config` when it is not empty.
autoplayRun RunAutoplay(const std::string& arguments, const std::string& config = "") {
  autoplayRun run;
  test::TempDir dir;
  fs::create_directories(dir.path() / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(VQ_GAME_DIR) / "data")) {
    if (e.path().filename() != "savedata.dat") fs::create_symlink(e.path(), dir.path() / "data" / e.path().filename());
  }
  if (!config.empty()) test::WriteFile(dir.path() / "config.ini", config);
  const fs::path logFile = dir.path() / "log.txt";
  const std::string command = std::string("\"") + VQ_GAME_EXECUTABLE + "\" --data-dir \"" + dir.path().string() +
                              "\" --headless --verbose " + arguments + " > /dev/null 2> \"" + logFile.string() + "\"";
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  {
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
  }
  std::istringstream lines(run.log);
  std::string line;
  const std::string marker = "[info] autoplay: frame ";
  while (std::getline(lines, line)) {
    if (line.rfind(marker, 0) != 0) continue;
    std::size_t end = 0;
    const long long frame = std::stoll(line.substr(marker.size()), &end);
    run.frames.push_back(frame);
    run.events.push_back(line.substr(marker.size() + end + 2));  // after "N: "
  }
  const fs::path save = dir.path() / "data" / "savedata.dat";
  run.saveWritten = fs::is_regular_file(save);
  if (run.saveWritten) {
    std::ifstream in(save, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    session.Reset();
    ApplySaveFileBytes(bytes.str());
    run.highScore = highScore;
    run.stageReached = stageReached;
    run.gameCleared = gameCleared;
  }
  return run;
}

std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& e : events) text += "  " + e + "\n";
  return text;
}

// Far more frames than a run takes: a stuck autopilot ends here instead of hanging the suite.
constexpr const char* kFrameLimit = "--frames 60000";

TEST(AutoplayTest, PlaysTheDemoFromTheTitleThroughEveryStageToTheEndingAndBack) {
  const autoplayRun run = RunAutoplay(std::string("--autoplay ") + kFrameLimit);
  ASSERT_EQ(run.exitCode, 0) << run.log;

  // New game from the title; stage 0 has no weapon select, every later stage opens with one;
  // each stage's maps in order, its result, and after the result of stage 8 the ending.
  std::vector<std::string> expected = {"screen logo", "screen opening", "screen title", "screen game"};
  const std::vector<std::vector<std::string>> maps = {
      {"mp00001", "mp00002"}, {"mp01001", "mp01002", "mp01003"},
      {"mp02001", "mp02002"}, {"mp03001", "mp03002"},
      {"mp04001", "mp04002"}, {"mp05001", "mp05002"},
      {"mp06001", "mp06002"}, {"mp07001", "mp07002"},
      {"mp08001", "mp08002"},
  };
  for (int stage = 0; stage <= 8; ++stage) {
    if (stage > 0) {
      expected.push_back("screen weapon select");
      expected.push_back("screen game");
    }
    for (const std::string& map : maps[stage]) expected.push_back("map " + map);
    expected.push_back("stage " + std::to_string(stage) + " result");
  }
  expected.push_back("screen ending");
  expected.push_back("screen title");
  expected.push_back("back on the title after the game; ending");
  EXPECT_EQ(run.events, expected) << "the run went:\n" << Joined(run.events);

  // The result of stage 8 recorded the game as cleared; the bonuses and kills made a score.
  EXPECT_TRUE(run.saveWritten);
  EXPECT_TRUE(run.gameCleared);
  EXPECT_EQ(run.stageReached, 8);
  EXPECT_GT(run.highScore, 0);
  // The demo plays without a single complaint about its content.
  EXPECT_EQ(run.log.find("[warning]"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("[error]"), std::string::npos) << run.log;

  // Each weapon select took a weapon not taken before while one was offered (the last offer
  // once all were), and every weapon offered was used: each object file of the player's
  // shots, throws, summon and sub-weapons came into play (ch04w01, weapon 8, is offered only
  // on a stage 9, which the demo does not have).
  std::vector<int> taken;
  std::set<std::string> own;
  {
    std::istringstream lines(run.log);
    std::string line;
    const std::string weapon = "[info] autoplay: weapon ", object = "[info] autoplay: own object ";
    while (std::getline(lines, line)) {
      if (line.rfind(weapon, 0) == 0) taken.push_back(std::stoi(line.substr(weapon.size())));
      if (line.rfind(object, 0) == 0)
        own.insert(line.substr(object.size(), line.find(' ', object.size()) - object.size()));
    }
  }
  EXPECT_EQ(taken, (std::vector<int>{14, 15, 9, 9, 10, 0, 4, 11})) << "stages 1 to 8";
  for (const char* preset : {"ch000s01", "ch000s05", "ch07w01", "ch01w01", "ch08w01", "ch06w01", "ch05w01"})
    EXPECT_EQ(own.count(preset), 1u) << preset << " never came into play";

  // The frames each stage took, from its first map to its result, for whoever tunes the demo.
  long long start = 0;
  for (std::size_t k = 0; k < run.events.size(); ++k) {
    const std::string& e = run.events[k];
    if (e.size() == 11 && e.rfind("map mp0", 0) == 0 && e.compare(8, 3, "001") == 0) start = run.frames[k];
    if (run.events[k].find(" result") != std::string::npos) {
      std::printf("%s after %lld frames of play\n", run.events[k].c_str(), run.frames[k] - start);
    }
  }
  std::printf("the whole run: %lld frames\n", run.frames.empty() ? 0 : run.frames.back());
}

TEST(AutoplayTest, RecordedAutoplayRunReplaysToTheSameSave) {
  // The autopilot's words go through the input journal: replayed without the autopilot, the
  // run is the same frame for frame. Stage 0 and its result (the save is written as the result
  // screen ends, near frame 3010) are enough to show it, and keep the test short under the
  // sanitizers.
  test::TempDir dir;
  const fs::path record = dir.path() / "autoplay.rec";
  const std::string frames = "--frames 3100";
  const autoplayRun played = RunAutoplay("--autoplay --record \"" + record.string() + "\" " + frames);
  ASSERT_EQ(played.exitCode, 0);
  ASSERT_NE(std::find(played.events.begin(), played.events.end(), "stage 0 result"), played.events.end())
      << Joined(played.events);
  ASSERT_TRUE(played.saveWritten);
  ASSERT_EQ(played.stageReached, 1);
  const autoplayRun replayed = RunAutoplay("--replay \"" + record.string() + "\" " + frames);
  ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
  EXPECT_TRUE(replayed.events.empty()) << "no autopilot ran";
  ASSERT_TRUE(replayed.saveWritten);
  EXPECT_EQ(replayed.stageReached, 1);
  EXPECT_GT(played.highScore, 0);
  EXPECT_EQ(replayed.highScore, played.highScore) << "the same kills, items, time and bonuses";
}

TEST(AutoplayTest, GameOverWithNoStockLeadsThroughTheGameOverBackToTheTitle) {
  // No stock: the first death ends the game. The careless autopilot walks into the enemies.
  const autoplayRun run = RunAutoplay(std::string("--autoplay-careless ") + kFrameLimit, "[Game_Config]\nStock = 0\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::vector<std::string> expected = {
      "screen logo", "screen opening",   "screen title", "screen game",
      "map mp00001", "screen game over", "screen title", "back on the title after the game; ending",
  };
  EXPECT_EQ(run.events, expected) << "the run went:\n" << Joined(run.events);
  // The game over wrote the save: the stage played is recorded, nothing is cleared.
  EXPECT_TRUE(run.saveWritten);
  EXPECT_FALSE(run.gameCleared);
  EXPECT_EQ(run.stageReached, 0);
}

}  // namespace
}  // namespace vq
