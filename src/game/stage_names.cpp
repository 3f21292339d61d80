/*
 * Converts between map names and stage numbers using the fixed "mp" + two-digit stage + area
 * layout.
 */
#include "game/stage_names.h"

#include "define/define_file.h"

namespace vq {

int StageOfMap(const std::string& mapName) {
  if (mapName.size() < 4) return 0;
  const int stage = ParseInt(mapName.substr(2, 2));
  return stage >= kFirstStage && stage <= kLastStage ? stage : 0;
}

std::string FirstMapOfStage(int stage) { return "mp0" + std::to_string(stage) + "001"; }

}  // namespace vq
