/*
 * Keeps one process-wide trace file in two file-scope variables and writes one CSV line per
 * record, built by FormatTraceLine. OpenPlayTrace closes any earlier trace, refuses kinds of file
 * that cannot be written as a stream, and writes the header line. Every failed write goes to
 * TraceFailed, which logs it, marks the run's output failed and drops the file, so later writes do
 * nothing.
 */
#include "game/play_trace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/exit.h"
#include "core/safe_write.h"
#include "platform/log.h"

namespace vq {
namespace {

std::FILE* traceFile = nullptr;
std::string tracePath;

// A write that failed (a full disk, /dev/full): said once, the trace stops, and the run's
// exit status becomes 1.
void TraceFailed(int error) {
  LogError("could not write the trace \"%s\" completely: %s; the trace stops here", tracePath.c_str(),
           std::strerror(error != 0 ? error : EIO));
  MarkOutputFailed();
  // Clearing traceFile turns WritePlayTrace and ClosePlayTrace into no-ops from here on.
  std::fclose(traceFile);
  traceFile = nullptr;
}

}  // namespace

bool OpenPlayTrace(const std::string& path) {
  ClosePlayTrace();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) {
      LogError("cannot write the trace file \"%s\": it is %s", path.c_str(), DescribeFileKind(st.st_mode));
      return false;
    }
    // Opening a FIFO waits until something reads it; say so before start-up stops there.
    if (S_ISFIFO(st.st_mode)) {
      LogWarning("the trace \"%s\" is a FIFO: start-up waits until a program opens it for reading", path.c_str());
    }
  }
  errno = 0;
  // The "e" flag asks for close-on-exec where the C library supports it.
  traceFile = std::fopen(path.c_str(), "we");
  if (traceFile == nullptr) {
    LogError("cannot create the trace file \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  tracePath = path;
  errno = 0;
  if (std::fprintf(traceFile, "%s\n", kTraceHeader) < 0) TraceFailed(errno);
  return true;
}

void ClosePlayTrace() {
  if (traceFile == nullptr) return;
  errno = 0;
  // Flushing apart from fclose catches a write error of the buffered lines first, and TraceFailed
  // then still closes the file.
  const bool flushed = std::fflush(traceFile) == 0 && !std::ferror(traceFile);
  const int error = errno;
  if (!flushed) {
    TraceFailed(error);
    return;
  }
  errno = 0;
  if (std::fclose(traceFile) != 0) {
    // fclose releases the stream even when it fails, so the pointer is cleared before the error is
    // logged.
    traceFile = nullptr;
    LogError("could not write the trace \"%s\" completely: %s", tracePath.c_str(),
             std::strerror(errno != 0 ? errno : EIO));
    MarkOutputFailed();
    return;
  }
  traceFile = nullptr;
}

bool PlayTraceOpen() { return traceFile != nullptr; }

std::string FormatTraceLine(const traceRecord& r) {
  // Map names come from content; a comma or quote would break the columns.
  std::string map;
  // A map name such as a,b is written as a_b.
  for (char c : r.mapName) map += (c == ',' || c == '"' || c == '\n' || c == '\r') ? '_' : c;
  char numbers[320];
  std::snprintf(numbers, sizeof numbers, ",%.3f,%.3f,%.3f,%.4f,%.4f,%d,%d,%d,%d,%d,%d,%d,%d", r.x, r.y, r.z, r.vx, r.vy,
                r.motion, r.motionFrame, r.health, r.magic, r.ammunition, r.lives, r.score, r.objects);
  return std::to_string(r.frame) + "," + map + numbers;
}

void WritePlayTrace(const traceRecord& record) {
  if (traceFile == nullptr) return;
  const std::string line = FormatTraceLine(record);
  errno = 0;
  if (std::fprintf(traceFile, "%s\n", line.c_str()) < 0 || std::ferror(traceFile)) TraceFailed(errno);
}

}  // namespace vq
