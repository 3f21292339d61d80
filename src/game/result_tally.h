#pragma once
// The score arithmetic of the stage result screen.

namespace vq {

constexpr int kTimeBonusFrames = 72000;  // 20 minutes at 60 frames/s: no time bonus from there on
constexpr int kCounterBonusPerUnit = 100;
constexpr int kLifeBonusPerHealth = 100;
constexpr int kFullHealthBonus = 15000;  // instead of 100 x 100 at full health
constexpr int kNoMissBonus = 30000;

struct resultTally {
  int timeBonus = 0;     // 72000 - play clock frames, at least 0
  int counterBonus = 0;  // spendable counter x 100
  int lifeBonus = 0;     // health x 100, 15000 at exactly 100
  int noMissBonus = 0;   // 30000 when no life was lost in the stage
  int stageScore = 0;    // total - score at the start of the stage
  int total = 0;         // score + the four bonuses, at most kMaxScore
};

// playClockFrames: counted play frames of the stage; counter 0..999; health 0..100.
resultTally ComputeResultTally(int playClockFrames, int counter, int health, bool noMiss, int currentScore,
                               int stageStartScore);

// Digit k (0 = most significant) of an n-digit display of value; values that do not fit
// show their lowest n digits, negative values show as 0.
int DisplayDigit(int value, int digits, int k);

}  // namespace vq
