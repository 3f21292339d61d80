#include "archive/archive_key.h"

#include <cstring>

namespace vq {
namespace {

std::uint8_t RotateLeft(std::uint8_t b, int n) { return static_cast<std::uint8_t>((b << n) | (b >> (8 - n))); }
std::uint8_t SwapNibbles(std::uint8_t b) { return RotateLeft(b, 4); }

// Per-position transform of the repeated key string. Fixed forever: changing any rule
// makes every archive written so far unreadable.
//   0 invert       1 swap nibbles   2 xor 0x8A       3 rotate left 3
//   4 invert       5 xor 0xD5       6 swap nibbles   7 rotate left 1
//   8 xor 0x3C     9 invert        10 rotate left 6 11 xor 0x69
std::uint8_t TransformKeyByte(std::size_t position, std::uint8_t b) {
  switch (position) {
    case 0:
      return static_cast<std::uint8_t>(~b);
    case 1:
      return SwapNibbles(b);
    case 2:
      return b ^ 0x8A;
    case 3:
      return RotateLeft(b, 3);
    case 4:
      return static_cast<std::uint8_t>(~b);
    case 5:
      return b ^ 0xD5;
    case 6:
      return SwapNibbles(b);
    case 7:
      return RotateLeft(b, 1);
    case 8:
      return b ^ 0x3C;
    case 9:
      return static_cast<std::uint8_t>(~b);
    case 10:
      return RotateLeft(b, 6);
    default:
      return b ^ 0x69;
  }
}

}  // namespace

ArchiveKey MakeArchiveKey(const char* keyString) {
  ArchiveKey raw{};
  std::size_t length = keyString ? strnlen(keyString, kArchiveKeyBytes) : 0;
  for (std::size_t i = 0; i < kArchiveKeyBytes; ++i) {
    raw[i] = length == 0 ? kArchiveKeyFillByte : static_cast<std::uint8_t>(keyString[i % length]);
  }
  ArchiveKey key{};
  for (std::size_t i = 0; i < kArchiveKeyBytes; ++i) key[i] = TransformKeyByte(i, raw[i]);
  return key;
}

ArchiveKey FallbackArchiveKey() {
  ArchiveKey key;
  key.fill(kArchiveFallbackKeyByte);
  return key;
}

void XorWithArchiveKey(std::uint8_t* data, std::size_t n, std::uint64_t fileOffset, const ArchiveKey& key) {
  // The key rotated to this offset, repeated so that whole 48-byte blocks can be XOR-ed
  // with a fixed-size loop the compiler vectorises.
  constexpr std::size_t kBlock = kArchiveKeyBytes * 4;
  std::uint8_t pattern[kBlock];
  const std::size_t first = static_cast<std::size_t>(fileOffset % kArchiveKeyBytes);
  for (std::size_t i = 0; i < kBlock; ++i) pattern[i] = key[(first + i) % kArchiveKeyBytes];
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t k = 0; k < kBlock; ++k) data[i + k] ^= pattern[k];
  }
  for (std::size_t k = 0; i < n; ++i, ++k) data[i] ^= pattern[k];
}

}  // namespace vq
