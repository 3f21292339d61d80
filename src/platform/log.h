#pragma once
// Engine log: lines go to standard error with a level prefix. Warnings and errors are
// shown by default; --verbose shows info and debug lines too.
#include <functional>
#include <string>

namespace vq {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// Lines above this level are dropped.
void SetLogLevel(LogLevel maxShown);
LogLevel GetLogLevel();

// Replaces the standard-error output (for tests); an empty function restores it.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void SetLogSink(LogSink sink);

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vq
