// Input replay files on arbitrary text: read, played for a few frames, stopped. The line
// limits (a pad word's digits, the longest line) are met by the kept regression inputs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/input.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vq::fuzz::DataRoot();
  vq::fuzz::WriteDataFile("replay.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  if (vq::StartInputReplay((vq::fuzz::DataRoot() / "replay.txt").string())) {
    for (int frame = 0; frame < 8; ++frame) vq::UpdateInput();
    vq::StopInputReplay();
  }
  return 0;
}
