#pragma once
// The running score of a game. The best score (highScore) lives with the save data
// (core/save.h), which records it.
#include "core/session.h"

namespace vq {

// Scores stay within 0..kMaxScore: the result screen shows nine digits, the save file
// refuses anything else, and sums of scores never come near the end of int.
constexpr int kMaxScore = 999'999'999;

// The running total (currentScore) and the total when the current stage began
// (stageStartScore) are fields of the session record (core/session.h).

// score + points kept within 0..kMaxScore (a sum past kMaxScore stays at kMaxScore).
int AddToScore(int score, int points);

}  // namespace vq
