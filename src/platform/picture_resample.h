#pragma once
// Resizing an RGBA picture (screenshots of a fixed size, tests comparing pictures drawn at
// different render scales). Backend-free.
#include <cstdint>
#include <vector>

namespace vq::platform {

// The picture `rgba` (width x height, top row first) at toWidth x toHeight: each pixel of the
// result is the average of the source area it covers, weighted by how much of each source
// pixel lies in it (a reduction by 2 averages 2 x 2 pixels; an enlargement repeats pixels,
// blending where a source edge falls inside a pixel). Empty when a size is not positive or
// `rgba` is smaller than width x height x 4.
std::vector<std::uint8_t> ResamplePicture(const std::vector<std::uint8_t>& rgba, int width, int height, int toWidth,
                                          int toHeight);

}  // namespace vq::platform
