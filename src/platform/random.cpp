#include "platform/random.h"

#include <random>

namespace vq {
namespace {
std::mt19937 generator(0x5eed1234u);
}

void SRand(std::uint32_t seed) { generator.seed(seed); }

int GetRand(int max) {
  if (max <= 0) return 0;
  // Rejection sampling keeps the distribution exact (no modulo bias) and the
  // sequence identical on every platform, unlike std::uniform_int_distribution.
  const std::uint32_t range = static_cast<std::uint32_t>(max) + 1u;
  const std::uint32_t limit = 0xffffffffu - (0xffffffffu % range);
  std::uint32_t value;
  do {
    value = generator();
  } while (value >= limit);
  return static_cast<int>(value % range);
}

}  // namespace vq
