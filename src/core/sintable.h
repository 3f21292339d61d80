#pragma once
// The fast sine table used by the object engine: 256 steps per turn, linear
// interpolation inside a step with a 16-bit fraction.

namespace vq {

struct sinTableEntry {
  float value;  // sin(i / 256 * 2 pi)
  float slope;  // difference to the next entry per 1/65536 of a step
};

extern sinTableEntry SinTable[256];

void BuildSinTable();
// Angle in radians; negative angles fold into the table like positive ones.
void FastSinCos(float angle, float* sine, float* cosine);

}  // namespace vq
