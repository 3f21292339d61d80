// Save loader on arbitrary file contents (encrypted form).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/save.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static's initialiser silences the log once per process, not on every input.
  static const bool quiet = [] {
    vq::SetLogSink([](vq::LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;
  vq::ApplySaveFileBytes(std::string(reinterpret_cast<const char*>(data), size));
  // Whatever the bytes, the stage reached must stay in 0..kMaxRecordedStage; the trap reports a
  // breach.
  if (vq::stageReached < 0 || vq::stageReached > vq::kMaxRecordedStage) __builtin_trap();
  return 0;
}
