#pragma once
// The 12-byte archive key. Every byte of an archive file at file offset k is stored
// XOR-ed with key[k % 12]: the header, the tables and the file data alike.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vq {

constexpr std::size_t kArchiveKeyBytes = 12;
using ArchiveKey = std::array<std::uint8_t, kArchiveKeyBytes>;

// Fill byte used for every position when no key string is given (null or empty).
constexpr std::uint8_t kArchiveKeyFillByte = 0xAA;
// Key tried when the header does not decode under the configured key; used as is (no transform).
constexpr std::uint8_t kArchiveFallbackKeyByte = 0x5A;

// Builds the key from a zero-terminated key string: the string (at most its first 12
// bytes) is repeated until 12 bytes are filled, then each position gets its own fixed
// transform (see archive_key.cpp). The reader and the archive tool must agree on it.
ArchiveKey MakeArchiveKey(const char* keyString);
ArchiveKey FallbackArchiveKey();

// XORs n bytes that lie at file offset fileOffset with the key.
void XorWithArchiveKey(std::uint8_t* data, std::size_t n, std::uint64_t fileOffset, const ArchiveKey& key);

}  // namespace vq
