/*
 * Turns WAV or Ogg Vorbis bytes into interleaved signed 16-bit frames. A byte source gives
 * random-access reads over memory or over an open content file, and each decoder owns the source
 * it reads. OpenDecoder looks at the first four bytes, picks the WAV or Ogg decoder and lets it
 * parse the header into a PcmInfo; Read then returns frames from the current position and Seek
 * moves that position. The Ogg decoder drives libvorbisfile through read, seek and tell callbacks
 * over a byte cursor. DecodeAll drains a decoder in fixed chunks into one vector and refuses
 * sounds longer than its frame limit.
 */
#include "platform/audio/decoders.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace vq::audio {
namespace {

class CMemorySource final : public CByteSource {
 public:
  // A null byte vector reads as an empty source of size 0.
  explicit CMemorySource(SharedBytes bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return bytes_ ? static_cast<std::int64_t>(bytes_->size()) : 0; }
  std::int64_t ReadAt(std::int64_t at, void* dst, std::int64_t n) override {
    const std::int64_t size = Size();
    if (at < 0 || at >= size || n <= 0) return 0;
    // Reads that run past the end are cut to the bytes left, so at = 8, n = 10 on 12 bytes copies
    // 4.
    n = std::min(n, size - at);
    std::memcpy(dst, bytes_->data() + at, static_cast<std::size_t>(n));
    return n;
  }

 private:
  SharedBytes bytes_;
};

class CContentSource final : public CByteSource {
 public:
  CContentSource(int handle, std::int64_t size) : handle_(handle), size_(size) {}
  // The source owns the file handle and closes it when destroyed.
  ~CContentSource() override { FileRead_close(handle_); }
  std::int64_t Size() const override { return size_; }
  std::int64_t ReadAt(std::int64_t at, void* dst, std::int64_t n) override {
    if (at < 0 || at >= size_ || n <= 0) return 0;
    // Every read seeks first, so reads at any offset work in any order; a failed seek or a
    // negative read count reports 0 bytes.
    if (FileRead_seek(handle_, at, SEEK_SET) != 0) return 0;
    const std::int64_t got = FileRead_read(dst, std::min(n, size_ - at), handle_);
    return got < 0 ? 0 : got;
  }

 private:
  int handle_;
  std::int64_t size_;
};

// Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Highest sample rate either decoder accepts, in frames per second.
constexpr int kMaxRate = 384000;

// ---------------------------------------------------------------- WAV

class CWavDecoder final : public CStreamDecoder {
 public:
  // Walks the RIFF chunks; false with error set when the file is not usable PCM.
  bool Open(std::unique_ptr<CByteSource> source, std::string& error) {
    source_ = std::move(source);
    const std::int64_t size = source_->Size();
    std::uint8_t head[12];
    if (source_->ReadAt(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
      error = "not a RIFF WAVE file";
      return false;
    }
    bool haveFormat = false;
    std::int64_t at = 12;
    // A chunk header needs 8 bytes; a trailing fragment shorter than that ends the walk.
    while (at + 8 <= size) {
      std::uint8_t chunk[8];
      if (source_->ReadAt(at, chunk, 8) != 8) break;
      const std::int64_t chunkSize = Le32(chunk + 4);
      const std::int64_t body = at + 8;
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        std::uint8_t fmt[40]{};
        // Only the first 40 bytes of the format chunk are read; longer chunks keep the rest unread
        // and the walk skips over it.
        const std::int64_t want = std::min<std::int64_t>(chunkSize, sizeof fmt);
        // Fewer than 16 bytes cannot hold the channel, rate, block and bit fields read below.
        if (chunkSize < 16 || source_->ReadAt(body, fmt, want) != want) {
          error = "damaged format chunk";
          return false;
        }
        int tag = Le16(fmt);
        if (tag == 0xFFFE && chunkSize >= 26) tag = Le16(fmt + 24);  // extensible: sub-format GUID
        info_.channels = Le16(fmt + 2);
        info_.rate = static_cast<int>(Le32(fmt + 4));
        blockAlign_ = Le16(fmt + 12);
        bits_ = Le16(fmt + 14);
        if (tag != 1) {
          error = "WAV format " + std::to_string(tag) + " is not PCM";
          return false;
        }
        // The block size must match the layout exactly, e.g. 2 channels of 16 bits give 4 bytes
        // per frame.
        if ((bits_ != 8 && bits_ != 16) || info_.channels < 1 || info_.channels > 2 || info_.rate <= 0 ||
            info_.rate > kMaxRate || blockAlign_ != info_.channels * bits_ / 8) {
          error = "unsupported PCM layout (" + std::to_string(info_.channels) + " channels, " + std::to_string(bits_) +
                  " bits, " + std::to_string(info_.rate) + " Hz)";
          return false;
        }
        haveFormat = true;
      } else if (std::memcmp(chunk, "data", 4) == 0) {
        if (!haveFormat) {
          error = "data chunk before the format chunk";
          return false;
        }
        dataOffset_ = body;
        std::int64_t bytes = chunkSize;
        // A data chunk claiming more bytes than the file holds is cut to what is there; Open still
        // succeeds and Error() reports the truncation.
        if (body + bytes > size) {
          bytes = size - body;
          truncated_ = true;
        }
        // Whole frames only: 10 data bytes with a 4-byte block give 2 frames.
        info_.totalFrames = bytes / blockAlign_;
        if (truncated_) error_ = "the data chunk is cut short";
        info_.codec = Codec::Wav;
        return true;
      }
      // Chunk bodies are padded to an even length: a 7-byte chunk at 12 puts the next header at 12
      // + 8 + 7 + 1 = 28.
      at = body + chunkSize + (chunkSize & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
  }

  const PcmInfo& Info() const override { return info_; }
  const std::string& Error() const override { return error_; }

  int Read(std::int16_t* out, int frames) override {
    const std::int64_t left = info_.totalFrames - position_;
    // The count is clamped between 0 and the frames left, so reading at or past the end returns 0.
    const int n = static_cast<int>(std::clamp<std::int64_t>(left, 0, frames));
    if (n <= 0) return 0;
    const std::int64_t bytes = static_cast<std::int64_t>(n) * blockAlign_;
    // Frames map to bytes by the block size, e.g. frame 100 of 16-bit stereo lies 400 bytes into
    // the data chunk.
    const std::int64_t at = dataOffset_ + position_ * blockAlign_;
    const int samples = n * info_.channels;
    if (bits_ == 16) {
      std::int64_t got = source_->ReadAt(at, out, bytes);
      if (got != bytes) return Fail(got / blockAlign_);
      // Little-endian data on a little-endian host needs no swap.
    } else {
      scratch_.resize(static_cast<std::size_t>(bytes));
      std::int64_t got = source_->ReadAt(at, scratch_.data(), bytes);
      if (got != bytes) return Fail(got / blockAlign_);
      // 8-bit samples are unsigned around 128 and are widened to 16 bits: 255 gives 32512, 0 gives
      // -32768.
      for (int i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>((scratch_[i] - 128) * 256);
    }
    position_ += n;
    return n;
  }

  // Only the position moves, since each Read reads at its own offset; seeking to totalFrames is
  // allowed and the next Read returns 0.
  bool Seek(std::int64_t frame) override {
    if (frame < 0 || frame > info_.totalFrames) return false;
    position_ = frame;
    return true;
  }

 private:
  int Fail(std::int64_t frames) {
    error_ = "read error in the data chunk";
    // Reporting 0 means the frames of the failed block are not returned even when part of it was
    // read.
    info_.totalFrames = position_;  // nothing more will come
    (void)frames;
    return 0;
  }

  std::unique_ptr<CByteSource> source_;
  PcmInfo info_;
  int bits_ = 16, blockAlign_ = 4;
  std::int64_t dataOffset_ = 0, position_ = 0;
  bool truncated_ = false;
  std::string error_;
  std::vector<std::uint8_t> scratch_;
};

// ---------------------------------------------------------------- Ogg Vorbis

struct OggStream {
  // Byte cursor over the source that the vorbisfile callbacks read, seek and report.
  CByteSource* source = nullptr;
  std::int64_t pos = 0;
};

// Follows fread: the return counts whole items of size bytes, while the cursor advances by every
// byte read.
std::size_t OggRead(void* ptr, std::size_t size, std::size_t count, void* user) {
  auto* s = static_cast<OggStream*>(user);
  const std::int64_t want = static_cast<std::int64_t>(size * count);
  if (size == 0 || want <= 0) return 0;
  const std::int64_t got = s->source->ReadAt(s->pos, ptr, want);
  s->pos += got;
  return static_cast<std::size_t>(got) / size;
}

// SEEK_SET counts from 0; a target before the start is refused with -1, and one past the end is
// clamped to the size.
int OggSeek(void* user, ogg_int64_t offset, int whence) {
  auto* s = static_cast<OggStream*>(user);
  std::int64_t base = 0;
  if (whence == SEEK_CUR)
    base = s->pos;
  else if (whence == SEEK_END)
    base = s->source->Size();
  const std::int64_t to = base + offset;
  if (to < 0) return -1;
  s->pos = std::min(to, s->source->Size());
  return 0;
}

long OggTell(void* user) { return static_cast<long>(static_cast<OggStream*>(user)->pos); }

class COggDecoder final : public CStreamDecoder {
 public:
  // ov_clear is called only once ov_open_callbacks has succeeded.
  ~COggDecoder() override {
    if (open_) ov_clear(&file_);
  }

  bool Open(std::unique_ptr<CByteSource> source, std::string& error) {
    source_ = std::move(source);
    stream_.source = source_.get();
    // No close callback: the decoder's unique_ptr owns the source, so vorbisfile has nothing to
    // close.
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    // vorbisfile keeps the address of stream_, so the decoder must stay in place while file_ is
    // open.
    const int result = ov_open_callbacks(&stream_, &file_, nullptr, 0, callbacks);
    if (result < 0) {
      error = "not a readable Ogg Vorbis stream (error " + std::to_string(result) + ")";
      return false;
    }
    // Set before the layout checks so that file_ is still cleared when they reject the stream.
    open_ = true;
    const vorbis_info* vi = ov_info(&file_, -1);
    if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate <= 0 || vi->rate > kMaxRate) {
      error = vi ? "unsupported Vorbis layout (" + std::to_string(vi->channels) + " channels)" : "no Vorbis header";
      return false;
    }
    info_.codec = Codec::Ogg;
    info_.channels = vi->channels;
    info_.rate = static_cast<int>(vi->rate);
    // Link -1 asks for the length of the whole stream, across all its logical sections.
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    if (total <= 0) {
      error = "no audio in the Ogg stream";
      return false;
    }
    if (total > kMaxStreamFrames) {
      error = "the stream claims " + std::to_string(total) + " frames, past the limit of " +
              std::to_string(kMaxStreamFrames);
      return false;
    }
    info_.totalFrames = total;
    return true;
  }

  const PcmInfo& Info() const override { return info_; }
  const std::string& Error() const override { return error_; }

  int Read(std::int16_t* out, int frames) override {
    int done = 0;
    const int frameBytes = 2 * info_.channels;
    while (done < frames && !failed_) {
      int section = 0;
      // Asks for little-endian (0), 16-bit (2), signed (1) samples written after the frames
      // already done.
      const long got = ov_read(&file_, reinterpret_cast<char*>(out + done * info_.channels),
                               (frames - done) * frameBytes, 0, 2, 1, &section);
      if (got == 0) break;
      if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
      if (got < 0) {
        error_ = "damaged Vorbis data (error " + std::to_string(got) + ")";
        failed_ = true;
        break;
      }
      const vorbis_info* vi = ov_info(&file_, section);
      // Each section is checked because the output layout was fixed at Open.
      if (!vi || vi->channels != info_.channels) {
        error_ = "the channel count changes inside the stream";
        failed_ = true;
        break;
      }
      // Bytes become frames: 4096 bytes of stereo are 1024 frames.
      done += static_cast<int>(got / frameBytes);
    }
    return done;
  }

  bool Seek(std::int64_t frame) override {
    // After damaged data no seek is tried, so a loop restart fails and playback ends.
    if (failed_) return false;
    return ov_pcm_seek(&file_, frame) == 0;
  }

 private:
  std::unique_ptr<CByteSource> source_;
  OggStream stream_;
  OggVorbis_File file_{};
  bool open_ = false;
  bool failed_ = false;
  PcmInfo info_;
  std::string error_;
};

}  // namespace

std::unique_ptr<CByteSource> MakeMemorySource(SharedBytes bytes) {
  return std::make_unique<CMemorySource>(std::move(bytes));
}

std::unique_ptr<CByteSource> OpenContentSource(const std::string& path) {
  // A handle of 0 or below counts as failure to open.
  const int handle = FileRead_open(path.c_str());
  if (handle <= 0) return nullptr;
  // The size is found by seeking to the end and reading the position; the handle is then rewound.
  if (FileRead_seek(handle, 0, SEEK_END) != 0) {
    FileRead_close(handle);
    return nullptr;
  }
  const std::int64_t size = FileRead_tell(handle);
  FileRead_seek(handle, 0, SEEK_SET);
  return std::make_unique<CContentSource>(handle, size < 0 ? 0 : size);
}

// The source passes to a decoder only once its first bytes name a known format; a failed Open
// destroys decoder and source together.
std::unique_ptr<CStreamDecoder> OpenDecoder(std::unique_ptr<CByteSource> source, std::string& error) {
  if (!source) {
    error = "no data";
    return nullptr;
  }
  std::uint8_t magic[4]{};
  // Fewer than 4 bytes cannot hold a format marker.
  if (source->ReadAt(0, magic, 4) != 4) {
    error = "the file is too short to be a sound";
    return nullptr;
  }
  if (std::memcmp(magic, "RIFF", 4) == 0) {
    auto wav = std::make_unique<CWavDecoder>();
    if (!wav->Open(std::move(source), error)) return nullptr;
    return wav;
  }
  if (std::memcmp(magic, "OggS", 4) == 0) {
    auto ogg = std::make_unique<COggDecoder>();
    if (!ogg->Open(std::move(source), error)) return nullptr;
    return ogg;
  }
  error = "neither a WAV nor an Ogg Vorbis file";
  return nullptr;
}

bool DecodeAll(std::unique_ptr<CByteSource> source, PcmInfo& info, std::vector<std::int16_t>& pcm, std::string& error,
               std::string& warning, std::int64_t maxFrames) {
  std::unique_ptr<CStreamDecoder> decoder = OpenDecoder(std::move(source), error);
  if (!decoder) return false;
  info = decoder->Info();
  pcm.clear();
  // The header's length is only a claim (an Ogg's last granule position can say 2^40): the
  // reservation is bounded and the length that counts is what decodes.
  constexpr std::int64_t kMaxReserveFrames = std::int64_t{1} << 20;
  // E.g. a header claiming 2^40 frames reserves only 2^20 frames x channels samples; the vector
  // grows past that as real frames arrive.
  pcm.reserve(static_cast<std::size_t>(
      std::clamp<std::int64_t>(info.totalFrames, 0, std::min(maxFrames, kMaxReserveFrames)) * info.channels));
  constexpr int kChunkFrames = 4096;
  // One chunk holds 4096 frames of the sound's channel count.
  std::vector<std::int16_t> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
  std::int64_t frames = 0;
  for (;;) {
    const int got = decoder->Read(chunk.data(), kChunkFrames);
    if (got <= 0) break;
    frames += got;
    // The limit is checked before the chunk is appended, and the collected samples are released so
    // a refused sound holds no memory.
    if (frames > maxFrames) {
      pcm.clear();
      pcm.shrink_to_fit();
      error = "longer than the limit of " + std::to_string(maxFrames) + " frames";
      return false;
    }
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got * info.channels);
  }
  // The length that counts is what was decoded, not the header's claim.
  info.totalFrames = static_cast<std::int64_t>(pcm.size()) / info.channels;
  warning = decoder->Error();
  if (info.totalFrames == 0) {
    // An empty result reports the decoder's error when there is one.
    error = warning.empty() ? "no samples" : warning;
    return false;
  }
  return true;
}

}  // namespace vq::audio
