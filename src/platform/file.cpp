/*
 * Serves the handle-based FileRead_ calls and whole-file reads of content. A path is looked up
 * first among in-memory overrides, then through the archive lookup, which yields either an archive
 * entry or a plain path. Each open file becomes an OpenFile in a table whose index plus one is the
 * handle. All reads go through ReadAt, which copies from memory or reads from the file with pread
 * and unmasks stored archive bytes. Line reading keeps a 4096-byte window and never splits a Shift
 * JIS pair. Size limits per file type are applied before anything is read, and tests can lower
 * them further.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/content_problem.h"
#include "platform/file_archive_lookup.h"
#include "platform/graphics.h"
#include "platform/log.h"

namespace vq {
namespace fs = std::filesystem;

namespace {

std::string dataRoot = ".";

// One open content file. Plain files and entries stored uncompressed in an archive are
// read straight from the file with pread; compressed entries are decompressed into memory.
struct OpenFile {
  // Plain reads the file from offset 0, Memory copies from memory, and Stored reads from base in
  // the archive and then XORs the bytes with the key.
  enum class Kind { Plain, Memory, Stored } kind = Kind::Plain;
  int fd = -1;
  std::int64_t base = 0;  // Stored: file offset of the entry's first byte
  std::int64_t size = 0;
  std::int64_t pos = 0;
  std::vector<std::uint8_t> memory;
  ArchiveKey key{};  // Stored: the archive's key
  // Read-ahead window for FileRead_gets on file-backed handles.
  std::vector<std::uint8_t> cache;
  // File position of cache[0]; the window holds cache.size() bytes from here.
  std::int64_t cacheStart = 0;

  // Memory handles keep fd at -1, so only handles that opened a descriptor close one.
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

constexpr std::size_t kGetsCacheBytes = 4096;

// Handle 0 is never given out, so FileRead_open can use 0 to mean failure. A closed slot holds
// null until it is reused.
std::vector<std::unique_ptr<OpenFile>> handles;  // handle h lives at index h - 1

// Returns null for 0, for negative numbers, for numbers past the table and for closed slots.
OpenFile* FromHandle(int handle) {
  if (handle <= 0 || static_cast<std::size_t>(handle) > handles.size()) return nullptr;
  return handles[handle - 1].get();
}

// The first free slot is reused. For example, with handles 1, 2 and 3 open and 2 closed, the next
// open gets 2.
int AddHandle(std::unique_ptr<OpenFile> file) {
  for (std::size_t i = 0; i < handles.size(); ++i) {
    if (!handles[i]) {
      handles[i] = std::move(file);
      return static_cast<int>(i + 1);
    }
  }
  handles.push_back(std::move(file));
  return static_cast<int>(handles.size());
}

// Reads n bytes at position at of the file's content; returns the count read.
std::int64_t ReadAt(OpenFile& f, std::int64_t at, std::uint8_t* dst, std::int64_t n) {
  // The count is clamped to what remains. With size 10, at 8 and n 5, two bytes are read.
  if (at < 0 || at >= f.size || n <= 0) return 0;
  n = std::min(n, f.size - at);
  if (f.kind == OpenFile::Kind::Memory) {
    std::memcpy(dst, f.memory.data() + at, static_cast<std::size_t>(n));
    return n;
  }
  std::int64_t done = 0;
  while (done < n) {
    // pread may return fewer bytes than asked, so the read repeats. It stops on end of file or an
    // error, and a short count is returned.
    ssize_t got = ::pread(f.fd, dst + done, static_cast<std::size_t>(n - done), f.base + at + done);
    if (got <= 0) break;
    done += got;
  }
  // Only the bytes actually read are unmasked, and the call is given their offset in the archive.
  if (f.kind == OpenFile::Kind::Stored) XorWithArchiveKey(dst, static_cast<std::size_t>(done), f.base + at, f.key);
  return done;
}

// Byte at position at, or -1 past the end.
int ByteAt(OpenFile& f, std::int64_t at) {
  if (at < 0 || at >= f.size) return -1;
  if (f.kind == OpenFile::Kind::Memory) return f.memory[at];
  // Outside the window, it is refilled starting at `at`. With cacheStart 0, a window of 4096 bytes
  // and at 4096, the next 4096 bytes are loaded.
  if (at < f.cacheStart || at >= f.cacheStart + static_cast<std::int64_t>(f.cache.size())) {
    f.cache.resize(kGetsCacheBytes);
    std::int64_t got = ReadAt(f, at, f.cache.data(), kGetsCacheBytes);
    // The window shrinks to the bytes actually read, so it never holds bytes past the end.
    f.cache.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    f.cacheStart = at;
    if (f.cache.empty()) return -1;
  }
  return f.cache[at - f.cacheStart];
}

// FileRead_gets reads a lead byte and a valid trail byte as one unit, so a piece never ends
// between them.
bool IsSjisLead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsSjisTrail(int c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

std::unique_ptr<OpenFile> OpenPlain(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Directories and other non-regular files are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto f = std::make_unique<OpenFile>();
  f->kind = OpenFile::Kind::Plain;
  f->fd = fd;
  f->size = st.st_size;
  return f;
}

// Override bytes, keyed by normalised path, are found before any archive or file.
std::unordered_map<std::string, std::vector<std::uint8_t>>& Overrides() {
  static std::unordered_map<std::string, std::vector<std::uint8_t>> overrides;
  return overrides;
}

// Components joined by "/", ASCII lower case; empty for a refused path.
std::string OverrideKey(std::string_view path) {
  std::vector<std::string> parts;
  // A refused path gives the empty key, which SetContentOverride does not store.
  if (!SplitContentPath(path, parts)) return {};
  std::string key;
  for (const std::string& part : parts) {
    if (!key.empty()) key += '/';
    // Only A to Z are lowered; bytes from 0x80 up stay as they are.
    for (char c : part) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return key;
}

const std::vector<std::uint8_t>* FindOverride(const char* path) {
  // When there are no overrides, no key is built.
  if (Overrides().empty()) return nullptr;
  const auto found = Overrides().find(OverrideKey(path));
  return found == Overrides().end() ? nullptr : &found->second;
}

// The observer sees every path given to FileRead_size or FileRead_open, overridden ones included.
std::function<void(const char*)>& LookupObserver() {
  static std::function<void(const char*)> observer;
  return observer;
}

}  // namespace

void SetContentLookupObserver(std::function<void(const char* path)> observer) {
  LookupObserver() = std::move(observer);
}

void SetContentOverride(std::string_view path, std::vector<std::uint8_t> bytes) {
  const std::string key = OverrideKey(path);
  if (!key.empty()) Overrides()[key] = std::move(bytes);
}

void ClearContentOverride(std::string_view path) { Overrides().erase(OverrideKey(path)); }

void ClearContentOverrides() { Overrides().clear(); }

bool HasContentOverride(std::string_view path) { return Overrides().count(OverrideKey(path)) != 0; }

// An empty folder means the current one.
void SetDataRoot(const std::string& dir) {
  dataRoot = dir.empty() ? std::string(".") : dir;
  ResetArchiveLookup();
  ReleasePreparedGraphs();  // decoded from the old folder's files
}

const std::string& GetDataRoot() { return dataRoot; }

// An archive entry's size comes from its entry, with no unpacking; a missing file gives -1.
std::int64_t FileRead_size(const char* path) {
  if (!path) return -1;
  if (LookupObserver()) LookupObserver()(path);
  if (const auto* held = FindOverride(path)) return static_cast<std::int64_t>(held->size());
  ContentLocation loc;
  if (!LocateContentFile(path, loc, false)) return -1;
  if (loc.inArchive) return loc.entry.size;
  std::error_code ec;
  if (!fs::is_regular_file(loc.plainPath, ec)) return -1;
  auto size = fs::file_size(loc.plainPath, ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

// Returns 0 on every failure.
int FileRead_open(const char* path) {
  if (!path) return 0;
  if (LookupObserver()) LookupObserver()(path);
  if (const auto* held = FindOverride(path)) {
    auto f = std::make_unique<OpenFile>();
    f->kind = OpenFile::Kind::Memory;
    // The handle holds its own copy, so changing the override later does not change an open
    // handle.
    f->memory = *held;
    f->size = static_cast<std::int64_t>(held->size());
    return AddHandle(std::move(f));
  }
  ContentLocation loc;
  if (!LocateContentFile(path, loc, true)) return 0;
  std::unique_ptr<OpenFile> f;
  if (loc.inArchive) {
    f = std::make_unique<OpenFile>();
    f->size = loc.entry.size;
    if (loc.entry.compressed) {
      f->kind = OpenFile::Kind::Memory;
      // A compressed entry is unpacked whole when it is opened.
      if (!loc.archive->ReadEntry(loc.entry, f->memory)) {
        LogWarning("%s: damaged entry in archive %s", path, loc.archive->Path().c_str());
        return 0;
      }
    } else {
      f->kind = OpenFile::Kind::Stored;
      // Each stored handle opens the archive with its own descriptor.
      f->fd = ::open(loc.archive->Path().c_str(), O_RDONLY | O_CLOEXEC);
      if (f->fd < 0) return 0;
      f->base = loc.entry.fileOffset;
      f->key = loc.archive->Key();
    }
  } else {
    f = OpenPlain(loc.plainPath);
    if (!f) return 0;
  }
  return AddHandle(std::move(f));
}

// pos moves by the count actually read, so a read at or past the end returns 0. A size of 0 with a
// null buffer is allowed.
std::int64_t FileRead_read(void* buffer, std::int64_t size, int handle) {
  OpenFile* f = FromHandle(handle);
  if (!f || size < 0 || (!buffer && size > 0)) return -1;
  std::int64_t got = ReadAt(*f, f->pos, static_cast<std::uint8_t*>(buffer), size);
  f->pos += got;
  return got;
}

// Returns the length of the piece, or -1 at the end or for bad arguments. "\n" or "\r\n" ends a
// line and is dropped; a lone '\r' is kept. With bufferSize 5 and the line "abcdef\n", the pieces
// are "abcd" and then "ef".
int FileRead_gets(char* buffer, int bufferSize, int handle) {
  OpenFile* f = FromHandle(handle);
  if (!f || !buffer || bufferSize < 2) return -1;
  if (f->pos >= f->size) {
    buffer[0] = '\0';
    return -1;
  }
  const int room = bufferSize - 1;
  int n = 0;
  bool lineEnded = false;
  while (n < room) {
    int c = ByteAt(*f, f->pos);
    if (c < 0) break;
    if (c == '\n') {
      ++f->pos;
      lineEnded = true;
      break;
    }
    if (c == '\r' && ByteAt(*f, f->pos + 1) == '\n') {
      f->pos += 2;
      lineEnded = true;
      break;
    }
    if (IsSjisLead(c)) {
      int c2 = ByteAt(*f, f->pos + 1);
      if (IsSjisTrail(c2)) {
        // A character that does not fit goes whole into the next piece (unless the
        // buffer cannot hold two bytes at all).
        if (n + 2 > room && n > 0) break;
        // With bufferSize 2, there is room for one byte and n is 0, so the lead byte goes alone
        // through the single-byte path.
        if (n + 2 <= room) {
          buffer[n++] = static_cast<char>(c);
          buffer[n++] = static_cast<char>(c2);
          f->pos += 2;
          continue;
        }
      }
    }
    // A plain byte, or a lead byte whose next byte is not a valid trail.
    buffer[n++] = static_cast<char>(c);
    ++f->pos;
  }
  // A line that exactly fills the buffer is not followed by an empty piece.
  if (!lineEnded && n == room) {
    // With bufferSize 5 and the line "abcd\n", the call returns "abcd" and also takes the '\n', so
    // the next call reads the next line.
    if (ByteAt(*f, f->pos) == '\n') {
      ++f->pos;
    } else if (ByteAt(*f, f->pos) == '\r' && ByteAt(*f, f->pos + 1) == '\n') {
      f->pos += 2;
    }
  }
  buffer[n] = '\0';
  return n;
}

// An unknown handle counts as at the end.
int FileRead_eof(int handle) {
  OpenFile* f = FromHandle(handle);
  return (!f || f->pos >= f->size) ? 1 : 0;
}

std::int64_t FileRead_tell(int handle) {
  OpenFile* f = FromHandle(handle);
  return f ? f->pos : -1;
}

// Seeking past the end is allowed; reads there return 0 and eof reports 1. A negative target is
// refused and pos stays as it was.
int FileRead_seek(int handle, std::int64_t offset, int origin) {
  OpenFile* f = FromHandle(handle);
  if (!f) return -1;
  std::int64_t target;
  switch (origin) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = f->pos + offset;
      break;
    case SEEK_END:
      target = f->size + offset;
      break;
    default:
      return -1;
  }
  if (target < 0) return -1;
  f->pos = target;
  return 0;
}

int FileRead_close(int handle) {
  if (!FromHandle(handle)) return -1;
  // The slot stays so its number can be reused.
  handles[handle - 1].reset();
  return 0;
}

namespace {
// 0 means the limits are not lowered.
std::int64_t loweredSizeLimit = 0;
}  // namespace

// With a limit of 1000 and a lowering of 500 the result is 500; with no lowering it is 1000.
std::int64_t EffectiveSizeLimit(std::int64_t limit) {
  return loweredSizeLimit > 0 ? std::min(limit, loweredSizeLimit) : limit;
}

// A negative value is taken as 0, which removes the lowering.
void LowerFileSizeLimits(std::int64_t bytes) { loweredSizeLimit = std::max<std::int64_t>(bytes, 0); }

std::int64_t ContentSizeLimit(std::string_view path) {
  const std::size_t dot = path.find_last_of('.');
  std::string ext;
  // An extension counts only if no slash comes after the dot, so "a.dir/file" has none and gets
  // the media limit.
  if (dot != std::string_view::npos && path.find_first_of("/\\", dot) == std::string_view::npos) {
    for (char c : path.substr(dot + 1)) ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  for (const char* text : {"txt", "srm", "srb", "sce", "scm", "txa", "prs"}) {
    if (ext == text) return EffectiveSizeLimit(kMaxTextFileBytes);
  }
  return EffectiveSizeLimit(kMaxMediaFileBytes);
}

std::string SizeLimitText(std::int64_t size, std::int64_t limit) {
  return std::to_string(size) + " bytes is past the limit of " + std::to_string(limit) + " bytes";
}

bool ReadContentFile(std::string_view path, std::vector<std::uint8_t>& out, std::string* why) {
  return ReadContentFile(path, out, ContentSizeLimit(path), why);
}

// The size is checked before anything is read. Without `why`, a refusal for size is reported as a
// content problem at the current requester, while "not found" and read failures are silent.
bool ReadContentFile(std::string_view path, std::vector<std::uint8_t>& out, std::int64_t maxBytes, std::string* why) {
  out.clear();
  std::string p(path);
  const auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  // The size is known before anything is read or unpacked (archive entries included).
  const std::int64_t size = FileRead_size(p.c_str());
  if (size < 0) return fail("not found");
  maxBytes = EffectiveSizeLimit(maxBytes);
  if (size > maxBytes) {
    const std::string refusal = "is refused: " + SizeLimitText(size, maxBytes);
    if (why) {
      *why = refusal;
    } else {
      LogContentProblem(p, "\"%s\" %s", p.c_str(), refusal.c_str());
    }
    return false;
  }
  int h = FileRead_open(p.c_str());
  if (h == 0) return fail("could not be read");
  OpenFile* f = FromHandle(h);
  bool ok = f->size <= maxBytes;  // a file that grew since it was sized is not read either
  if (ok && f->kind == OpenFile::Kind::Memory) {
    // The unpacked or override bytes are taken without a copy before the handle closes.
    out.swap(f->memory);
  } else if (ok) {
    out.resize(static_cast<std::size_t>(f->size));
    // Anything short of the whole file counts as failure and leaves out empty.
    ok = ReadAt(*f, 0, out.data(), f->size) == f->size;
    if (!ok) out.clear();
  }
  FileRead_close(h);
  if (!ok) return fail("could not be read");
  if (why) why->clear();
  return true;
}

// Returns 3 when the text starts with the UTF-8 byte order mark, 0 otherwise.
std::size_t Utf8ByteOrderMarkLength(std::string_view text) {
  return text.substr(0, 3) == std::string_view("\xEF\xBB\xBF") ? 3 : 0;
}

}  // namespace vq
