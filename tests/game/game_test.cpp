// The stage play scene on small fixture maps, driven by replayed pad words: map jumps,
// death and retry, the pause menu and the play clock, the result screen, the save at every
// scene end, and the boss gauge across storage reuse.
#include <chrono>
#include <cmath>
#include <filesystem>

#include "core/config.h"
#include "core/frame.h"
#include "core/save.h"
#include "core/score.h"
#include "game/content_watch.h"
#include "game/result_tally.h"
#include "game_fixture.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "object/object_ref.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/text.h"
#include "player/player.h"
#include "stage/map.h"
#include "support/definition_text.h"

namespace vq::test {
namespace {

// A plain map: start at (100, 0), camera behind it, no model (a flat fallback floor).
std::string Setting(int startX, const std::string& extra = "", int bossMap = 0) {
  return "default_point = " + std::to_string(startX) + ",0,0,1\ndefault_camerapoint = " + std::to_string(startX) +
         ",40,-520\nboss_map = " + std::to_string(bossMap) + "\n" + extra;
}

// A jump zone around x (from x - 30 to x + 30, y -50..200) to target, arriving at arrivalX
// with this facing field (2: facing left).
std::string Jump(int index, int x, const std::string& target, int arrivalX, int facingField = 2) {
  return "jump_map_point_" + std::to_string(index) + " = " + target + "," + std::to_string(arrivalX) + ",0,0," +
         std::to_string(x - 30) + ",-50,0," + std::to_string(x + 30) + ",200,0," + std::to_string(arrivalX) +
         ",40,-520," + std::to_string(facingField) + "\n";
}

class StagePlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Define("marker_a", Srb("HP = 10", {kStill}));
    Define("marker_b", Srb("HP = 10", {kStill}));
    Define("bossy", Srb("HP = 50\nmotion_dead = 1",
                        {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,20,10,20\n",
                         "loopstate = 9\nanime_interval = 3\nanime_total = 2\nanime = 0,0\n"}));
    Define("successor", Srb("HP = 77", {kStill}));
    LoadCommon();
    // Stage 1: the first map sends the player on at once; the second is a plain room.
    WriteMap("mp01001", Setting(100), "jump_map_point_total = 1\n" + Jump(0, 100, "mp01002", 500),
             {"marker_a,0,150,0,0,0,0"});
    WriteMap("mp01002", Setting(300), "jump_map_point_total = 0\n", {"marker_b,0,350,0,0,0,0"});
    // Stage 2: a plain room. Stage 3: a room whose entry scenario waits 120 frames.
    WriteMap("mp02001", Setting(100), "jump_map_point_total = 0\n", {});
    WriteMap("mp03001", Setting(100, "call_scenario = 5,1\n"), "jump_map_point_total = 0\n", {});
    WriteData("data/scenario/5.sce", "player_control_on\nwait,120\nend\n");
    // Stage 4: a boss room; the boss spawns into slot 0 on the first frame.
    WriteMap("mp04001", Setting(100, "", 1), "jump_map_point_total = 0\n", {"bossy,0,160,0,0,0,0"});
  }

  // Holds the developer chord's keyboard keys for the whole run.
  void HoldChordKeys() {
    for (int key : CGame::kChordKeys) platform::HeadlessDevices().keys[key] = 1;
  }

  // The frames of one map visit (by map load count).
  std::vector<frameRecord> Visit(int load) const {
    std::vector<frameRecord> out;
    for (const frameRecord& r : frames_) {
      if (r.loads == load && !r.result) out.push_back(r);
    }
    return out;
  }
};

// Leaves a stage through the pause menu's return to the title after `frames` idle frames.
std::vector<std::uint32_t> QuitAfter(int frames) {
  return Hold(frames, 0) + Hold(1, kPause) + Hold(1, 0) + Hold(1, kDown) + Hold(1, 0) + Hold(1, kDown) + Hold(1, 0) +
         Hold(1, kDecide) + Hold(40, 0);
}

TEST_F(StagePlayTest, ScriptsTheObjectsCanStartHaveTheirMessagesPreparedWithTheMap) {
  // An object whose touch starts script 6 (item kind 10, script number in the first state
  // field); script 7 is started by nothing.
  Define("teller", Srb("HP = 10",
                       {std::string(kStill) + "detection_itemget = 0,10,10,10,10\ndetection_itemget_state = 6,1,0\n"}));
  LoadCommon();
  WriteData("data/scenario/6.sce", "m,\x8A\x60\x8A\x61@\x8A\x62\npause\n");
  WriteData("data/scenario/7.sce", "m,\x8A\x63\npause\n");
  SetFontSize(0);
  const CGame game(2);
  EXPECT_EQ(PrepareText("\x8A\x60\x8A\x61\x8A\x62", 0), 0) << "script 6 was prepared as the map loaded";
  EXPECT_EQ(PrepareText("\x8A\x63", 0), 1) << "script 7 was not";
}

TEST_F(StagePlayTest, MapJumpLandsAtTheArrivalPointAndDropsTheOldMapsObjects) {
  Replay(QuitAfter(60));
  EXPECT_EQ(Play(1), SceneId::Title);
  ASSERT_EQ(weaponSelects_, std::vector<int>({1})) << "stage 1 starts with its weapon select";

  const std::vector<frameRecord> first = Visit(1), second = Visit(2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.front().map, "mp01001");
  EXPECT_TRUE(first.front().pending) << "the start point lies in the jump zone";
  // The fade-in finishes before the fade-out starts: 29 + 29 frames, the last not shown.
  EXPECT_EQ(first.size(), static_cast<std::size_t>(kFadeFrames + kFadeFrames));
  EXPECT_EQ(first.back().fade, 255);
  EXPECT_GE(first.back().objects, 1) << "marker_a lives in the first map";

  EXPECT_EQ(second.front().map, "mp01002");
  EXPECT_FLOAT_EQ(second.front().x, 500.0f) << "arrival point, not the default point 300";
  EXPECT_FALSE(second.front().pending);
  EXPECT_EQ(second.front().fade, 255 - 9) << "the new map fades in";
  EXPECT_EQ(second.front().objects, 1) << "only marker_b, spawned near the arrival point";
}

TEST_F(StagePlayTest, OldMapsObjectsAreGoneAfterTheJump) {
  std::vector<std::string> names;
  onFrame_ = [&](CGame& game, int) {
    if (game.MapLoads() != 2 || !names.empty()) return;
    for (const CObject& o : game.Objects().Objects()) names.push_back(o.preset->name);
  };
  Replay(QuitAfter(60));
  Play(1);
  EXPECT_EQ(names, std::vector<std::string>({"marker_b"}));
}

TEST_F(StagePlayTest, DeathWithStockLeftReloadsTheMapOfTheDeathAtItsStartPoint) {
  HoldChordKeys();
  // In mp01002 (after 58 frames of the first map and 40 of the second), chord + button 1
  // takes 100 HP; the next frame's death check finds the player dead.
  Replay(Hold(58 + 40, 0) + Hold(1, kButton3 | kCancel) + Hold(1, 0) + Hold(84, 0) + QuitAfter(40));
  EXPECT_EQ(Play(1), SceneId::Title);

  const std::vector<frameRecord> died = Visit(2), after = Visit(3);
  ASSERT_FALSE(died.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(died.back().health, 0);
  EXPECT_EQ(after.front().map, "mp01002") << "the map of the death, not the stage's first map";
  EXPECT_FLOAT_EQ(after.front().x, 300.0f) << "its default point: the arrival point is cleared";
  EXPECT_EQ(after.front().lives, settings.stock - 1);
  EXPECT_EQ(after.front().health, 100);
  // The frame with the fatal blow is flipped, then the 84 frames of the death fade.
  EXPECT_EQ(after.front().flips - died.back().flips, 1u + kDeathFadeFrames);
  EXPECT_EQ(weaponSelects_, std::vector<int>({1})) << "no weapon select after a death";
}

TEST_F(StagePlayTest, DeathWithNoStockLeftEndsInGameOverAndSavesTheStage) {
  settings.stock = 0;
  stageReached = 6;
  HoldChordKeys();
  Replay(Hold(40, 0) + Hold(1, kButton3 | kCancel) + Hold(200, 0));
  EXPECT_EQ(Play(2), SceneId::GameOver);
  EXPECT_EQ(stageReached, 2) << "the stage last played is recorded, also below the one reached";
  stageReached = 0;
  LoadSaveData();
  EXPECT_EQ(stageReached, 2) << "and written to the file";
  EXPECT_EQ(screenFade, 255);
}

TEST_F(StagePlayTest, SaveIsWrittenWithTheCurrentStageAtEverySceneEnd) {
  struct Case {
    const char* what;
    int stage;
    int reachedBefore;
    std::vector<std::uint32_t> input;
    SceneId expected;
    int recorded;
  };
  const std::vector<Case> cases = {
      {"title from stage 2 after stage 6 was reached", 2, 6, QuitAfter(40), SceneId::Title, 2},
      {"title from the second map of stage 1", 1, 0, QuitAfter(80), SceneId::Title, 1},
  };
  for (const Case& c : cases) {
    stageReached = c.reachedBefore;
    std::filesystem::remove(dir_.path() / "data" / "savedata.dat");
    Replay(c.input);
    EXPECT_EQ(Play(c.stage), c.expected) << c.what;
    stageReached = -1;
    LoadSaveData();
    EXPECT_EQ(stageReached, c.recorded) << c.what;
  }
}

TEST_F(StagePlayTest, RetryRestoresTheStageStartScoreAndReloadsTheFirstMap) {
  weaponSelectFrames_ = 30;  // its frames are not play time
  int clockBeforeRetry = -1;
  onFrame_ = [&](CGame& game, int index) {
    if (index == 70) game.AddScore(1234);  // points scored in the second map
    if (game.MapLoads() == 2) clockBeforeRetry = playClock;
  };
  // First map 58 frames, then in mp01002: pause, down, decide on "retry".
  Replay(Hold(58 + 40, 0) + Hold(1, kPause) + Hold(1, 0) + Hold(1, kDown) + Hold(1, 0) + Hold(1, kDecide) +
         Hold(40, 0) + Hold(29 + 58, 0) + QuitAfter(40));
  EXPECT_EQ(Play(1), SceneId::Title);

  const std::vector<frameRecord> retried = Visit(3);
  ASSERT_FALSE(retried.empty());
  EXPECT_EQ(Visit(2).back().score, 1234);
  EXPECT_EQ(highScore, 1234) << "scoring raised the best score";
  EXPECT_EQ(retried.front().map, "mp01001") << "the stage's first map";
  EXPECT_EQ(retried.front().score, 0) << "back to the score the stage started with";
  EXPECT_GT(clockBeforeRetry, 60);
  EXPECT_EQ(retried.front().playClock, 0) << "the play clock starts again after the weapon select";
  EXPECT_EQ(retried.front().health, 100);
  EXPECT_EQ(weaponSelects_, std::vector<int>({1, 1})) << "the weapon select runs again";
}

TEST_F(StagePlayTest, PauseMenuStopsThePlayClockExactlyWhileOpen) {
  // Frame 40 opens, 42 moves the cursor down, 50 closes with button 4; 60 opens again at
  // item 0; 66 closes with decide on "resume".
  Replay(Hold(40, 0) + Hold(1, kPause) + Hold(1, 0) + Hold(1, kDown) + Hold(7, 0) + Hold(1, kPause) + Hold(9, 0) +
         Hold(1, kPause) + Hold(5, 0) + Hold(1, kDecide) + Hold(20, 0) + QuitAfter(0));
  EXPECT_EQ(Play(2), SceneId::Title);
  ASSERT_GT(frames_.size(), 90u);
  EXPECT_FALSE(frames_[39].paused);
  EXPECT_TRUE(frames_[40].paused);
  EXPECT_EQ(frames_[40].pauseCursor, 0);
  EXPECT_EQ(frames_[43].pauseCursor, 1);
  EXPECT_TRUE(frames_[49].paused);
  EXPECT_FALSE(frames_[50].paused) << "button 4 closes the menu";
  EXPECT_TRUE(frames_[60].paused);
  EXPECT_EQ(frames_[60].pauseCursor, 0) << "the menu opens at item 0 every time";
  EXPECT_FALSE(frames_[66].paused);
  EXPECT_EQ(frames_[66].map, "mp02001") << "resume keeps playing the map";
  // The clock counts every frame except those that end with the menu open.
  for (int i = 1; i < 85; ++i) {
    const int advanced = frames_[i].playClock - frames_[i - 1].playClock;
    EXPECT_EQ(advanced, frames_[i - 1].paused ? 0 : 1) << "frame " << i;
    EXPECT_EQ(frames_[i].clockRunning, !frames_[i].paused) << "frame " << i;
  }
}

TEST_F(StagePlayTest, PauseMenuStaysClosedDuringAScenarioAndAPendingMapChange) {
  // Stage 3: the entry scenario runs for 120 frames; pause pressed at 40 is refused, at
  // 150 it opens.
  Replay(Hold(40, 0) + Hold(1, kPause) + Hold(109, 0) + Hold(1, kPause) + Hold(1, 0) + Hold(1, kPause) + QuitAfter(10));
  EXPECT_EQ(Play(3), SceneId::Title);
  ASSERT_GT(frames_.size(), 152u);
  EXPECT_TRUE(frames_[40].scenarioRunning);
  EXPECT_FALSE(frames_[40].paused) << "a running scenario keeps the menu closed";
  EXPECT_FALSE(frames_[150].scenarioRunning);
  EXPECT_TRUE(frames_[150].paused);

  // Stage 1: the map change is pending from the first frame.
  frames_.clear();
  Replay(Hold(5, 0) + Hold(1, kPause) + Hold(1, 0) + Hold(1, kPause) + Hold(60, 0) + QuitAfter(40));
  Play(1);
  const std::vector<frameRecord> first = Visit(1);
  for (const frameRecord& r : first) EXPECT_FALSE(r.paused) << "a pending map change keeps the menu closed";
}

TEST(ResultTallyTest, BonusesFollowTheClockTheCounterTheHealthAndTheNoMissFlag) {
  struct Case {
    const char* what;
    int clock, counter, health;
    bool noMiss;
    int time, counterBonus, life, noMissBonus;
  };
  const Case cases[] = {
      {"health 99", 1000, 0, 99, false, 71000, 0, 9900, 0},
      {"full health", 1000, 0, 100, false, 71000, 0, 15000, 0},
      {"20 minutes: no time bonus", 72000, 0, 0, false, 0, 0, 0, 0},
      {"longer still: never negative", 90000, 0, 1, false, 0, 0, 100, 0},
      {"one frame short of 20 minutes", 71999, 0, 0, false, 1, 0, 0, 0},
      {"counter and no miss", 0, 999, 50, true, 72000, 99900, 5000, 30000},
  };
  for (const Case& c : cases) {
    const resultTally t = ComputeResultTally(c.clock, c.counter, c.health, c.noMiss, 5000, 2000);
    EXPECT_EQ(t.timeBonus, c.time) << c.what;
    EXPECT_EQ(t.counterBonus, c.counterBonus) << c.what;
    EXPECT_EQ(t.lifeBonus, c.life) << c.what;
    EXPECT_EQ(t.noMissBonus, c.noMissBonus) << c.what;
    const int bonuses = c.time + c.counterBonus + c.life + c.noMissBonus;
    EXPECT_EQ(t.total, 5000 + bonuses) << c.what;
    EXPECT_EQ(t.stageScore, 3000 + bonuses) << c.what << ": new total minus the stage's start total";
  }
}

TEST(ResultTallyTest, DigitsAreShownMostSignificantFirstWithLeadingZeros) {
  EXPECT_EQ(DisplayDigit(15000, 5, 0), 1);
  EXPECT_EQ(DisplayDigit(15000, 5, 1), 5);
  EXPECT_EQ(DisplayDigit(15000, 5, 4), 0);
  EXPECT_EQ(DisplayDigit(42, 9, 0), 0);
  EXPECT_EQ(DisplayDigit(42, 9, 7), 4);
  EXPECT_EQ(DisplayDigit(42, 9, 8), 2);
  EXPECT_EQ(DisplayDigit(123456, 5, 0), 2) << "too long: the lowest digits";
}

TEST_F(StagePlayTest, ResultScreenTalliesSavesAndLeadsToTheNextStage) {
  stageStartScore = 0;
  weaponSelectFrames_ = 30;  // its frames are not play time
  int clockAtGoal = -1, ammoAtGoal = -1;
  onFrame_ = [&](CGame& game, int index) {
    if (index == 50) {
      game.AddScore(700);
      clockAtGoal = playClock;
      ammoAtGoal = game.Player().Ammo();
      game.RequestResult();
    }
  };
  Replay(Hold(800, 0) + QuitAfter(40));
  EXPECT_EQ(Play(2), SceneId::Title);

  std::vector<frameRecord> result;
  for (const frameRecord& r : frames_) {
    if (r.result) result.push_back(r);
  }
  // 550 frames of tally, then the fade from alpha 80 to black by 2: 87 frames shown.
  ASSERT_EQ(result.size(), 550u + 87u);
  EXPECT_EQ(result[0].fade, 2);
  EXPECT_EQ(result[39].fade, 80) << "the world dims for 40 frames";
  EXPECT_EQ(result[549].fade, 80);
  EXPECT_EQ(result[550].fade, 82);

  // The goal frame's clock is counted when it ends; the result screen does not count.
  const int clock = clockAtGoal + 1;
  const int expected = 700 + (72000 - clock) + ammoAtGoal * 100 + 15000 + 30000;
  const std::vector<frameRecord> next = Visit(2);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next.front().map, "mp03001") << "the next stage's first map";
  EXPECT_EQ(next.front().score, expected);
  EXPECT_EQ(stageStartScore, expected);
  EXPECT_EQ(highScore, expected);
  EXPECT_EQ(weaponSelects_, std::vector<int>({2, 3}));
  EXPECT_EQ(next.front().health, 100);
  EXPECT_EQ(next.front().playClock, 0) << "the next stage's time bonus counts its own frames";
  // The save holds the next stage; the scene end then records the stage played last (3).
  EXPECT_EQ(stageReached, 3);
}

TEST_F(StagePlayTest, ResultOfTheLastStageLeadsToTheEndingAndClearsTheGame) {
  WriteMap("mp08001", Setting(100), "jump_map_point_total = 0\n", {});
  onFrame_ = [&](CGame& game, int index) {
    if (index == 30) game.RequestResult();
  };
  Replay(Hold(800, 0));
  EXPECT_EQ(Play(8), SceneId::Ending);
  EXPECT_TRUE(gameCleared);
  EXPECT_EQ(stageReached, 8);
  EXPECT_EQ(weaponSelects_, std::vector<int>({8})) << "no weapon select after the last stage";
}

TEST_F(StagePlayTest, ResultOfStage9LeadsToTheTitle) {
  WriteMap("mp09001", Setting(100), "jump_map_point_total = 0\n", {});
  onFrame_ = [&](CGame& game, int index) {
    if (index == 30) game.RequestResult();
  };
  Replay(Hold(800, 0));
  EXPECT_EQ(Play(9), SceneId::Title);
  EXPECT_TRUE(gameCleared);
  EXPECT_EQ(weaponSelects_, std::vector<int>({9})) << "no stage follows stage 9";
  for (const frameRecord& r : frames_) EXPECT_EQ(r.loads, 1) << "stage 9's map is not entered again";
}

TEST_F(StagePlayTest, BossGaugeFollowsTheBossNotASuccessorInItsStorage) {
  HoldChordKeys();
  CObject* bossStorage = nullptr;
  CObject* successor = nullptr;
  int killedAt = -1, successorAt = -1;
  onFrame_ = [&](CGame& game, int index) {
    if (CObject* boss = game.Map().SlotObject(0)) bossStorage = boss;
    if (index == 40) killedAt = index;
    if (killedAt >= 0 && successor == nullptr && game.Map().SlotObject(0) == nullptr && bossStorage != nullptr) {
      spawnRecord r;
      r.x = 160;
      successor = game.Objects().SpawnObject(r, LookupPreset("successor"));
      successorAt = index;
    }
  };
  // Frame 40: chord + button 2 kills the object in slot 0.
  Replay(Hold(40, 0) + Hold(1, kButton3 | kButton2) + Hold(60, 0) + QuitAfter(0));
  EXPECT_EQ(Play(4), SceneId::Title);

  ASSERT_GT(frames_.size(), 100u);
  EXPECT_TRUE(frames_[5].bossVisible);
  EXPECT_EQ(frames_[5].bossFigure, 50) << "the gauge starts full at the boss's health";
  ASSERT_NE(successor, nullptr);
  EXPECT_EQ(successor, bossStorage) << "the successor took the boss's storage";
  EXPECT_EQ(frames_[41].bossFigure, 0) << "the boss in its end motion empties the gauge";
  for (int i = successorAt + 1; i < successorAt + 30; ++i) {
    EXPECT_EQ(frames_[i].bossFigure, 0) << "frame " << i << ": the successor (HP 77) is not the boss";
  }
}

}  // namespace
}  // namespace vq::test

namespace vq::test {
namespace {

// --watch: F5 in a stage enters the map again where the player stands, with a definition
// changed on disk taken; without --watch the key does nothing.
TEST_F(StagePlayTest, F5WithWatchReloadsAChangedDefinitionAndKeepsThePlace) {
  for (const bool watch : {false, true}) {
    SCOPED_TRACE(watch ? "watching" : "not watching");
    frames_.clear();
    ClearObjectDefinitions();
    LoadCommon();
    EnableContentWatch(watch);
    const std::filesystem::path srb = dir_.path() / "data" / "object" / "successor.srb";
    const auto written = std::filesystem::last_write_time(srb);
    onFrame_ = [&](CGame&, int index) {
      if (index == 40) {
        WriteData("data/object/successor.srb", Srb("HP = 88", {kStill}));
        std::filesystem::last_write_time(srb, written + std::chrono::seconds(2));
      }
      platform::HeadlessDevices().keys[KEY_INPUT_F5] = index == 40 ? 1 : 0;
    };
    Replay(Hold(30, 0) + Hold(10, kRight) + QuitAfter(60));
    EXPECT_EQ(Play(2), SceneId::Title);
    onFrame_ = nullptr;
    EnableContentWatch(false);
    const objectPreset* successor = LookupPreset("successor");
    ASSERT_NE(successor, nullptr);
    const std::vector<frameRecord> first = Visit(1), second = Visit(2);
    if (!watch) {
      EXPECT_TRUE(second.empty()) << "F5 does nothing without --watch";
      EXPECT_EQ(successor->HP, 77);
      // Put the file back: the watching run starts from HP 77.
      WriteData("data/object/successor.srb", Srb("HP = 77", {kStill}));
      continue;
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty()) << "F5 left the map";
    EXPECT_EQ(second.front().map, "mp02001");
    EXPECT_GT(first.back().x, 100.0f) << "the player walked right before F5";
    EXPECT_FLOAT_EQ(second.front().x, first.back().x) << "entered again where the player stood";
    EXPECT_EQ(successor->HP, 88) << "the changed definition is in effect";
  }
}

}  // namespace
}  // namespace vq::test

namespace vq::test {
namespace {

// The pause menu's retry: open, down to item 1, decide.
std::vector<std::uint32_t> RetryInput() {
  return Hold(1, kPause) + Hold(1, 0) + Hold(1, kDown) + Hold(1, 0) + Hold(1, kDecide);
}

// During the tally the map update runs (a start point in a jump zone asks for the jump
// on every frame) and so does the result's script (97), which may jump. The next stage
// still starts at its own start point, with one weapon select.
TEST_F(StagePlayTest, AJumpRequestedDuringTheResultDoesNotFollowIntoTheNextStage) {
  WriteMap("mp02002", Setting(300), "jump_map_point_total = 0\n", {});
  WriteMap("mp03001", Setting(100), "jump_map_point_total = 0\n", {});
  struct Case {
    const char* what;
    std::string arrangement;  // of mp02001
    std::string resultScript;
  };
  const Case cases[] = {
      {"the map's jump zone", "jump_map_point_total = 1\n" + Jump(0, 100, "mp02002", 777), "end\n"},
      {"the result script's jump_map", "jump_map_point_total = 0\n",
       "jump_map,mp02002,777,0,0,0,0,0,0,0,0,777,40,-520,2\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames_.clear();
    weaponSelects_.clear();
    WriteMap("mp02001", Setting(100), c.arrangement, {});
    WriteData("data/scenario/97.sce", c.resultScript);
    onFrame_ = [&](CGame& game, int index) {
      if (index == 0) game.RequestResult();
    };
    Replay(Hold(700, 0) + QuitAfter(40));
    EXPECT_EQ(Play(2), SceneId::Title);
    const std::vector<frameRecord> next = Visit(2);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front().map, "mp03001");
    EXPECT_FLOAT_EQ(next.front().x, 100.0f) << "the stage's start point, not the jump's arrival (777)";
    EXPECT_EQ(weaponSelects_, std::vector<int>({2, 3})) << "one weapon select per stage";
  }
}

// After a result the counter is 50 whatever was left (lowered, then 50 added), and the
// lives and the no-miss flag carry on into the next stage (a partial reset).
TEST_F(StagePlayTest, AfterAResultTheCounterIs50AndLivesAndTheNoMissFlagCarryOn) {
  HoldChordKeys();
  WriteMap("mp03001", Setting(100), "jump_map_point_total = 0\n", {});
  struct Case {
    const char* what;
    int counterAtGoal;
    bool diedFirst;  // frame 40: chord + button 1 takes all health, the map is entered again
  };
  const Case cases[] = {
      {"a counter above 50 is lowered to 50", 200, false},
      {"a counter below 50 is raised to 50", 10, false},
      {"a full counter, after a lost life", 999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames_.clear();
    weaponSelects_.clear();
    const int goalVisit = c.diedFirst ? 2 : 1;
    int visitFrames = 0;
    onFrame_ = [&](CGame& game, int) {
      if (game.InResultScreen() || game.MapLoads() != goalVisit) return;
      if (++visitFrames == 30) {
        game.Player().AddAmmo(c.counterAtGoal - game.Player().Ammo());
        EXPECT_EQ(game.Player().Ammo(), c.counterAtGoal);
        game.RequestResult();
      }
    };
    Replay(Hold(40, 0) + Hold(1, c.diedFirst ? kButton3 | kCancel : 0) + Hold(900, 0) + QuitAfter(40));
    EXPECT_EQ(Play(2), SceneId::Title);
    const std::vector<frameRecord> next = Visit(goalVisit + 1);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front().map, "mp03001");
    EXPECT_EQ(next.front().ammo, 50);
    EXPECT_EQ(next.front().shownAmmo, 50) << "the HUD shows the new counter at once";
    EXPECT_EQ(next.front().lives, settings.stock - (c.diedFirst ? 1 : 0));
    EXPECT_EQ(next.front().noMiss, !c.diedFirst) << "a life lost in an earlier stage stays lost";
    EXPECT_EQ(next.front().health, 100);
    EXPECT_FLOAT_EQ(next.front().x, 100.0f) << "no arrival record: the start point";
    EXPECT_EQ(weaponSelects_, std::vector<int>({2, 3}));
  }
}

// A retry is a new start of the stage: the lives of the stock, the no-miss flag and a
// counter of 50, whatever was lost, spent or picked up before it.
TEST_F(StagePlayTest, RetryAfterALostLifeGivesBackTheStockTheNoMissFlagAndTheCounter) {
  HoldChordKeys();
  struct Case {
    const char* what;
    int counterChange;  // in the map entered again after the death
  };
  const Case cases[] = {{"after spending ammunition", -30}, {"after picking ammunition up", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames_.clear();
    weaponSelects_.clear();
    bool changed = false;
    onFrame_ = [&](CGame& game, int) {
      if (game.MapLoads() != 2 || changed) return;
      changed = true;
      if (c.counterChange < 0) {
        EXPECT_TRUE(game.Player().SpendAmmo(-c.counterChange));
      } else {
        game.Player().AddAmmo(c.counterChange);
      }
    };
    // Frame 40: chord + button 1 takes all health; after the death fade the map is
    // entered again, and 40 frames into it the pause menu's retry.
    Replay(Hold(40, 0) + Hold(1, kButton3 | kCancel) + Hold(85 + 40, 0) + RetryInput() + Hold(60, 0) + QuitAfter(40));
    EXPECT_EQ(Play(2), SceneId::Title);
    const std::vector<frameRecord> died = Visit(2), retried = Visit(3);
    ASSERT_FALSE(died.empty());
    ASSERT_FALSE(retried.empty());
    EXPECT_EQ(died.back().lives, settings.stock - 1);
    EXPECT_FALSE(died.back().noMiss);
    EXPECT_EQ(died.back().ammo, 50 + c.counterChange);
    EXPECT_EQ(retried.front().map, "mp02001");
    EXPECT_EQ(retried.front().lives, settings.stock) << "the stock again";
    EXPECT_TRUE(retried.front().noMiss);
    EXPECT_EQ(retried.front().ammo, 50);
    EXPECT_EQ(retried.front().shownAmmo, 50);
    EXPECT_EQ(retried.front().health, 100);
    EXPECT_EQ(weaponSelects_, std::vector<int>({2, 2}));
  }
}

// Rules of this engine that the content authors' notes in README.md list.

// stageStartScore is a process-wide value: a play that starts from nothing starts it from
// 0 too, or a retry would restore the total an earlier game left.
TEST_F(StagePlayTest, ANewPlayStartsTheStageScoreFromZeroWhateverAnEarlierGameLeft) {
  stageStartScore = 54321;  // an earlier game's last result
  highScore = 60000;
  onFrame_ = [&](CGame& game, int index) {
    if (index == 40) game.AddScore(300);
  };
  Replay(Hold(50, 0) + RetryInput() + Hold(60, 0) + QuitAfter(40));
  EXPECT_EQ(Play(2), SceneId::Title);
  const std::vector<frameRecord> played = Visit(1), retried = Visit(2);
  ASSERT_FALSE(played.empty());
  ASSERT_FALSE(retried.empty());
  EXPECT_EQ(played.back().score, 300);
  EXPECT_EQ(retried.front().score, 0) << "this play's start, not the earlier game's total";
  EXPECT_EQ(highScore, 60000);
}

// Stage 0 offers no weapons, so its retry shows no (empty) weapon select; on every stage
// the clock starts after the weapon select, whose frames are no play.
TEST_F(StagePlayTest, RetryRunsTheWeaponSelectExceptOnStage0AndStartsTheClockAfterIt) {
  WriteMap("mp00001", Setting(100), "jump_map_point_total = 0\n", {});
  weaponSelectFrames_ = 30;
  struct Case {
    int stage;
    std::vector<int> selects;
  };
  for (const Case& c : {Case{0, {}}, Case{2, {2, 2}}}) {
    SCOPED_TRACE(c.stage);
    frames_.clear();
    weaponSelects_.clear();
    Replay(Hold(50, 0) + RetryInput() + Hold(60, 0) + QuitAfter(40));
    EXPECT_EQ(Play(c.stage), SceneId::Title);
    const std::vector<frameRecord> played = Visit(1), retried = Visit(2);
    ASSERT_FALSE(played.empty());
    ASSERT_FALSE(retried.empty());
    EXPECT_GT(played.back().playClock, 50);
    EXPECT_EQ(weaponSelects_, c.selects);
    EXPECT_EQ(retried.front().playClock, 0);
  }
}

// The boss gauge shows the boss of the map being played: entering another map hides it,
// also a boss map, until that map's own boss spawns.
TEST_F(StagePlayTest, TheBossGaugeGoesWithTheMapOfItsBoss) {
  // mp05001: the boss spawns on the first frame; the start lies in a jump zone to mp05002,
  // another boss map whose slot-0 point is too far away to spawn.
  WriteMap("mp05001", Setting(100, "", 1), "jump_map_point_total = 1\n" + Jump(0, 100, "mp05002", 500),
           {"bossy,0,160,0,0,0,0"});
  WriteMap("mp05002", Setting(300, "", 2), "jump_map_point_total = 0\n", {"bossy,0,5000,0,0,0,0"});
  Replay(Hold(120, 0) + QuitAfter(40));
  EXPECT_EQ(Play(5), SceneId::Title);
  const std::vector<frameRecord> first = Visit(1), second = Visit(2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(first.back().bossVisible);
  EXPECT_EQ(second.front().map, "mp05002");
  for (const frameRecord& r : second) EXPECT_FALSE(r.bossVisible) << "no boss of this map has spawned";
}

// Jump entries that cannot be followed are no zones, and an arrival facing outside 0..2
// keeps the player's facing. The player starts at (0, 0) facing left.
TEST_F(StagePlayTest, UnusableJumpEntriesAreNoZonesAndABadFacingKeepsThePlayers) {
  WriteMap("mp06002", Setting(300), "jump_map_point_total = 0\n", {});
  struct Case {
    const char* what;
    std::string arrangement;
    bool jumps;
    int facingAfter;
  };
  const std::string one = "jump_map_point_total = 1\n";
  const Case cases[] = {
      {"a missing entry is no zone at the origin", one, false, 1},
      {"a target that is no map name", one + Jump(0, 0, "../mp06002", 500, 1), false, 1},
      {"facing field 0 keeps", one + Jump(0, 0, "mp06002", 500, 0), true, 1},
      {"facing field 1 faces right", one + Jump(0, 0, "mp06002", 500, 1), true, 0},
      {"facing field 2 faces left", one + Jump(0, 0, "mp06002", 500, 2), true, 1},
      {"facing field 4 keeps", one + Jump(0, 0, "mp06002", 500, 4), true, 1},
      {"facing field -1 keeps", one + Jump(0, 0, "mp06002", 500, -1), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames_.clear();
    WriteMap("mp06001", "default_point = 0,0,0,2\ndefault_camerapoint = 0,40,-520\nboss_map = 0\n", c.arrangement, {});
    Replay(Hold(80, 0) + QuitAfter(40));
    EXPECT_EQ(Play(6), SceneId::Title);
    const std::vector<frameRecord> first = Visit(1), second = Visit(2);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().facing, 1);
    EXPECT_FLOAT_EQ(first.front().y, 0.0f);
    if (!c.jumps) {
      EXPECT_TRUE(second.empty()) << "no jump";
      EXPECT_FALSE(first.back().pending);
      continue;
    }
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front().map, "mp06002");
    EXPECT_FLOAT_EQ(second.front().x, 500.0f);
    EXPECT_EQ(second.front().facing, c.facingAfter);
  }
}

}  // namespace
}  // namespace vq::test
