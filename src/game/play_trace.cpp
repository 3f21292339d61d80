#include "game/play_trace.h"

#include <cerrno>
#include <cstring>

#include "platform/log.h"

namespace vq {
namespace {

std::FILE* traceFile = nullptr;

}  // namespace

bool OpenPlayTrace(const std::string& path) {
  ClosePlayTrace();
  traceFile = std::fopen(path.c_str(), "w");
  if (traceFile == nullptr) {
    LogError("cannot create the trace file \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(traceFile, "%s\n", kTraceHeader);
  return true;
}

void ClosePlayTrace() {
  if (traceFile == nullptr) return;
  std::fclose(traceFile);
  traceFile = nullptr;
}

bool PlayTraceOpen() { return traceFile != nullptr; }

std::string FormatTraceLine(const traceRecord& r) {
  // Map names come from content; a comma or quote would break the columns.
  std::string map;
  for (char c : r.mapName) map += (c == ',' || c == '"' || c == '\n' || c == '\r') ? '_' : c;
  char numbers[320];
  std::snprintf(numbers, sizeof numbers, ",%.3f,%.3f,%.3f,%.4f,%.4f,%d,%d,%d,%d,%d,%d,%d,%d", r.x, r.y, r.z, r.vx, r.vy,
                r.motion, r.motionFrame, r.health, r.magic, r.ammunition, r.lives, r.score, r.objects);
  return std::to_string(r.frame) + "," + map + numbers;
}

void WritePlayTrace(const traceRecord& record) {
  if (traceFile == nullptr) return;
  const std::string line = FormatTraceLine(record);
  std::fprintf(traceFile, "%s\n", line.c_str());
}

}  // namespace vq
