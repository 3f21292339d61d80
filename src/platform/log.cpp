/*
 * Filters printf-style log calls against one process-wide maximum level, formats each accepted
 * call into a fixed buffer and passes the text either to an installed sink or to standard error
 * with a level prefix. The four Log* functions come from one macro, and all of them go through
 * Emit, which reads the level and sink set by SetLogLevel and SetLogSink.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace vq {
namespace {

LogLevel maxLevel = LogLevel::Warning;
LogSink logSink;

void Emit(LogLevel level, const char* format, va_list args) {
  // Higher enum values are more verbose. With the default Warning level, Info and Debug calls
  // return here before any formatting.
  if (static_cast<int>(level) > static_cast<int>(maxLevel)) return;
  char buffer[2048];
  // Text longer than 2047 characters is cut short, and the sink gets the truncated text.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  if (logSink) {
    logSink(level, buffer);
    return;
  }
  static const char* const kPrefix[] = {"error", "warning", "info", "debug"};
  std::fprintf(stderr, "[%s] %s\n", kPrefix[static_cast<int>(level)], buffer);
}

}  // namespace

void SetLogLevel(LogLevel maxShown) { maxLevel = maxShown; }
LogLevel GetLogLevel() { return maxLevel; }
void SetLogSink(LogSink sink) { logSink = std::move(sink); }

#define VQ_DEFINE_LOG(name, level)     \
  void name(const char* format, ...) { \
    va_list args;                      \
    va_start(args, format);            \
    Emit(level, format, args);         \
    va_end(args);                      \
  }
VQ_DEFINE_LOG(LogError, LogLevel::Error)
VQ_DEFINE_LOG(LogWarning, LogLevel::Warning)
VQ_DEFINE_LOG(LogInfo, LogLevel::Info)
VQ_DEFINE_LOG(LogDebug, LogLevel::Debug)
#undef VQ_DEFINE_LOG

}  // namespace vq
