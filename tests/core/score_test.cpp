// Scores: kept within 0..kMaxScore however large the points (an object SCORE of 2147483647
// once wrapped the running score to -2147483499 and then to 148), in the running score, in
// the result's total, and at load of an object's SCORE, which names file, line and key.
#include "core/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/result_tally.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

TEST(ScoreTest, AddingSaturatesWithinTheRange) {
  const struct {
    int score, points, sum;
  } cases[] = {
      {0, 150, 150},
      {999999000, 999, 999999999},
      {999999000, 1000, 999999999},
      {0, 2147483647, 999999999},
      {999999999, 2147483647, 999999999},
      {500, -600, 0},
      {0, -2147483647 - 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(AddToScore(c.score, c.points), c.sum) << c.score << " + " << c.points;
  // Three huge awards in a row stay at the top instead of wrapping.
  int running = 0;
  for (int i = 0; i < 3; ++i) running = AddToScore(running, 2147483647);
  EXPECT_EQ(running, kMaxScore);
}

TEST(ScoreTest, TheResultTotalStopsAtTheTop) {
  // Every bonus: time 72000 - 0, counter 999 x 100, life 15000, no miss 30000.
  const resultTally t = ComputeResultTally(0, 999, 100, true, kMaxScore - 1000, 5);
  EXPECT_EQ(t.total, kMaxScore);
  EXPECT_EQ(t.stageScore, kMaxScore - 5);
  const resultTally low = ComputeResultTally(0, 0, 0, false, 100, 100);
  EXPECT_EQ(low.total, 72100);
}

class PresetScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(dir_.path().string());
    SetLogSink([this](LogLevel level, const std::string& line) {
      if (level == LogLevel::Warning) warnings_.push_back(line);
    });
  }
  void TearDown() override {
    SetLogSink({});
    SetDataRoot(".");
  }
  test::TempDir dir_;
  std::vector<std::string> warnings_;
};

// A SCORE that the game could not count or show is named with file, line and key and
// saturates to the nearest end of 0..999999999; one that fits is taken silently.
TEST_F(PresetScoreTest, ScoresOutsideTheRangeAreWarnedAboutAndSaturate) {
  const struct {
    const char* value;
    int score;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"150", 150, nullptr},
      {"999999999", 999999999, nullptr},
      {"150 points", 150, nullptr},
      {"2147483647", 999999999, "data\\object\\en_x.srb:3: SCORE: 2147483647 is outside 0..999999999; 999999999"},
      {"99999999999999", 999999999, "SCORE: 99999999999999 is outside 0..999999999; 999999999 is used"},
      {"1000000000", 999999999, "is outside 0..999999999"},
      {"-20", 0, "data\\object\\en_x.srb:3: SCORE: -20 is outside 0..999999999; 0 is used"},
      {"-99999999999", 0, "; 0 is used"},
      {"lots", 0, "data\\object\\en_x.srb:3: SCORE: \"lots\" is not a number; 0 is used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    warnings_.clear();
    test::WriteFile(dir_.path() / "data" / "object" / "en_x.srb",
                    std::string("[setting]\r\nHP = 5\r\nSCORE = ") + c.value + "\r\nmotion_total = 0\r\n");
    objectPreset preset;
    ReadObjectPreset("en_x", preset);
    EXPECT_EQ(preset.SCORE, c.score);
    const auto scoreLines = std::count_if(warnings_.begin(), warnings_.end(), [](const std::string& line) {
      return line.find("SCORE") != std::string::npos;
    });
    if (c.warning) {
      ASSERT_EQ(scoreLines, 1) << (warnings_.empty() ? "nothing said" : warnings_.front());
      const bool found = std::any_of(warnings_.begin(), warnings_.end(), [&](const std::string& line) {
        return line.find(c.warning) != std::string::npos;
      });
      EXPECT_TRUE(found) << warnings_.front();
    } else {
      EXPECT_EQ(scoreLines, 0) << warnings_.front();
    }
  }
}

}  // namespace
}  // namespace vq
