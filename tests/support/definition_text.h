#pragma once
// Object-definition text for tests and benchmarks: the builder of small 2D definitions
// that tests write as fixtures, and generated text of the kind the archive packs most.
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace vq::test {

// The text of a 2D object definition (.srb): extra setting keys, then one section per motion.
inline std::string Srb(const std::string& setting, const std::vector<std::string>& motions) {
  std::string s = "[setting]\n3D_model = 0\nmotion_total = " + std::to_string(motions.size()) + "\n" + setting + "\n";
  for (std::size_t i = 0; i < motions.size(); ++i) s += "[motion_" + std::to_string(i) + "]\n" + motions[i] + "\n";
  return s;
}

// A motion that shows one cell of the sheet and stays: it loops, and its one cell lasts
// 500 frames before the same cell comes again. Tests append the keys they exercise.
inline std::string StillMotion(int cell) {
  return "loopstate = 1\nanime_interval = 500\nanime_total = 1\nanime = " + std::to_string(cell) + "\n";
}
inline const std::string kStill = StillMotion(0);

// Generated motion sections with keys and varied numbers, from a seeded generator, so that
// compression tests and the packing benchmark measure the same kind of input. Appends
// sections until the text holds at least `size` bytes; the generator's state carries on, so
// successive calls give different texts.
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
