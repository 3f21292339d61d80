#pragma once
// The player's settings as one record (read and written by core/config.h; the settings in
// force are the session's, core/session.h).

namespace vq {

constexpr int kButtonCount = 5;

struct gameSettings {
  bool fullScreen = false;
  bool cinemaScope = true;
  int stock = 3;
  int bgmPercent = 40;  // 0..100
  int sePercent = 60;
  int voicePercent = 60;
  double bgmVolume = 0.4;  // percent x 0.01; a sound's volume is factor x 255
  double seVolume = 0.6;
  double voiceVolume = 0.6;
  int vsync = 1;                                   // 0 or 1
  int renderScale = 0;                             // 0 follows the window, 1..4 fixed (pixels per game unit)
  int difficulty = 1;                              // 0..2
  int language = 0;                                // 0 Japanese, 1 English, 2 French
  int keyConfig[kButtonCount] = {4, 5, 6, 7, 12};  // pad bit of each game button, 4..31
  // Keyboard key of each game button (platform key codes, see platform/input.h); five
  // different keys, each one IsBindableKey accepts.
  int keyboardKeys[kButtonCount] = {29, 27, 6, 25, 44};
};

}  // namespace vq
