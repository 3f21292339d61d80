#include "archive/archive_compress.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "archive/archive_format.h"

namespace vq {

bool DecompressArchiveData(const std::uint8_t* src, std::size_t srcSize, std::uint64_t expectedSize,
                           std::vector<std::uint8_t>& out) {
  out.clear();
  if (!src || srcSize < kCompressedHeaderBytes) return false;
  const std::uint64_t declaredOut = LoadU32(src);
  const std::uint64_t declaredIn = LoadU32(src + 4);
  const std::uint8_t escape = src[8];
  if (declaredIn != srcSize || declaredOut != expectedSize) return false;
  if (declaredOut > (srcSize - kCompressedHeaderBytes) * kCompressMaxExpansion) return false;
  out.resize(static_cast<std::size_t>(declaredOut));
  std::uint8_t* dst = out.data();
  const std::size_t outSize = out.size();
  std::size_t i = kCompressedHeaderBytes;
  std::size_t o = 0;
  while (i < srcSize) {
    if (src[i] != escape) {
      // A run of literals up to the next escape byte.
      const void* next = std::memchr(src + i, escape, srcSize - i);
      const std::size_t run = (next ? static_cast<const std::uint8_t*>(next) - src : srcSize) - i;
      if (run > outSize - o) return false;
      std::memcpy(dst + o, src + i, run);
      o += run;
      i += run;
      continue;
    }
    ++i;  // the escape byte
    if (i >= srcSize) return false;
    std::uint8_t c = src[i++];
    if (c == escape) {
      if (o >= outSize) return false;
      dst[o++] = escape;
      continue;
    }
    if (c > escape) --c;
    std::size_t length = c >> 3;
    if (c & 4) {
      if (i >= srcSize) return false;
      length += static_cast<std::size_t>(src[i++]) << 5;
    }
    length += kCompressMinMatch;
    const std::size_t width = (c & 3) + 1;
    if (width > 3 || srcSize - i < width) return false;
    std::size_t distance = src[i];
    if (width >= 2) distance |= static_cast<std::size_t>(src[i + 1]) << 8;
    if (width == 3) distance |= static_cast<std::size_t>(src[i + 2]) << 16;
    i += width;
    distance += 1;
    if (distance > o || length > outSize - o) return false;
    const std::uint8_t* from = dst + o - distance;
    if (distance >= length) {
      std::memcpy(dst + o, from, length);
    } else {
      for (std::size_t k = 0; k < length; ++k) dst[o + k] = from[k];  // overlap repeats bytes
    }
    o += length;
  }
  if (o != outSize) return false;
  return true;
}

namespace {

constexpr int kHashBits = 17;
constexpr std::size_t kWindowBits = 18;  // 256 KiB window for the match finder
constexpr std::size_t kWindow = std::size_t{1} << kWindowBits;
constexpr int kMaxChain = 32;
constexpr std::size_t kGoodEnough = 258;

inline std::uint32_t Hash4(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

inline std::size_t DistanceBytes(std::size_t distance) {
  std::size_t d = distance - 1;
  return d < 0x100 ? 1 : d < 0x10000 ? 2 : 3;
}

inline std::size_t MatchCost(std::size_t length, std::size_t distance) {
  return 2 + (length - kCompressMinMatch > 31 ? 1 : 0) + DistanceBytes(distance);
}

class MatchFinder {
 public:
  MatchFinder(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size), head_(std::size_t{1} << kHashBits, -1), prev_(std::min(size, kWindow)) {}

  void Insert(std::size_t pos) {
    if (pos + 4 > size_) return;
    std::uint32_t h = Hash4(data_ + pos);
    prev_[pos & (kWindow - 1)] = head_[h];
    head_[h] = static_cast<std::int64_t>(pos);
  }

  // Longest match at pos among earlier positions (pos itself not yet inserted).
  std::size_t Find(std::size_t pos, std::size_t& distance) const {
    if (pos + kCompressMinMatch > size_) return 0;
    const std::size_t maxLength = std::min(kCompressMaxMatch, size_ - pos);
    std::size_t best = 0;
    std::int64_t cand = head_[Hash4(data_ + pos)];
    for (int chain = 0; chain < kMaxChain && cand >= 0; ++chain) {
      std::size_t c = static_cast<std::size_t>(cand);
      if (pos - c >= kWindow) break;
      if (data_[c + best] == data_[pos + best]) {
        std::size_t len = 0;
        while (len < maxLength && data_[c + len] == data_[pos + len]) ++len;
        if (len > best) {
          best = len;
          distance = pos - c;
          if (len >= kGoodEnough || len == maxLength) break;
        }
      }
      std::int64_t next = prev_[c & (kWindow - 1)];
      if (next >= cand) break;  // slot reused by a newer position
      cand = next;
    }
    return best >= kCompressMinMatch && best > MatchCost(best, distance) ? best : 0;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::vector<std::int64_t> head_;
  std::vector<std::int64_t> prev_;
};

}  // namespace

std::vector<std::uint8_t> CompressArchiveData(const std::uint8_t* data, std::size_t size) {
  std::array<std::size_t, 256> counts{};
  for (std::size_t i = 0; i < size; ++i) ++counts[data[i]];
  std::uint8_t escape = 0;
  for (int b = 1; b < 256; ++b) {
    if (counts[b] < counts[escape]) escape = static_cast<std::uint8_t>(b);
  }

  std::vector<std::uint8_t> out;
  out.reserve(size / 2 + 64);
  out.resize(kCompressedHeaderBytes);
  auto emitLiteral = [&](std::uint8_t b) {
    out.push_back(b);
    if (b == escape) out.push_back(escape);
  };
  auto emitMatch = [&](std::size_t length, std::size_t distance) {
    const std::size_t extra = length - kCompressMinMatch;
    const std::size_t d = distance - 1;
    const std::size_t width = DistanceBytes(distance);
    unsigned code = static_cast<unsigned>(((extra & 31) << 3) | (extra > 31 ? 4 : 0) | (width - 1));
    out.push_back(escape);
    out.push_back(static_cast<std::uint8_t>(code >= escape ? code + 1 : code));
    if (extra > 31) out.push_back(static_cast<std::uint8_t>(extra >> 5));
    out.push_back(static_cast<std::uint8_t>(d));
    if (width >= 2) out.push_back(static_cast<std::uint8_t>(d >> 8));
    if (width == 3) out.push_back(static_cast<std::uint8_t>(d >> 16));
  };

  auto finder = std::make_unique<MatchFinder>(data, size);
  std::size_t pos = 0;
  std::size_t distance = 0;
  std::size_t length = finder->Find(pos, distance);
  std::size_t misses = 0;  // searches without a match since the last one
  while (pos < size) {
    if (length == 0) {
      // Data that does not compress is skipped over faster and faster: after 64 misses in a
      // row every second position is searched, after 128 every third, and so on.
      const std::size_t step = 1 + (++misses >> 6);
      finder->Insert(pos);
      for (std::size_t k = 0; k < step && pos < size; ++k) emitLiteral(data[pos++]);
      length = finder->Find(pos, distance);
      continue;
    }
    misses = 0;
    // One step of lazy matching: a longer match at the next byte wins over this one.
    finder->Insert(pos);
    std::size_t nextDistance = 0;
    std::size_t nextLength = length < kGoodEnough ? finder->Find(pos + 1, nextDistance) : 0;
    // Bytes saved by each choice; deferring costs the literal at pos.
    const std::ptrdiff_t gainHere =
        static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(MatchCost(length, distance));
    const std::ptrdiff_t gainNext = nextLength == 0
                                        ? 0
                                        : static_cast<std::ptrdiff_t>(nextLength) -
                                              static_cast<std::ptrdiff_t>(MatchCost(nextLength, nextDistance)) - 1;
    if (gainNext > gainHere) {
      emitLiteral(data[pos]);
      ++pos;
      length = nextLength;
      distance = nextDistance;
      continue;
    }
    emitMatch(length, distance);
    for (std::size_t k = 1; k < length; ++k) finder->Insert(pos + k);
    pos += length;
    length = finder->Find(pos, distance);
  }

  const std::uint32_t outSize32 = static_cast<std::uint32_t>(size);
  const std::uint32_t compSize32 = static_cast<std::uint32_t>(out.size());
  for (int k = 0; k < 4; ++k) {
    out[k] = static_cast<std::uint8_t>(outSize32 >> (8 * k));
    out[4 + k] = static_cast<std::uint8_t>(compSize32 >> (8 * k));
  }
  out[8] = escape;
  return out;
}

}  // namespace vq
