#pragma once
// Layout of the keyed data archives. All integers are little-endian; every byte is
// stored XOR-ed with the archive key by its file offset (archive_key.h).
//
//   header      "DX", version, table size, data offset, table offset,
//               file-table offset and directory-table offset (both relative to the
//               table block), and from version 4 the code page of the names
//   data area   file data, stored or compressed (archive_compress.h)
//   table block name table (at its start), file table, directory table
#include <cstdint>

namespace vq {

constexpr std::uint16_t kArchiveMagic = 0x5844;  // "DX"
constexpr int kArchiveMaxVersion = 4;            // 5 and above are refused
constexpr int kArchiveHeaderBytesV0 = 24;
constexpr int kArchiveHeaderBytesV4 = 28;
constexpr int kArchiveFileEntryBytesV0 = 40;  // versions 0 and 1
constexpr int kArchiveFileEntryBytesV2 = 44;  // versions 2 to 4: adds the compressed size
constexpr int kArchiveDirRecordBytes = 16;
constexpr std::uint32_t kArchiveNone = 0xFFFFFFFFu;  // no parent / stored uncompressed
constexpr std::uint32_t kArchiveAttrDirectory = 0x10;
constexpr std::uint32_t kArchiveAttrFile = 0x20;
constexpr std::uint32_t kArchiveDefaultCodePage = 932;

inline int ArchiveHeaderBytes(int version) { return version >= 4 ? kArchiveHeaderBytesV4 : kArchiveHeaderBytesV0; }
inline int ArchiveFileEntryBytes(int version) {
  return version >= 2 ? kArchiveFileEntryBytesV2 : kArchiveFileEntryBytesV0;
}

// True when c starts a two-byte character in the given code page (932, 936, 949, 950);
// any other code page is single-byte.
inline bool IsArchiveLeadByte(std::uint32_t codePage, std::uint8_t c) {
  switch (codePage) {
    case 932:
      return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950:
      return c >= 0x81 && c <= 0xFE;
    default:
      return false;
  }
}

inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace vq
