#pragma once
// The headless backend: no window and no GPU. Time is a virtual millisecond clock
// that moves only when the game sleeps, so runs are fast and deterministic. Every
// quad is recorded so tests can inspect what a frame drew.
#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"

namespace vq::platform {

// What the input "devices" report; set by tests and by replays.
struct HeadlessDeviceState {
  std::uint8_t keys[kKeyCount]{};
  std::uint32_t padBits = 0;
  int padCount = 0;
  bool windowActive = true;
  bool quitRequested = false;
};
HeadlessDeviceState& HeadlessDevices();

// Quads drawn since the last ClearDrawScreen, and those of the last flipped frame.
const std::vector<Quad2D>& HeadlessDrawList();
const std::vector<Quad2D>& HeadlessLastFrame();
// Number of ScreenFlip calls since start-up.
std::uint64_t HeadlessFlipCount();

}  // namespace vq::platform
