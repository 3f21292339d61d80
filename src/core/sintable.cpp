#include "core/sintable.h"

#include <cmath>
#include <cstdint>

namespace vq {

sinTableEntry SinTable[256];

void BuildSinTable() {
  constexpr double kTwoPi = 6.283185307179586;
  for (int i = 0; i < 256; ++i) {
    const double s = std::sin(i / 256.0 * kTwoPi);
    const double next = std::sin(((i + 1) % 256) / 256.0 * kTwoPi);
    SinTable[i].value = static_cast<float>(s);
    SinTable[i].slope = static_cast<float>((next - s) / 65536.0);
  }
}

void FastSinCos(float angle, float* sine, float* cosine) {
  // The phase is computed in double precision: a 24-bit phase whose low 24 bits also
  // fold negative angles (two's complement). Only the table and its interpolation are float.
  const double turns = static_cast<double>(angle) * 0.15915494309189535;
  const double fraction = turns - std::trunc(turns);
  const std::uint32_t phase = static_cast<std::uint32_t>(static_cast<std::int64_t>(fraction * 16777216.0)) & 0xffffffu;
  const std::uint32_t index = phase >> 16;
  const float within = static_cast<float>(phase & 0xffffu);
  const std::uint32_t cosIndex = (index + 64) & 255u;
  if (sine) *sine = SinTable[index].value + SinTable[index].slope * within;
  if (cosine) *cosine = SinTable[cosIndex].value + SinTable[cosIndex].slope * within;
}

}  // namespace vq
