#pragma once
// Map names and stage numbers: a map is "mp" + two-digit stage + three-digit area, and a
// stage's first map is "mp0" + stage + "001".
#include <string>

namespace vq {

constexpr int kFirstStage = 0;
constexpr int kLastStage = 9;
// The last stage whose result leads on to another stage; its result is followed by the ending.
constexpr int kFinalStage = 8;

// The stage number of a map: the two characters after "mp" read as an integer (mp03002 is
// stage 3). Names shorter than four characters, without digits there or naming a stage
// outside 0..9 are stage 0.
int StageOfMap(const std::string& mapName);
// "mp0" + stage + "001" for stages 0..9.
std::string FirstMapOfStage(int stage);

}  // namespace vq
