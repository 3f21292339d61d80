// The picture of the frame just drawn, read back from the backend, with its pixels by
// position: what the real backend's pixel tests compare.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics3d.h"
#include "platform/platform.h"

namespace vq::test {

using Rgb = std::array<int, 3>;

struct Picture {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // A point in screen coordinates, as ConvWorldPosToScreenPos gives it.
  Rgb At(VECTOR screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
};

inline Picture Capture() {
  Picture picture;
  EXPECT_TRUE(CaptureScreen(picture.rgba, picture.width, picture.height));
  return picture;
}

}  // namespace vq::test
