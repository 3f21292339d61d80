/*
 * Turns a list of paths and their bytes into one keyed archive image, packs a folder on disk into
 * an archive file, and unpacks an opened archive into a new folder. BuildArchive first has
 * BuildFolderTree merge the paths into a tree of treeNode, refusing bad or clashing names.
 * WriteEntries then walks that tree breadth first and fills an archiveTables with names,
 * fixed-size entries, one record per folder and the file data. BuildArchive lays out the header,
 * the data and the three tables, and keys the whole buffer. PackFolder gathers its input from disk
 * before calling BuildArchive, and UnpackArchive extracts through ExtractAll into a temporary
 * folder that is renamed into place.
 */
#include "archive/archive_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive/archive_compress.h"
#include "archive/archive_reader.h"

namespace vq {
namespace fs = std::filesystem;

namespace {

// A node of the folder tree built from the input paths; children are owned by their parent and are
// reordered by name when entries are written.
struct treeNode {
  std::string name;
  bool directory = false;
  // -1 for a folder that only appears inside other paths, -2 for a folder given as an input of its
  // own, otherwise the file's index into the input list; WriteEntries reads it as an index only
  // for non-folders.
  int fileIndex = -1;
  std::vector<std::unique_ptr<treeNode>> children;
};

// Little-endian stores into an already sized buffer; PutU32 keeps only the low 32 bits of x, which
// is why sizes are checked against 4 GiB before the header is written.
void PutU16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  v[at] = static_cast<std::uint8_t>(x);
  v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
void PutU32(std::vector<std::uint8_t>& v, std::size_t at, std::uint64_t x) {
  for (int k = 0; k < 4; ++k) v[at + k] = static_cast<std::uint8_t>(x >> (8 * k));
}

// Splits on every '/' and keeps empty pieces: "/a" gives {"", "a"}, "a//b" gives {"a", "", "b"}
// and "" gives {""}, so ValidComponent sees and refuses absolute, doubled-slash and empty paths.
std::vector<std::string> SplitSlash(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t slash = path.find('/', from);
    parts.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return parts;
}

// A component may not be empty, "." or "..", nor hold a backslash (the reader's other separator)
// or a NUL, which would cut the NUL-terminated stored name.
bool ValidComponent(const std::string& c) {
  return !c.empty() && c != "." && c != ".." && c.find('\\') == std::string::npos && c.find('\0') == std::string::npos;
}

// On failure `why` holds the system's reason.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& why) {
  // The bytes go to a sibling ".tmp" file first, so path is replaced only by a complete file; the
  // inner block closes the stream before the rename.
  const std::string temp = path + ".tmp";
  std::error_code ec;
  {
    // Cleared so that a failed open reports the system's reason rather than one left over from an
    // earlier call.
    errno = 0;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = std::strerror(errno);
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      why = std::strerror(errno);
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  // When the rename fails the temporary file is removed and path keeps whatever it held before.
  fs::rename(temp, path, ec);
  if (ec) {
    why = ec.message();
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return !ec;
}

// For callers that need only success or failure; the reason is dropped.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string why;
  return WriteWholeFile(path, bytes, why);
}

}  // namespace

namespace {

// The folder tree of the files (folders named explicitly or by a file's path). Returns ""
// or why the list cannot be packed.
std::string BuildFolderTree(const std::vector<archiveInputFile>& files, std::uint32_t codePage, treeNode& root,
                            std::size_t& directoryCount) {
  // Two names clash when their search forms match, that is when they differ only in ASCII letter
  // case, the same rule the reader applies on lookup.
  auto sameName = [&](const std::string& a, const std::string& b) {
    return MakeArchiveSearchName(a, codePage) == MakeArchiveSearchName(b, codePage);
  };
  root.directory = true;
  // The root counts as a folder and each new folder node adds one; archiveTables sizes the
  // folder-record table from this count.
  directoryCount = 1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::vector<std::string> parts = SplitSlash(files[i].path);
    treeNode* node = &root;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (!ValidComponent(parts[k])) return "invalid name: " + files[i].path;
      const bool last = k + 1 == parts.size();
      const bool wantDirectory = !last || files[i].directory;
      treeNode* found = nullptr;
      for (auto& child : node->children) {
        if (sameName(child->name, parts[k])) found = child.get();
      }
      // An existing file can be neither repeated nor passed through, an existing folder cannot
      // become a file, and a folder may be named explicitly only once. Example: "a/x" then a
      // folder "A" marks the implied folder as explicit; a later folder "a" is refused.
      if (found && (!found->directory || !wantDirectory || (last && found->fileIndex == -2))) {
        return "name given twice or as file and folder: " + files[i].path;
      }
      if (found && last) found->fileIndex = -2;  // a folder named explicitly
      if (!found) {
        auto child = std::make_unique<treeNode>();
        child->name = parts[k];
        child->directory = wantDirectory;
        // A new node is a folder unless it is the last component of a file path; folders created
        // along the way keep -1.
        if (last) child->fileIndex = wantDirectory ? -2 : static_cast<int>(i);
        directoryCount += child->directory ? 1 : 0;
        found = child.get();
        node->children.push_back(std::move(child));
      }
      node = found;
    }
  }
  return "";
}

// The tables of an archive being written: names, file entries, folder records, and the
// data the entries point into.
struct archiveTables {
  // Entry size and whether entries carry a compressed-size field both follow the version; the
  // record table is sized for every folder up front and filled in place.
  archiveTables(int version, std::uint32_t codePage, std::size_t directoryCount)
      : entryBytes(ArchiveFileEntryBytes(version)),
        withPackedSize(version >= 2),
        codePage(codePage),
        records(directoryCount * kArchiveDirRecordBytes, 0) {}

  // Appends one name record and returns its offset: a 16-bit count of 4-byte search units, a
  // 16-bit wrapping byte sum of the search form, the search form, then the name as written and a
  // NUL. For "ab" (search form "AB" plus two zeros) the record is 4+4+2+1 = 11 bytes, with count 1
  // and sum 65+66 = 131.
  std::size_t AddName(const std::string& name) {
    const std::size_t at = names.size();
    const std::vector<std::uint8_t> search = MakeArchiveSearchName(name, codePage);
    std::uint16_t sum = 0;
    for (std::uint8_t b : search) sum = static_cast<std::uint16_t>(sum + b);
    names.resize(at + 4);
    PutU16(names, at, static_cast<std::uint32_t>(search.size() / 4));
    PutU16(names, at + 2, sum);
    names.insert(names.end(), search.begin(), search.end());
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
    return at;
  }
  // Layout: name offset at 0, attributes at 4, bytes 8 to 31 left zero, where at 32 (data offset
  // for a file, folder-record offset for a folder), size at 36 and, from version 2, the compressed
  // size at 40. Returns the entry's offset in the entry table.
  std::size_t AddEntry(std::size_t nameAt, std::uint32_t attributes, std::uint64_t where, std::uint64_t size,
                       std::uint64_t packed) {
    const std::size_t at = entries.size();
    entries.resize(at + entryBytes, 0);
    PutU32(entries, at, nameAt);
    PutU32(entries, at + 4, attributes);
    PutU32(entries, at + 32, where);
    PutU32(entries, at + 36, size);
    if (withPackedSize) PutU32(entries, at + 40, packed);
    return at;
  }
  // The file's data, compressed when asked and smaller, and its entry.
  void AddFile(std::size_t nameAt, const std::vector<std::uint8_t>& bytes, bool compress) {
    // Offsets are relative to the start of the data block, which BuildArchive places right after
    // the header.
    const std::uint64_t where = data.size();
    std::uint64_t packed = kArchiveNone;
    bool keptCompressed = false;
    // Compression is tried only when the version has the compressed-size field and the file is
    // longer than the compressed header, and kept only if strictly smaller; otherwise the raw
    // bytes are stored and packed stays kArchiveNone.
    if (compress && withPackedSize && bytes.size() > kCompressedHeaderBytes) {
      std::vector<std::uint8_t> compressed = CompressArchiveData(bytes.data(), bytes.size());
      if (compressed.size() < bytes.size()) {
        packed = compressed.size();
        data.insert(data.end(), compressed.begin(), compressed.end());
        keptCompressed = true;
      }
    }
    if (!keptCompressed) data.insert(data.end(), bytes.begin(), bytes.end());
    AddEntry(nameAt, kArchiveAttrFile, where, bytes.size(), packed);
    ++counts.files;
    counts.inputBytes += bytes.size();
    counts.storedBytes += keptCompressed ? packed : bytes.size();
  }

  const std::size_t entryBytes;
  const bool withPackedSize;  // compressed size field, compression allowed
  const std::uint32_t codePage;
  std::vector<std::uint8_t> names, entries, records, data;
  archiveWriteStats counts;
};

// Root entry first, then every folder's entries in a row, folders breadth first. Returns ""
// or why the files cannot be packed.
std::string WriteEntries(treeNode& root, const std::vector<archiveInputFile>& files, bool compress, archiveTables& t) {
  // The root's entry is written first, at entry offset 0 with an empty name, and its folder record
  // sits at offset 0 of the record table.
  t.AddEntry(t.AddName(""), kArchiveAttrDirectory, 0, 0, kArchiveNone);
  struct pending {
    treeNode* node;
    std::size_t selfEntry;
    std::size_t record;
    std::uint64_t parentRecord;
  };
  // Each queued folder carries its own entry offset, its record offset and its parent's record
  // (kArchiveNone for the root).
  std::deque<pending> queue{{&root, 0, 0, kArchiveNone}};
  // Record offsets are handed out in the order folders are met, which is also queue order, so they
  // stay within the directoryCount records allocated.
  std::size_t nextRecord = kArchiveDirRecordBytes;
  while (!queue.empty()) {
    pending dir = queue.front();
    queue.pop_front();
    // Children are sorted by the byte order of their names before their entries are appended, so a
    // folder's children form one contiguous sorted run of entries beginning at first.
    std::sort(dir.node->children.begin(), dir.node->children.end(),
              [](const auto& a, const auto& b) { return a->name < b->name; });
    const std::size_t first = t.entries.size();
    for (auto& child : dir.node->children) {
      const std::size_t nameAt = t.AddName(child->name);
      if (child->directory) {
        const std::size_t record = nextRecord;
        nextRecord += kArchiveDirRecordBytes;
        const std::size_t self = t.AddEntry(nameAt, kArchiveAttrDirectory, record, 0, kArchiveNone);
        queue.push_back({child.get(), self, record, dir.record});
        continue;
      }
      const std::vector<std::uint8_t>& bytes = files[child->fileIndex].data;
      // The size must fit the 32-bit entry field, and 0xFFFFFFFF itself is refused as well.
      if (bytes.size() > 0xFFFFFFFEull) return "file too large: " + files[child->fileIndex].path;
      t.AddFile(nameAt, bytes, compress);
    }
    // Folder record: own entry, parent record, child count and the first child's entry (0 when
    // there are none); it is written after the children so first is known.
    PutU32(t.records, dir.record, dir.selfEntry);
    PutU32(t.records, dir.record + 4, dir.parentRecord);
    PutU32(t.records, dir.record + 8, dir.node->children.size());
    PutU32(t.records, dir.record + 12, dir.node->children.empty() ? 0 : first);
  }
  return "";
}

}  // namespace

bool BuildArchive(const std::vector<archiveInputFile>& files, const archiveWriteOptions& options,
                  std::vector<std::uint8_t>& out, std::string* error, archiveWriteStats* stats) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (options.version < 0 || options.version > kArchiveMaxVersion) return fail("unsupported archive version");
  // The code page is stored only from version 4; earlier versions build their search names with
  // code page 0.
  const std::uint32_t codePage = options.version >= 4 ? options.codePage : 0;

  treeNode root;
  std::size_t directoryCount = 0;
  std::string why = BuildFolderTree(files, codePage, root, directoryCount);
  if (!why.empty()) return fail(why);
  archiveTables t(options.version, codePage, directoryCount);
  why = WriteEntries(root, files, options.compress, t);
  if (!why.empty()) return fail(why);

  // Header, data, then the tables; all of it under the key.
  const std::uint64_t headerBytes = ArchiveHeaderBytes(options.version);
  // The image is the header, then the data, then names, entries and folder records as one table
  // block.
  const std::uint64_t tableBytes = t.names.size() + t.entries.size() + t.records.size();
  const std::uint64_t total = headerBytes + t.data.size() + tableBytes;
  // Every offset and size in the header is a 32-bit field, so the whole image must stay within 4
  // GiB.
  if (total > 0xFFFFFFFFull) return fail("archive larger than 4 GiB");
  out.assign(headerBytes, 0);
  // Header fields: magic, version, table block size, data offset, table block offset, then the
  // entry-table and folder-table offsets inside the table block, and the code page from version 4.
  PutU16(out, 0, kArchiveMagic);
  PutU16(out, 2, static_cast<std::uint32_t>(options.version));
  PutU32(out, 4, tableBytes);
  PutU32(out, 8, headerBytes);
  PutU32(out, 12, headerBytes + t.data.size());
  PutU32(out, 16, t.names.size());
  PutU32(out, 20, t.names.size() + t.entries.size());
  if (options.version >= 4) PutU32(out, 24, codePage);
  out.reserve(total);
  out.insert(out.end(), t.data.begin(), t.data.end());
  out.insert(out.end(), t.names.begin(), t.names.end());
  out.insert(out.end(), t.entries.begin(), t.entries.end());
  out.insert(out.end(), t.records.begin(), t.records.end());
  // Keying runs over the whole image from stream position 0, header included.
  XorWithArchiveKey(out.data(), out.size(), 0, options.key);
  if (stats) *stats = t.counts;
  return true;
}

bool PackFolder(const std::string& folder, const std::string& archivePath, const archiveWriteOptions& options,
                std::string* error, archiveWriteStats* stats) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    if (error) *error = folder + ": not a folder" + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  std::vector<archiveInputFile> files;
  // The iterator does not descend through directory links by default, and symlink_status keeps
  // links from counting as files or folders, so links are skipped; any error ends the walk and is
  // reported after it.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    archiveInputFile file;
    // generic_string uses '/' separators, the form BuildArchive splits on.
    file.path = fs::relative(it->path(), folder, ec).generic_string();
    if (ec) break;
    if (fs::is_directory(status)) {
      // Only empty folders need an input of their own; other folders come from their files' paths.
      if (fs::is_empty(it->path(), ec)) {
        file.directory = true;
        files.push_back(std::move(file));
      }
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    errno = 0;
    std::ifstream in(it->path(), std::ios::binary);
    file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A read counts as good when the stream opened and stopped only at end of file.
    if (!in.is_open() || (!in.good() && !in.eof())) {
      if (error) *error = "cannot read " + it->path().string() + ": " + std::strerror(errno);
      return false;
    }
    files.push_back(std::move(file));
  }
  if (ec) {
    if (error) *error = "cannot list " + folder + ": " + ec.message();
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!BuildArchive(files, options, bytes, error, stats)) return false;
  std::string why;
  if (!WriteWholeFile(archivePath, bytes, why)) {
    if (error) *error = "cannot write " + archivePath + ": " + why;
    return false;
  }
  return true;
}

namespace {

// Extracts every entry under folder (which exists); the reason in why on the first failure.
bool ExtractAll(const CArchive& archive, const fs::path& folder, std::string& why) {
  std::error_code ec;
  for (const archiveListing& item : archive.List()) {
    const std::vector<std::string> parts = SplitSlash(item.path);
    fs::path target = folder;
    // Each component is checked as it is appended and each prefix is inspected without following
    // links, so a listing path such as "a/../b" is refused at "..".
    for (const std::string& part : parts) {
      if (!ValidComponent(part)) {
        why = "refused name in archive: " + item.path;
        return false;
      }
      target /= part;
      // Never follow a link (the folder is new, but the archive's own entries are checked too).
      if (fs::is_symlink(fs::symlink_status(target, ec))) {
        why = "refused path through a link: " + item.path;
        return false;
      }
    }
    if (item.directory) {
      fs::create_directories(target, ec);
      if (ec) {
        why = "cannot create " + target.string();
        return false;
      }
      continue;
    }
    std::vector<std::uint8_t> bytes;
    if (!archive.ReadEntry(item.entry, bytes)) {
      why = "damaged entry: " + item.path;
      return false;
    }
    // Parents are created for each file, so extraction does not depend on folders being listed
    // before their files; an error here shows up as a failed write.
    fs::create_directories(target.parent_path(), ec);
    if (!WriteWholeFile(target.string(), bytes)) {
      why = "cannot write " + target.string();
      return false;
    }
  }
  return true;
}

}  // namespace

bool UnpackArchive(const CArchive& archive, const std::string& folder, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  // lexically_normal keeps a trailing separator as an empty filename; "out/" becomes "out" here,
  // so the temporary name and the rename use the folder itself.
  fs::path target = fs::path(folder).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  if (target.empty()) return fail("no folder to unpack into");
  const fs::file_status status = fs::symlink_status(target, ec);
  const bool existed = fs::exists(status);
  // With symlink_status, a link at target counts as an existing non-folder and is refused.
  if (existed && (!fs::is_directory(status) || !fs::is_empty(target, ec))) {
    return fail(target.string() + " already exists and is not an empty folder");
  }
  const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  fs::create_directories(parent, ec);
  // Everything goes into a temporary folder beside the target, renamed into place only
  // when every entry was extracted: a refused or damaged archive leaves nothing behind.
  const fs::path temp = parent / (target.filename().string() + ".unpack-" + std::to_string(::getpid()));
  // A leftover from an earlier run with the same id is cleared first, since create_directory
  // reports false for a folder that already exists.
  fs::remove_all(temp, ec);
  if (!fs::create_directory(temp, ec)) return fail("cannot create " + temp.string());
  std::string why;
  if (!ExtractAll(archive, temp, why)) {
    fs::remove_all(temp, ec);
    return fail(why);
  }
  // An existing target is known to be an empty folder here; it is removed so the rename can take
  // its place.
  if (existed) fs::remove(target, ec);
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove_all(temp, ec);
    return fail("cannot rename the unpacked folder to " + target.string());
  }
  return true;
}

}  // namespace vq
