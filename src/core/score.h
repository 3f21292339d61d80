#pragma once
// The running score of a game. The best score (highScore) lives with the save data
// (core/save.h), which records it.

namespace vq {

// Running total of the game being played (0 at the start of a game).
extern int currentScore;
// The running total when the current stage began (a retry goes back to it).
extern int stageStartScore;

}  // namespace vq
