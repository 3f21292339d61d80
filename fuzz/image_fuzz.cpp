// Picture decoding on arbitrary bytes: the header is checked before any pixel is decoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  std::string error;
  if (vq::platform::DecodePicture(bytes, rgba, width, height, &error)) {
    if (width <= 0 || height <= 0 || width > vq::platform::kMaxPictureSide || height > vq::platform::kMaxPictureSide ||
        rgba.size() != static_cast<std::size_t>(width) * height * 4) {
      __builtin_trap();
    }
  }
  return 0;
}
