#pragma once
// Object-definition text of the kind the archive packs most: motion sections with keys
// and varied numbers, from a seeded generator, so that compression tests and the packing
// benchmark measure the same kind of input.
#include <cstddef>
#include <random>
#include <string>

namespace vq::test {

// Appends sections to a text until it holds at least `size` bytes; the generator's
// state carries on, so successive calls give different texts.
inline std::string DefinitionText(std::mt19937& rng, std::size_t size) {
  std::string text;
  for (int s = 0; text.size() < size; ++s) {
    text += "[motion_" + std::to_string(s) + "]\r\nloopstate = " + std::to_string(rng() % 3) +
            "\r\nanime_interval = " + std::to_string(1 + rng() % 8) +
            "\r\nmove_xyz = " + std::to_string(static_cast<int>(rng() % 800) - 400) + "," +
            std::to_string(rng() % 300) + "\r\ndetection_hit = 0," + std::to_string(rng() % 64) + "," +
            std::to_string(8 + rng() % 40) + "," + std::to_string(8 + rng() % 40) +
            "\r\ncallobject_0 = " + std::to_string(rng() % 30) + ",ef" + std::to_string(10000 + rng() % 90000) +
            ",0,1," + std::to_string(rng() % 100) + ",0,0,0,2,0,0\r\n";
  }
  return text;
}

}  // namespace vq::test
