#pragma once
// The one random-number generator of the game. Seeded once; a run with the same
// seed and the same input is the same run.
#include <cstdint>

namespace vq {

void SRand(std::uint32_t seed);
// A uniformly distributed integer from 0 to max inclusive (0 when max <= 0).
int GetRand(int max);

}  // namespace vq
