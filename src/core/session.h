#pragma once
// The play state of one run of the game in one record: the fade, the play clock, the
// scores, the progress the save file keeps, the settings and the blocked pad bits. Screens,
// the play scene, the scenario player and the rules read and write these fields under the
// names the content and the rules use (screenFade, stageStartScore, buttonBlocked, ...),
// which stay available as plain names below. Reset() puts every field back to the value the
// game starts with, before config.ini and the save file are read; tests reset through it.
#include <cstdint>

#include "core/settings.h"

namespace vq {

struct playSession {
  // Alpha 0..255 of the full-screen black fade box; every scene starts at 255 (core/frame.h).
  int screenFade = 255;
  // Frames counted while playClockRunning is set (stage play time; core/frame.h).
  int playClock = 0;
  bool playClockRunning = false;

  // Running total of the game being played (0 at the start of a game; core/score.h).
  int currentScore = 0;
  // The running total when the current stage began (a retry goes back to it).
  int stageStartScore = 0;

  // Progress, as the save file records it (core/save.h).
  int highScore = 0;
  int stageReached = 0;  // 0..8
  bool gameCleared = false;

  // The player's settings, set at start-up and changed by the options screen (core/config.h).
  gameSettings settings;

  // 1: pad bit i reads as up whatever the pad says (set by the scenario player; core/input.h).
  std::uint8_t buttonBlocked[32] = {};

  // Every field back to its start-up value.
  void Reset() { *this = playSession{}; }
};

// The one session of the process.
extern playSession session;

// The fields under their own names.
inline int& screenFade = session.screenFade;
inline int& playClock = session.playClock;
inline bool& playClockRunning = session.playClockRunning;
inline int& currentScore = session.currentScore;
inline int& stageStartScore = session.stageStartScore;
inline int& highScore = session.highScore;
inline int& stageReached = session.stageReached;
inline bool& gameCleared = session.gameCleared;
inline gameSettings& settings = session.settings;
inline std::uint8_t (&buttonBlocked)[32] = session.buttonBlocked;

}  // namespace vq
