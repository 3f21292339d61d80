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

// Encoder: lazy matching over two match tables, with every choice priced by the exact byte
// cost of its code (a literal costs 1 byte, 2 for the escape byte; a match MatchCost).
constexpr int kMaxHashBits = 17;
constexpr std::size_t kWindowBits = 18;  // 256 KiB window for the match finder
constexpr std::size_t kWindow = std::size_t{1} << kWindowBits;
constexpr int kNearChain = 4;   // positions examined by 4-byte prefix
constexpr int kLongChain = 48;  // positions examined by 8-byte prefix
constexpr std::size_t kLongPrefix = 8;
constexpr std::size_t kNiceLength = 128;                        // a match this long is taken without looking further
constexpr std::size_t kShortMatchMax = kCompressMinMatch + 31;  // longest match without the extra length byte

inline std::size_t DistanceBytes(std::size_t distance) {
  std::size_t d = distance - 1;
  return d < 0x100 ? 1 : d < 0x10000 ? 2 : 3;
}

inline std::size_t MatchCost(std::size_t length, std::size_t distance) {
  return 2 + (length > kShortMatchMax ? 1 : 0) + DistanceBytes(distance);
}

// Bytes a match saves over writing its bytes as literals (escape bytes aside); 0 for no match.
inline std::ptrdiff_t MatchGain(std::size_t length, std::size_t distance) {
  return length == 0 ? 0
                     : static_cast<std::ptrdiff_t>(length) - static_cast<std::ptrdiff_t>(MatchCost(length, distance));
}

// Lazy matching: true when writing `skipped` literals and then the match (later, laterDistance)
// beats the match (length, distance) here: it saves more bytes net of those literals, or as
// many and covers more of the input.
inline bool Defer(std::size_t skipped, std::size_t later, std::size_t laterDistance, std::size_t length,
                  std::size_t distance) {
  const std::ptrdiff_t laterGain = MatchGain(later, laterDistance) - static_cast<std::ptrdiff_t>(skipped);
  const std::ptrdiff_t gain = MatchGain(length, distance);
  return laterGain > gain || (laterGain == gain && later + skipped > length);
}

// Length of the common prefix of a and b, at most limit.
inline std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t len = 0;
  while (len + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (x != y) return len + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);
    len += 8;
  }
  while (len < limit && a[len] == b[len]) ++len;
  return len;
}

struct matchCandidate {
  std::uint32_t length;
  std::uint32_t distance;
};

// Hash chains of earlier positions in two tables: by 4-byte prefix, walked a few steps for
// the nearest short matches, and by 8-byte prefix, walked further for long ones. On
// repetitive text most positions share their first 4 bytes with many others; the 8-byte
// chains hold only the positions that can give a match worth a code, so a long walk there
// costs little.
class MatchFinder {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::size_t kMaxCandidates = kNearChain + kLongChain;

  MatchFinder(const std::uint8_t* data, std::size_t size)
      : data_(data),
        size_(size),
        hashBits_(HashBits(size)),
        nearHead_(std::size_t{1} << hashBits_, kNone),
        nearPrev_(std::min(size, kWindow)),
        longHead_(std::size_t{1} << hashBits_, kNone),
        longPrev_(std::min(size, kWindow)) {}

  void Insert(std::size_t pos) {
    if (pos + kCompressMinMatch > size_) return;
    const std::uint32_t h = NearHash(data_ + pos);
    nearPrev_[pos & (kWindow - 1)] = nearHead_[h];
    nearHead_[h] = static_cast<std::uint32_t>(pos);
    if (pos + kLongPrefix > size_) return;
    const std::uint32_t hl = LongHash(data_ + pos);
    longPrev_[pos & (kWindow - 1)] = longHead_[hl];
    longHead_[hl] = static_cast<std::uint32_t>(pos);
  }

  // Matches at pos among earlier positions, each longer than the ones before it, then
  // inserts pos. Returns the number written to out (at most kMaxCandidates).
  std::size_t FindAndInsert(std::size_t pos, matchCandidate* out) {
    if (pos + kCompressMinMatch > size_) return 0;
    const std::size_t maxLength = std::min(kCompressMaxMatch, size_ - pos);
    std::size_t best = kCompressMinMatch - 1;
    std::size_t found = 0;
    const std::uint32_t h = NearHash(data_ + pos);
    const std::uint32_t nearCand = nearHead_[h];
    nearPrev_[pos & (kWindow - 1)] = nearCand;
    nearHead_[h] = static_cast<std::uint32_t>(pos);
    Walk(nearCand, nearPrev_.data(), kNearChain, pos, maxLength, best, out, found);
    if (pos + kLongPrefix > size_) return found;
    const std::uint32_t hl = LongHash(data_ + pos);
    const std::uint32_t longCand = longHead_[hl];
    longPrev_[pos & (kWindow - 1)] = longCand;
    longHead_[hl] = static_cast<std::uint32_t>(pos);
    if (best < kNiceLength && best < maxLength)
      Walk(longCand, longPrev_.data(), kLongChain, pos, maxLength, best, out, found);
    return found;
  }

 private:
  // Table size for the input: a slot for every two bytes, at most 2^kMaxHashBits.
  static int HashBits(std::size_t size) {
    int bits = 10;
    while (bits < kMaxHashBits && (std::size_t{1} << bits) < size / 2) ++bits;
    return bits;
  }
  std::uint32_t NearHash(const std::uint8_t* p) const {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - hashBits_);
  }
  std::uint32_t LongHash(const std::uint8_t* p) const {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return static_cast<std::uint32_t>((v * 0x9E3779B185EBCA87ull) >> (64 - hashBits_));
  }

  // Follows one chain from cand for at most steps positions, adding each match longer than best.
  void Walk(std::uint32_t cand, const std::uint32_t* prev, int steps, std::size_t pos, std::size_t maxLength,
            std::size_t& best, matchCandidate* out, std::size_t& found) const {
    for (int step = 0; step < steps && cand != kNone; ++step) {
      const std::size_t c = cand;
      if (pos - c >= kWindow) break;
      // Only a candidate that agrees on the last bytes of the best match so far can beat it.
      std::uint32_t x, y;
      std::memcpy(&x, data_ + c + best - 3, 4);
      std::memcpy(&y, data_ + pos + best - 3, 4);
      if (x == y) {
        const std::size_t len = CommonLength(data_ + c, data_ + pos, maxLength);
        if (len > best) {
          best = len;
          out[found++] = {static_cast<std::uint32_t>(len), static_cast<std::uint32_t>(pos - c)};
          if (len >= kNiceLength || len == maxLength) break;
        }
      }
      const std::uint32_t next = prev[c & (kWindow - 1)];
      if (next >= cand) break;  // none, or the slot was reused by a newer position
      cand = next;
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  int hashBits_;
  std::vector<std::uint32_t> nearHead_;  // newest position of each 4-byte prefix hash
  std::vector<std::uint32_t> nearPrev_;  // the position before it with the same hash, by position % kWindow
  std::vector<std::uint32_t> longHead_;  // the same for the 8-byte prefix
  std::vector<std::uint32_t> longPrev_;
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
  matchCandidate found[MatchFinder::kMaxCandidates];
  // The match at p that saves the most bytes (0 when none pays for its code); inserts p.
  auto bestAt = [&](std::size_t p, std::size_t& distance) -> std::size_t {
    const std::size_t count = finder->FindAndInsert(p, found);
    std::size_t bestLength = 0;
    std::ptrdiff_t bestGain = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::ptrdiff_t gain = MatchGain(found[k].length, found[k].distance);
      if (gain > bestGain) {
        bestGain = gain;
        bestLength = found[k].length;
        distance = found[k].distance;
      }
    }
    return bestLength;
  };

  std::size_t pos = 0;
  std::size_t distance = 0;
  std::size_t length = bestAt(pos, distance);
  std::size_t misses = 0;        // searches without a match since the last one
  std::size_t literalsFrom = 0;  // the literals written since the last match start here
  while (pos < size) {
    if (length == 0) {
      // Data that does not compress is skipped over faster and faster: after 64 misses in a
      // row every second position is searched, after 128 every third, and so on.
      const std::size_t step = 1 + (++misses >> 6);
      for (std::size_t k = 0; k < step && pos < size; ++k) emitLiteral(data[pos++]);
      length = pos < size ? bestAt(pos, distance) : 0;
      continue;
    }
    misses = 0;
    // Lazy matching over two bytes.
    std::size_t searched = 1;  // positions from pos already searched (and inserted)
    if (length < kNiceLength) {
      std::size_t nextDistance = 0;
      const std::size_t nextLength = bestAt(pos + 1, nextDistance);
      searched = 2;
      if (Defer(1, nextLength, nextDistance, length, distance)) {
        emitLiteral(data[pos]);
        ++pos;
        length = nextLength;
        distance = nextDistance;
        continue;
      }
      if (pos + 2 < size) {
        std::size_t thirdDistance = 0;
        const std::size_t thirdLength = bestAt(pos + 2, thirdDistance);
        searched = 3;
        if (Defer(2, thirdLength, thirdDistance, length, distance)) {
          emitLiteral(data[pos]);
          emitLiteral(data[pos + 1]);
          pos += 2;
          length = thirdLength;
          distance = thirdDistance;
          continue;
        }
      }
    }
    for (std::size_t k = searched; k < length; ++k) finder->Insert(pos + k);
    const std::size_t matchEnd = pos + length;
    // Literals just before the match that repeat at its distance too join it: each saves
    // its literal byte (the search at their position may have missed this match).
    while (pos > literalsFrom && pos - 1 >= distance && length < kCompressMaxMatch &&
           data[pos - 1 - distance] == data[pos - 1]) {
      out.pop_back();
      if (data[pos - 1] == escape) out.pop_back();
      --pos;
      ++length;
    }
    emitMatch(length, distance);
    pos = matchEnd;
    literalsFrom = pos;
    length = pos < size ? bestAt(pos, distance) : 0;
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
