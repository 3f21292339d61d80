#pragma once
// The running score of a game. The best score (highScore) lives with the save data
// (core/save.h), which records it.

namespace vq {

// Scores stay within 0..kMaxScore: the result screen shows nine digits, the save file
// refuses anything else, and sums of scores never come near the end of int.
constexpr int kMaxScore = 999'999'999;

// Running total of the game being played (0 at the start of a game).
extern int currentScore;
// The running total when the current stage began (a retry goes back to it).
extern int stageStartScore;

// score + points kept within 0..kMaxScore (a sum past kMaxScore stays at kMaxScore).
int AddToScore(int score, int points);

}  // namespace vq
