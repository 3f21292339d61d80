#pragma once
// Compression of archive entries: byte-oriented LZ with an escape byte.
//
//   9-byte header: decompressed size (4), compressed size including the header (4), escape byte
//   any byte other than the escape byte is a literal
//   escape, escape                  one literal escape byte
//   escape, c [, x] , distance      a match: c' = c - 1 when c > escape, else c;
//                                   length = (c' >> 3) + (bit 2 of c' ? x << 5 : 0) + 4;
//                                   bits 0-1 of c' = distance width - 1 (1 to 3 bytes, little-endian);
//                                   the match starts distance + 1 bytes back and may overlap itself.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vq {

constexpr std::size_t kCompressedHeaderBytes = 9;
constexpr std::size_t kCompressMinMatch = 4;
constexpr std::size_t kCompressMaxMatch = 4 + 31 + (255 << 5);  // 8195
// Most output one compressed byte can stand for (a 4-byte code of the longest match);
// bounds the decompressed size a compressed entry can justify.
constexpr std::uint64_t kCompressMaxExpansion = 2049;

// Decompresses a whole compressed block (header included). out receives exactly the
// declared size; false when the block is damaged: sizes that disagree with srcSize or
// expectedSize, a code running past the input, a match reaching before the start of the
// output or past its end, or a stream that ends before the output is full.
bool DecompressArchiveData(const std::uint8_t* src, std::size_t srcSize, std::uint64_t expectedSize,
                           std::vector<std::uint8_t>& out);

// Compresses data, at most 0xFFFFFFFE bytes (the header's sizes are 32-bit): hash chains by
// 4-byte and 8-byte prefix, lazy matching priced by the exact size of each code. The result
// always decodes back to data; it can be larger than the input, the caller decides whether
// to keep it.
std::vector<std::uint8_t> CompressArchiveData(const std::uint8_t* data, std::size_t size);

}  // namespace vq
