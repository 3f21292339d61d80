/*
 * Resizes an RGBA picture by area averaging, done in two passes. Spans works out, for each target
 * column and each target row, which source pixels it covers and how much each one counts.
 * ResamplePicture first reduces every source row to the target width in a buffer of doubles. It
 * then combines those rows to the target height and rounds only once, into bytes.
 */
#include "platform/picture_resample.h"

#include <algorithm>
#include <cmath>

namespace vq::platform {
namespace {

// For each target position along one axis: the source pixels it covers and their weights
// (summing to 1).
struct span {
  int first = 0;
  std::vector<double> weights;
};

// Target pixel i covers the source interval [i*step, (i+1)*step), where step is from/to. Each
// weight is the overlap of that interval with one source pixel, divided by step, so the weights
// sum to 1. Example: from 4 to 2 gives step 2, and target 0 gets first 0 with weights 0.5 and 0.5.
// From 2 to 3 gives step 2/3, and target 1 covers 0.667..1.333, so it gets first 0 with weights
// 0.5 and 0.5.
std::vector<span> Spans(int from, int to) {
  std::vector<span> spans(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double start = i * step, end = (i + 1) * step;
    span& s = spans[static_cast<std::size_t>(i)];
    s.first = static_cast<int>(std::floor(start));
    // The last index is capped at from-1, so a span never reads past the source edge even when
    // rounding pushes end beyond from.
    const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
    for (int p = s.first; p <= last; ++p) {
      const double overlap = std::min(end, p + 1.0) - std::max(start, static_cast<double>(p));
      s.weights.push_back(std::max(overlap, 0.0) / step);
    }
  }
  return spans;
}

}  // namespace

std::vector<std::uint8_t> ResamplePicture(const std::vector<std::uint8_t>& rgba, int width, int height, int toWidth,
                                          int toHeight) {
  // Rejects non-positive sizes and buffers too small to hold width x height pixels before any
  // indexing happens.
  if (width <= 0 || height <= 0 || toWidth <= 0 || toHeight <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return {};
  }
  // Columns and rows are independent, so the 2D average is two 1D passes. This costs width plus
  // height span lookups per pixel rather than their product.
  const std::vector<span> columns = Spans(width, toWidth), rows = Spans(height, toHeight);
  // Rows first: each source row reduced to toWidth pixels, as doubles.
  std::vector<double> narrow(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(height) * 4, 0.0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = &rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    double* out = &narrow[static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) * 4];
    for (int x = 0; x < toWidth; ++x) {
      const span& s = columns[static_cast<std::size_t>(x)];
      for (std::size_t k = 0; k < s.weights.size(); ++k) {
        const std::uint8_t* texel = in + (static_cast<std::size_t>(s.first) + k) * 4;
        for (int c = 0; c < 4; ++c) out[x * 4 + c] += texel[c] * s.weights[k];
      }
    }
  }
  // Every result byte is written exactly once below, so the zero-initialised buffer needs no
  // clearing.
  std::vector<std::uint8_t> result(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight) * 4);
  for (int y = 0; y < toHeight; ++y) {
    const span& s = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < toWidth; ++x) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < s.weights.size(); ++k) {
          sum += narrow[((static_cast<std::size_t>(s.first) + k) * static_cast<std::size_t>(toWidth) + x) * 4 + c] *
                 s.weights[k];
        }
        // Rounding to nearest and clamping to 0..255 absorbs small floating-point excess, such as
        // a sum of 255.0000001.
        result[(static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) + x) * 4 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
      }
    }
  }
  return result;
}

}  // namespace vq::platform
