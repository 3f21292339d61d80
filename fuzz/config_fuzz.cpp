// config.ini reading on arbitrary text, every group; the settings stay in their ranges. The
// size limit is lowered to kFuzzSizeLimit so that inputs on both sides of it are tried: a
// refused file gives every default.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config.h"
#include "fuzz_support.h"

namespace {
constexpr std::int64_t kFuzzSizeLimit = 2048;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vq::fuzz::DataRoot();
  vq::LowerFileSizeLimits(kFuzzSizeLimit);
  vq::fuzz::WriteDataFile("config.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  vq::settings = vq::gameSettings{};
  vq::settings.stock = -1;
  for (int group = 0; group <= 2; ++group) vq::ReadConfig("config.ini", group);
  if (vq::settings.difficulty < 0 || vq::settings.difficulty > vq::kMaxDifficulty) __builtin_trap();
  if (static_cast<std::int64_t>(size) > kFuzzSizeLimit && vq::settings.stock != vq::gameSettings{}.stock)
    __builtin_trap();
  return 0;
}
