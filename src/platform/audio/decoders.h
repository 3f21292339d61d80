#pragma once
// WAV and Ogg Vorbis decoding for the mixer. Decoders read through a byte source, so
// the same code serves files opened through the content file layer (game thread only)
// and bytes held in memory (safe on the audio thread). Output is interleaved signed
// 16-bit frames of one or two channels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq::audio {

class CByteSource {
 public:
  virtual ~CByteSource() = default;
  virtual std::int64_t Size() const = 0;
  // Copies up to n bytes at offset at; returns the count copied (0 past the end).
  virtual std::int64_t ReadAt(std::int64_t at, void* dst, std::int64_t n) = 0;
};

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
std::unique_ptr<CByteSource> MakeMemorySource(SharedBytes bytes);
// A content file opened through FileRead_open; nullptr when it cannot be opened.
// Game thread only (the file layer is not thread-safe).
std::unique_ptr<CByteSource> OpenContentSource(const std::string& path);

enum class Codec { Wav, Ogg };

struct PcmInfo {
  Codec codec = Codec::Wav;
  int channels = 0;  // 1 or 2
  int rate = 0;      // frames per second
  std::int64_t totalFrames = 0;
};

// Sequential decoder of one sound.
class CStreamDecoder {
 public:
  virtual ~CStreamDecoder() = default;
  virtual const PcmInfo& Info() const = 0;
  // Decodes up to frames frames into out (frames x channels samples). Returns the number
  // of frames made, 0 at the end; on damaged data returns what it could and sets Error().
  virtual int Read(std::int16_t* out, int frames) = 0;
  // Moves to frame; false when the position cannot be reached.
  virtual bool Seek(std::int64_t frame) = 0;
  // Empty while the data decodes cleanly.
  virtual const std::string& Error() const = 0;
};

// Recognises the format from the first bytes and opens a decoder; nullptr with error set
// when the data is not a supported WAV or Ogg Vorbis sound.
std::unique_ptr<CStreamDecoder> OpenDecoder(std::unique_ptr<CByteSource> source, std::string& error);

// Longest sound decoded into memory, frames: 10 minutes at 48 kHz (110 MiB of stereo samples).
// Longer pieces are played streamed (background music).
inline constexpr std::int64_t kMaxDecodedFrames = std::int64_t{48000} * 60 * 10;

// Longest length a stream may claim in its header, frames: 3 hours at 48 kHz. An Ogg's length
// comes from its last granule position, which a damaged file can set to anything.
inline constexpr std::int64_t kMaxStreamFrames = std::int64_t{48000} * 60 * 60 * 3;

// Decodes a whole sound. False with error set when nothing could be decoded or the decoded
// stream is longer than maxFrames (refused whole, whatever the header claims); true with a
// non-empty warning when the data ended early or was damaged part-way (what was decoded is kept).
bool DecodeAll(std::unique_ptr<CByteSource> source, PcmInfo& info, std::vector<std::int16_t>& pcm, std::string& error,
               std::string& warning, std::int64_t maxFrames = kMaxDecodedFrames);

}  // namespace vq::audio
