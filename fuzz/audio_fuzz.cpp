// WAV and Ogg Vorbis decoding on arbitrary bytes: the whole-sound decode (with its length
// limit) and the streaming decoder with reads and seeks as the mixer makes them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  vq::audio::PcmInfo info;
  std::vector<std::int16_t> pcm;
  std::string error, warning;
  // A small length limit keeps every run short; the limit's own check is what is fuzzed.
  constexpr std::int64_t kFuzzMaxFrames = 1 << 20;
  if (vq::audio::DecodeAll(vq::audio::MakeMemorySource(bytes), info, pcm, error, warning, kFuzzMaxFrames)) {
    if (info.totalFrames <= 0 || info.totalFrames > kFuzzMaxFrames ||
        pcm.size() != static_cast<std::size_t>(info.totalFrames * info.channels)) {
      __builtin_trap();
    }
  }
  auto decoder = vq::audio::OpenDecoder(vq::audio::MakeMemorySource(bytes), error);
  if (!decoder) return 0;
  const vq::audio::PcmInfo& stream = decoder->Info();
  if (stream.channels < 1 || stream.channels > 2) __builtin_trap();
  std::vector<std::int16_t> block(4096 * 2);
  std::int64_t decoded = 0;
  for (int pass = 0; pass < 64; ++pass) {
    const int got = decoder->Read(block.data(), 4096);
    if (got < 0 || got > 4096) __builtin_trap();
    if (got == 0) break;
    decoded += got;
  }
  decoder->Seek(decoded / 2);
  decoder->Read(block.data(), 1024);
  decoder->Seek(stream.totalFrames + 10);
  decoder->Read(block.data(), 1024);
  return 0;
}
