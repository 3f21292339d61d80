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

// A rectangle of a texture replaced by UpdateTextureRect (texels).
struct textureUpload {
  std::uint32_t texture = 0;
  int x = 0, y = 0, width = 0, height = 0;
};
// The rectangle updates since start-up, oldest first (a long run keeps the recent ones).
const std::vector<textureUpload>& HeadlessTextureUploads();

}  // namespace vq::platform
