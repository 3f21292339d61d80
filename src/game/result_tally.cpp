/*
 * Computes the four result bonuses, adds them through AddToScore and derives the stage's share;
 * DisplayDigit picks one digit of a fixed-width number.
 */
#include "game/result_tally.h"

#include <algorithm>

#include "core/score.h"

namespace vq {

resultTally ComputeResultTally(int playClockFrames, int counter, int health, bool noMiss, int currentScore,
                               int stageStartScore) {
  resultTally tally;
  tally.timeBonus = std::max(0, kTimeBonusFrames - playClockFrames);
  tally.counterBonus = counter * kCounterBonusPerUnit;
  // At exactly 100 the flat bonus replaces 100 x 100; health 99 gives 9900.
  tally.lifeBonus = health == 100 ? kFullHealthBonus : health * kLifeBonusPerHealth;
  tally.noMissBonus = noMiss ? kNoMissBonus : 0;
  tally.total = currentScore;
  for (int bonus : {tally.timeBonus, tally.counterBonus, tally.lifeBonus, tally.noMissBonus})
    tally.total = AddToScore(tally.total, bonus);
  tally.stageScore = tally.total - stageStartScore;
  return tally;
}

int DisplayDigit(int value, int digits, int k) {
  if (value < 0) return 0;
  int divisor = 1;
  for (int i = 0; i < digits - 1 - k; ++i) divisor *= 10;
  // Value 1234, 5 digits, k 1: divisor 1000, digit 1.
  return value / divisor % 10;
}

}  // namespace vq
