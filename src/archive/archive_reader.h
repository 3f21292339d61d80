#pragma once
// Reading a keyed archive. The header and the tables are read and checked once when the
// archive is opened: every offset, size and count must lie inside the file, and the
// directory tree must be a tree. A damaged archive does not open at all; a compressed
// entry whose data is damaged fails when it is read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archive_key.h"

namespace vq {

// A file found in an archive.
struct archiveEntry {
  std::uint64_t fileOffset = 0;  // absolute offset of its bytes in the archive file
  std::uint64_t size = 0;        // bytes after decompression
  std::uint64_t storedSize = 0;  // bytes in the archive
  bool compressed = false;
};

// One file or directory of an archive, as listed.
struct archiveListing {
  std::string path;  // names as written, joined with '/'
  bool directory = false;
  archiveEntry entry;
};

class CArchive {
 public:
  // Opens an archive file or an archive held in memory. nullptr when it is not an
  // archive under the key (nor under the fallback key) or when it is damaged; error
  // then says why.
  static std::shared_ptr<CArchive> OpenFile(const std::string& path, const ArchiveKey& key, std::string* error);
  static std::shared_ptr<CArchive> OpenMemory(std::vector<std::uint8_t> bytes, const ArchiveKey& key,
                                              std::string* error);

  // Finds a file by a path inside the archive: "\" and "/" separate components, "."
  // stays, ".." goes to the parent (fails at the root), a leading separator starts at the
  // root. Names are compared without regard to ASCII case.
  bool FindPath(std::string_view path, archiveEntry& out) const;
  // The same for a path already split into components (no separators inside them).
  bool FindComponents(const std::vector<std::string>& components, archiveEntry& out) const;

  // Reads a file's bytes (decoded and decompressed); false when its data is damaged.
  bool ReadEntry(const archiveEntry& entry, std::vector<std::uint8_t>& out) const;
  // Reads length decoded bytes of a stored entry's data at the given offset within it.
  bool ReadStored(const archiveEntry& entry, std::uint64_t offset, std::uint8_t* dst, std::size_t length) const;

  std::vector<archiveListing> List() const;

  const std::string& Path() const { return path_; }
  const ArchiveKey& Key() const { return key_; }
  int Version() const { return version_; }
  std::uint32_t CodePage() const { return codePage_; }

 private:
  CArchive() = default;
  bool Load(std::string* error);
  bool ReadDecoded(std::uint64_t offset, std::uint8_t* dst, std::size_t length) const;
  bool CheckDirectory(std::uint32_t record, int depth, std::uint64_t& entryBudget, std::string* error);
  bool ReadEntryAt(std::uint32_t fileTableOffset, std::uint32_t& attributes, std::uint32_t& nameOffset,
                   archiveEntry& entry, std::uint32_t& dirRecord) const;
  bool FindInDirectory(std::uint32_t record, std::string_view name, bool wantDirectory, std::uint32_t& found) const;
  bool ParentOf(std::uint32_t record, std::uint32_t& parent) const;
  std::string NameAt(std::uint32_t nameOffset) const;
  void ListDirectory(std::uint32_t record, const std::string& prefix, int depth,
                     std::vector<archiveListing>& out) const;

  std::string path_;                  // empty for an archive in memory
  std::vector<std::uint8_t> memory_;  // raw (still keyed) bytes of an archive in memory
  std::uint64_t fileSize_ = 0;
  ArchiveKey key_{};
  int version_ = 0;
  std::uint32_t codePage_ = 0;
  std::uint64_t dataOffset_ = 0;
  std::vector<std::uint8_t> table_;  // decoded table block
  std::uint32_t fileTable_ = 0;      // offsets within table_
  std::uint32_t dirTable_ = 0;
  std::vector<std::uint32_t> visitedRecords_;  // used while checking the tree at open
  int entryBytes_ = kArchiveFileEntryBytesV0;
};

// Builds the search form of a name: ASCII letters upper-cased, double-byte characters
// of the code page copied unchanged, zero-padded to (n + 4) / 4 units of 4 bytes.
std::vector<std::uint8_t> MakeArchiveSearchName(std::string_view name, std::uint32_t codePage);

}  // namespace vq
