/*
 * Adds in 64 bits so no int overflows, then clamps: 999,999,000 + 5,000 gives 999,999,999.
 */
#include "core/score.h"

#include <algorithm>
#include <cstdint>

namespace vq {

int AddToScore(int score, int points) {
  const std::int64_t sum = std::int64_t{score} + points;
  return static_cast<int>(std::clamp<std::int64_t>(sum, 0, kMaxScore));
}

}  // namespace vq
