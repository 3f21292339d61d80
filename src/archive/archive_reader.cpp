/*
 * Reads a keyed archive from a file path or from bytes in memory. Load decodes the header under
 * the given key, or under the fallback key if the magic does not match. It bounds-checks the
 * offsets, keeps the whole table block in table_, and walks every directory reachable from the
 * root through CheckDirectory. After that, lookups (FindPath to FindComponents to FindInDirectory
 * and ReadEntryAt), NameAt, ParentOf and listing index table_ without re-checking directory
 * records, relying on that walk. Entry data is read on demand through ReadDecoded and decompressed
 * when the entry is compressed.
 */
#include "archive/archive_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/archive_compress.h"

namespace vq {
namespace {

// Caps recursion in both CheckDirectory and ListDirectory.
constexpr int kMaxDirectoryDepth = 64;
// Applied only to compressed entries, whose output is allocated before decoding.
constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{1} << 31;  // 2 GiB per entry

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Builds the stored search form of a name: zero-padded to whole 4-byte units with at least one
// zero byte ("abc" gives 4 bytes, "abcd" gives 8), and ASCII letters uppercased. Both bytes of a
// two-byte character are copied unchanged so a trail byte is never case-folded.
std::vector<std::uint8_t> MakeArchiveSearchName(std::string_view name, std::uint32_t codePage) {
  const std::size_t units = (name.size() + 4) / 4;
  std::vector<std::uint8_t> out(units * 4, 0);
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<std::uint8_t>(name[i]);
    if (IsArchiveLeadByte(codePage, c) && i + 1 < name.size()) {
      out[i] = c;
      out[i + 1] = static_cast<std::uint8_t>(name[i + 1]);
      ++i;
      continue;
    }
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
  }
  return out;
}

// Only sizes the file here. The handle is closed, and ReadDecoded reopens the file for every read;
// a non-empty path_ is what marks the archive as file-backed.
std::shared_ptr<CArchive> CArchive::OpenFile(const std::string& path, const ArchiveKey& key, std::string* error) {
  std::shared_ptr<CArchive> archive(new CArchive());
  archive->path_ = path;
  archive->key_ = key;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = std::string("cannot open the file: ") + std::strerror(errno);
    return nullptr;
  }
  bool sized = fseeko(f, 0, SEEK_END) == 0;
  off_t end = sized ? ftello(f) : -1;
  // Captured before fclose, which may change errno. It comes from fseeko or ftello, whichever
  // failed.
  const int sizeError = errno;
  std::fclose(f);
  if (end < 0) {
    if (error) *error = std::string("cannot size the file: ") + std::strerror(sizeError);
    return nullptr;
  }
  archive->fileSize_ = static_cast<std::uint64_t>(end);
  if (!archive->Load(error)) return nullptr;
  return archive;
}

// Leaves path_ empty, so ReadDecoded copies from memory_.
std::shared_ptr<CArchive> CArchive::OpenMemory(std::vector<std::uint8_t> bytes, const ArchiveKey& key,
                                               std::string* error) {
  std::shared_ptr<CArchive> archive(new CArchive());
  archive->memory_ = std::move(bytes);
  archive->fileSize_ = archive->memory_.size();
  archive->key_ = key;
  if (!archive->Load(error)) return nullptr;
  return archive;
}

// Reads bytes at an absolute archive offset and removes the key. The key depends only on the file
// offset, so any slice decodes on its own. The bounds are tested by subtraction so offset + length
// cannot overflow.
bool CArchive::ReadDecoded(std::uint64_t offset, std::uint8_t* dst, std::size_t length) const {
  if (offset > fileSize_ || length > fileSize_ - offset) return false;
  if (length == 0) return true;
  if (path_.empty()) {
    std::memcpy(dst, memory_.data() + offset, length);
  } else {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return false;
    bool ok = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(dst, 1, length, f) == length;
    std::fclose(f);
    if (!ok) return false;
  }
  XorWithArchiveKey(dst, length, offset, key_);
  return true;
}

// The buffer fits the largest header. Only 8 bytes are read first, enough for the magic and
// version, because the version decides the header length.
bool CArchive::Load(std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::uint8_t header[kArchiveHeaderBytesV4] = {};
  if (fileSize_ < 8) return fail("shorter than an archive header");
  if (!ReadDecoded(0, header, 8)) return fail("cannot read the header");
  if (LoadU16(header) != kArchiveMagic) {
    // From here on every read, tables and file data included, uses the fallback key.
    key_ = FallbackArchiveKey();
    if (!ReadDecoded(0, header, 8) || LoadU16(header) != kArchiveMagic) return fail("not an archive under this key");
  }
  version_ = LoadU16(header + 2);
  if (version_ > kArchiveMaxVersion) return fail("unsupported archive version");
  const int headerBytes = ArchiveHeaderBytes(version_);
  if (fileSize_ < static_cast<std::uint64_t>(headerBytes)) return fail("truncated header");
  if (!ReadDecoded(0, header, headerBytes)) return fail("cannot read the header");
  const std::uint64_t tableSize = LoadU32(header + 4);
  dataOffset_ = LoadU32(header + 8);
  const std::uint64_t tableOffset = LoadU32(header + 12);
  fileTable_ = LoadU32(header + 16);
  dirTable_ = LoadU32(header + 20);
  codePage_ = version_ >= 4 ? LoadU32(header + 24) : 0;
  entryBytes_ = ArchiveFileEntryBytes(version_);
  if (tableOffset > fileSize_ || tableSize > fileSize_ - tableOffset)
    return fail("table block past the end of the file");
  if (dataOffset_ > fileSize_) return fail("data area past the end of the file");
  // dirTable_ must leave room for at least the root record, which is at directory-table offset 0.
  if (fileTable_ > tableSize || dirTable_ > tableSize || tableSize - dirTable_ < kArchiveDirRecordBytes) {
    return fail("tables outside the table block");
  }
  table_.resize(static_cast<std::size_t>(tableSize));
  if (!ReadDecoded(tableOffset, table_.data(), table_.size())) return fail("cannot read the table block");
  // The most entries the file table can hold, for example (1000 - 120) / 44 = 20. Each directory's
  // count is taken from it, so a tree that lists entries over and over fails instead of running
  // long.
  std::uint64_t entryBudget = (tableSize - fileTable_) / entryBytes_;
  // visitedRecords_ is needed only during the walk and is freed right after.
  visitedRecords_.clear();
  bool ok = CheckDirectory(0, 0, entryBudget, error);
  visitedRecords_.clear();
  visitedRecords_.shrink_to_fit();
  if (!ok) return false;
  // CheckDirectory checks the parent links of child directories only, so the root's link is
  // checked here.
  if (LoadU32(table_.data() + dirTable_ + 4) != kArchiveNone) return fail("root directory with a parent");
  return true;
}

// The offset is relative to the file table. The name at nameOffset (relative to the table block)
// holds a 16-bit unit count, a 16-bit byte sum, the search form in units * 4 bytes, then the plain
// zero-terminated name. For a directory, the data field is its directory-record offset and entry
// stays default.
bool CArchive::ReadEntryAt(std::uint32_t offset, std::uint32_t& attributes, std::uint32_t& nameOffset,
                           archiveEntry& entry, std::uint32_t& dirRecord) const {
  const std::uint64_t fileTableBytes = table_.size() - fileTable_;
  if (offset > fileTableBytes || fileTableBytes - offset < static_cast<std::uint64_t>(entryBytes_)) return false;
  const std::uint8_t* p = table_.data() + fileTable_ + offset;
  nameOffset = LoadU32(p);
  attributes = LoadU32(p + 4);
  const std::uint32_t data = LoadU32(p + 32);
  const std::uint32_t size = LoadU32(p + 36);
  const std::uint32_t stored = version_ >= 2 ? LoadU32(p + 40) : kArchiveNone;
  // The name must lie inside the table block and be terminated.
  if (nameOffset > table_.size() || table_.size() - nameOffset < 4) return false;
  const std::uint64_t units = LoadU16(table_.data() + nameOffset);
  const std::uint64_t plainAt = nameOffset + 4 + units * 4;
  if (plainAt >= table_.size()) return false;
  if (!std::memchr(table_.data() + plainAt, 0, table_.size() - plainAt)) return false;
  entry = archiveEntry{};
  dirRecord = kArchiveNone;
  if (attributes & kArchiveAttrDirectory) {
    dirRecord = data;
    return true;
  }
  entry.size = size;
  entry.fileOffset = dataOffset_ + data;
  entry.compressed = stored != kArchiveNone;
  entry.storedSize = entry.compressed ? stored : size;
  // dataOffset_ + data is computed in 64 bits, so it cannot wrap.
  if (entry.fileOffset > fileSize_ || entry.storedSize > fileSize_ - entry.fileOffset) return false;
  if (entry.compressed) {
    if (entry.storedSize < kCompressedHeaderBytes) return false;
    // The same expansion bound that DecompressArchiveData applies, so such entries are refused at
    // open. For example, storedSize 9 allows only size 0.
    if (entry.size > (entry.storedSize - kCompressedHeaderBytes) * kCompressMaxExpansion) return false;
    if (entry.size > kMaxEntryBytes) return false;
  }
  return true;
}

// A record holds the parent at +4, the entry count at +8 and the first entry's file-table offset
// at +12. A record reached twice, through a cycle or a shared subdirectory, fails as listed twice.
bool CArchive::CheckDirectory(std::uint32_t record, int depth, std::uint64_t& entryBudget, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (depth > kMaxDirectoryDepth) return fail("directories nested too deeply");
  const std::uint64_t dirTableBytes = table_.size() - dirTable_;
  if (record > dirTableBytes || dirTableBytes - record < kArchiveDirRecordBytes) {
    return fail("directory record outside the directory table");
  }
  if (std::find(visitedRecords_.begin(), visitedRecords_.end(), record) != visitedRecords_.end()) {
    return fail("directory listed twice");
  }
  visitedRecords_.push_back(record);
  const std::uint8_t* r = table_.data() + dirTable_ + record;
  const std::uint64_t count = LoadU32(r + 8);
  const std::uint64_t first = LoadU32(r + 12);
  if (count > entryBudget) return fail("more directory entries than the file table holds");
  entryBudget -= count;
  const std::uint64_t fileTableBytes = table_.size() - fileTable_;
  // count is at most entryBudget, so count * entryBytes_ stays within the table size and cannot
  // overflow.
  if (first > fileTableBytes || count * entryBytes_ > fileTableBytes - first) {
    return fail("directory entries outside the file table");
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t attributes, nameOffset, child;
    archiveEntry entry;
    if (!ReadEntryAt(static_cast<std::uint32_t>(first + i * entryBytes_), attributes, nameOffset, entry, child)) {
      return fail("file entry with a name or data outside the archive");
    }
    if (child != kArchiveNone) {
      // The recursive call checks the child's bounds first, which lets its parent field at +4 be
      // read afterwards.
      if (!CheckDirectory(child, depth + 1, entryBudget, error)) return false;
      const std::uint64_t childAt = dirTable_ + std::uint64_t{child};
      if (LoadU32(table_.data() + childAt + 4) != record) return fail("directory with a wrong parent");
    }
  }
  return true;
}

// No bounds checks: nameOffset must come from an entry that ReadEntryAt accepted.
std::string CArchive::NameAt(std::uint32_t nameOffset) const {
  const std::uint64_t units = LoadU16(table_.data() + nameOffset);
  const char* plain = reinterpret_cast<const char*>(table_.data() + nameOffset + 4 + units * 4);
  return std::string(plain);  // terminated: checked at open
}

// The root's parent is kArchiveNone, so ".." at the root fails.
bool CArchive::ParentOf(std::uint32_t record, std::uint32_t& parent) const {
  parent = LoadU32(table_.data() + dirTable_ + record + 4);
  return parent != kArchiveNone;
}

// Compares the unit count and the 16-bit wrapping byte sum first, then the bytes of the search
// form. The match is therefore ASCII case-insensitive. Below version 4, codePage_ is 0 and every
// byte counts as single-byte. A file and a folder of the same name are told apart by
// wantDirectory.
bool CArchive::FindInDirectory(std::uint32_t record, std::string_view name, bool wantDirectory,
                               std::uint32_t& found) const {
  const std::vector<std::uint8_t> search = MakeArchiveSearchName(name, codePage_);
  const std::uint16_t units = static_cast<std::uint16_t>(search.size() / 4);
  std::uint16_t sum = 0;
  for (std::uint8_t b : search) sum = static_cast<std::uint16_t>(sum + b);
  const std::uint8_t* r = table_.data() + dirTable_ + record;
  const std::uint32_t count = LoadU32(r + 8);
  const std::uint32_t first = LoadU32(r + 12);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t at = first + i * entryBytes_;
    std::uint32_t attributes, nameOffset, child;
    archiveEntry entry;
    if (!ReadEntryAt(at, attributes, nameOffset, entry, child)) continue;
    if (((attributes & kArchiveAttrDirectory) != 0) != wantDirectory) continue;
    const std::uint8_t* n = table_.data() + nameOffset;
    if (LoadU16(n) != units || LoadU16(n + 2) != sum) continue;
    if (std::memcmp(n + 4, search.data(), search.size()) != 0) continue;
    found = at;
    return true;
  }
  return false;
}

// Starts at the root, record 0. Trailing empty and "." components are dropped, so "a/b/" names the
// file b. Every earlier real component must be a folder and the last must be a file.
bool CArchive::FindComponents(const std::vector<std::string>& components, archiveEntry& out) const {
  std::uint32_t record = 0;
  // The last component that is not "." or ".." names the file.
  std::size_t last = components.size();
  while (last > 0 && (components[last - 1].empty() || components[last - 1] == ".")) --last;
  if (last == 0 || components[last - 1] == "..") return false;
  for (std::size_t i = 0; i < last; ++i) {
    const std::string& c = components[i];
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      std::uint32_t parent;
      if (!ParentOf(record, parent)) return false;
      record = parent;
      continue;
    }
    std::uint32_t at, attributes, nameOffset, child;
    archiveEntry entry;
    const bool isLast = i + 1 == last;
    if (!FindInDirectory(record, c, !isLast, at)) return false;
    if (!ReadEntryAt(at, attributes, nameOffset, entry, child)) return false;
    if (isLast) {
      out = entry;
      return true;
    }
    // A folder entry without a directory record holds nothing (the open check skips it).
    if (child == kArchiveNone) return false;
    record = child;
  }
  return false;
}

// Splits on both separators, but the trail byte of a two-byte character is never taken as one: in
// code page 932 a trail byte 0x5C stays inside the name. A leading separator gives an empty
// component, which is skipped, so absolute and relative paths resolve alike.
bool CArchive::FindPath(std::string_view path, archiveEntry& out) const {
  std::vector<std::string> components;
  std::string current;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsArchiveLeadByte(codePage_, static_cast<std::uint8_t>(c)) && i + 1 < path.size()) {
      current += c;
      current += path[++i];
    } else if (IsSeparator(c)) {
      components.push_back(std::move(current));  // a leading separator gives an empty first component: the root
      current.clear();
    } else {
      current += c;
    }
  }
  components.push_back(std::move(current));
  return FindComponents(components, out);
}

// A partial read works only for an uncompressed entry, within its stored bytes.
bool CArchive::ReadStored(const archiveEntry& entry, std::uint64_t offset, std::uint8_t* dst,
                          std::size_t length) const {
  if (entry.compressed || offset > entry.storedSize || length > entry.storedSize - offset) return false;
  return ReadDecoded(entry.fileOffset + offset, dst, length);
}

// The bounds are checked again because entry is a value from the caller. For an uncompressed
// entry, ReadEntryAt set storedSize equal to size.
bool CArchive::ReadEntry(const archiveEntry& entry, std::vector<std::uint8_t>& out) const {
  out.clear();
  if (entry.fileOffset > fileSize_ || entry.storedSize > fileSize_ - entry.fileOffset) return false;
  if (!entry.compressed) {
    out.resize(static_cast<std::size_t>(entry.size));
    if (!ReadDecoded(entry.fileOffset, out.data(), out.size())) {
      out.clear();
      return false;
    }
    return true;
  }
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(entry.storedSize));
  if (!ReadDecoded(entry.fileOffset, packed.data(), packed.size())) return false;
  return DecompressArchiveData(packed.data(), packed.size(), entry.size, out);
}

// Depth-first, each item before its contents, with paths joined by "/" from the plain names. A
// folder entry whose record field is kArchiveNone is listed as a non-directory item with no
// contents.
void CArchive::ListDirectory(std::uint32_t record, const std::string& prefix, int depth,
                             std::vector<archiveListing>& out) const {
  if (depth > kMaxDirectoryDepth) return;
  const std::uint8_t* r = table_.data() + dirTable_ + record;
  const std::uint32_t count = LoadU32(r + 8);
  const std::uint32_t first = LoadU32(r + 12);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t attributes, nameOffset, child;
    archiveListing item;
    if (!ReadEntryAt(first + i * entryBytes_, attributes, nameOffset, item.entry, child)) continue;
    item.path = prefix + NameAt(nameOffset);
    item.directory = child != kArchiveNone;
    out.push_back(item);
    if (item.directory) ListDirectory(child, item.path + "/", depth + 1, out);
  }
}

// Every entry reachable from the root, with paths relative to it.
std::vector<archiveListing> CArchive::List() const {
  std::vector<archiveListing> out;
  ListDirectory(0, "", 0, out);
  return out;
}

}  // namespace vq
