#pragma once
// Pad words for the tests: each direction alone, and each game button alone at the pad
// bit the default configuration maps it to (core/config.h).
#include <cstdint>

#include "core/config.h"
#include "core/input.h"

namespace vq::test {

constexpr std::uint32_t DefaultButtonMask(gameButton button) {
  return PadMask(kDefaultKeyConfig[static_cast<int>(button)]);
}

constexpr std::uint32_t kDown = PadMask(kPadDown), kLeft = PadMask(kPadLeft), kRight = PadMask(kPadRight),
                        kUp = PadMask(kPadUp);
constexpr std::uint32_t kDecide = DefaultButtonMask(gameButton::Decide);
constexpr std::uint32_t kCancel = DefaultButtonMask(gameButton::Cancel);
constexpr std::uint32_t kButton2 = DefaultButtonMask(gameButton::Button2);
constexpr std::uint32_t kButton3 = DefaultButtonMask(gameButton::Button3);
constexpr std::uint32_t kPause = DefaultButtonMask(gameButton::Pause);

}  // namespace vq::test
