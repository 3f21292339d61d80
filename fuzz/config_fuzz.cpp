// config.ini reading on arbitrary text, every group; the settings stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vq::fuzz::DataRoot();
  vq::fuzz::WriteDataFile("config.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  for (int group = 0; group <= 2; ++group) vq::ReadConfig("config.ini", group);
  if (vq::settings.difficulty < 0 || vq::settings.difficulty > vq::kMaxDifficulty) __builtin_trap();
  return 0;
}
