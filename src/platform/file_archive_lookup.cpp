/*
 * Maps content paths onto the file system: a path is split into components, then each leading
 * folder is tried as an archive ("folder" + "." + extension beside it), and the remaining
 * components are looked up inside the first archive found, else the whole path becomes a plain
 * file path. Folder listings and opened archives are cached per file-system path and reused only
 * while a stat stamp of that path is unchanged. The archive matched last is remembered with its
 * leading components, so later paths below the same folders skip the search. Changing the
 * extension or key clears every cache through ResetArchiveLookup.
 */
#include "platform/file_archive_lookup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "archive/rc4.h"
#include "platform/file.h"
#include "platform/log.h"

namespace vq {
namespace fs = std::filesystem;

namespace {

// Archives are "<folder>.DXA" until start-up sets the game's extension.
constexpr const char* kDefaultArchiveExtension = "DXA";
std::string archiveExtension = kDefaultArchiveExtension;
std::optional<ArchiveKey> archiveKey;  // unset: the game's start-up key

// Built on first use from MakeArchiveKeyString; SetArchiveKeyString replaces it, and archives
// opened with the old key are dropped by the reset that follows.
const ArchiveKey& CurrentKey() {
  if (!archiveKey) archiveKey = MakeArchiveKey(MakeArchiveKeyString().c_str());
  return *archiveKey;
}

// Two equal stamps mean a cached listing or archive still describes the path; any change of size,
// modification time or kind makes the next lookup rebuild it.
struct fileStamp {
  bool exists = false;
  bool directory = false;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  bool operator==(const fileStamp&) const = default;
};

// A failed stat leaves the all-false stamp. The time joins seconds and nanoseconds, e.g. 2 s and 5
// ns give 2000000005.
fileStamp Stamp(const std::string& path) {
  struct stat st {};
  fileStamp s;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.directory = S_ISDIR(st.st_mode);
  s.size = st.st_size;
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// Folder listings for the case-insensitive fallback, refreshed when a folder changes.
struct folderListing {
  fileStamp stamp;
  std::vector<std::string> names;
};
std::map<std::string, folderListing> folderCache;

struct cachedArchive {
  fileStamp stamp;
  std::shared_ptr<CArchive> archive;  // null: damaged or not an archive (logged once)
};
std::map<std::string, cachedArchive> archiveCache;

// The archive matched last and the number of leading components it stands for.
std::vector<std::string> lastPrefix;
std::string lastArchivePath;

// Only ASCII letters fold; bytes of 0x80 and above must match exactly, so Shift-JIS or UTF-8 names
// differ by any byte.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Name of the entry of folder that equals name: exactly, else without regard to ASCII case.
std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name) {
  const std::string exact = folder + "/" + name;
  struct stat st {};
  // The exact name is tried first, so the common case needs no listing; lstat counts a dangling
  // link as present.
  if (::lstat(exact.c_str(), &st) == 0) return name;
  fileStamp stamp = Stamp(folder);
  if (!stamp.directory) return std::nullopt;
  folderListing& listing = folderCache[folder];
  // A folder's modification time changes when entries are added or removed, so an equal stamp
  // keeps the listing.
  if (!(listing.stamp == stamp)) {
    listing.stamp = stamp;
    listing.names.clear();
    std::error_code ec;
    // A listing error ends the loop quietly and keeps the names read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      listing.names.push_back(it->path().filename().string());
    }
    std::sort(listing.names.begin(), listing.names.end());  // deterministic pick among case twins
  }
  for (const std::string& candidate : listing.names) {
    if (EqualsIgnoreCase(candidate, name)) return candidate;
  }
  return std::nullopt;
}

// Resolves the first count components below the root; missing ones are kept as written.
std::string ResolveComponents(const std::vector<std::string>& components, std::size_t count, bool& allExist) {
  // Once one component is missing, later ones are not searched and are appended as written: with
  // root "/g", components "data","Tex","a.png" and only "data/tex" present, the result is
  // "/g/data/tex/a.png".
  std::string path = GetDataRoot();
  allExist = true;
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<std::string> found = allExist ? FindInFolder(path, components[i]) : std::nullopt;
    if (!found) allExist = false;
    path += "/";
    path += found ? *found : components[i];
  }
  return path;
}

// Checks lead and continuation bit patterns only. A path starting with byte 0x82 fails at once,
// since that byte is a continuation byte in lead position, so it is read as Shift-JIS.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    if (c < 0x80)
      extra = 0;
    else if ((c & 0xE0) == 0xC0)
      extra = 1;
    else if ((c & 0xF0) == 0xE0)
      extra = 2;
    else if ((c & 0xF8) == 0xF0)
      extra = 3;
    else
      return false;
    // Refuses a sequence cut off by the end of the string: fewer than extra bytes remain after the
    // lead.
    if (s.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool IsShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The archive at the given file-system path, opened once and cached while the file is unchanged.
std::shared_ptr<CArchive> ArchiveAt(const std::string& path, const fileStamp& stamp) {
  cachedArchive& cached = archiveCache[path];
  // An equal stamp returns the cached result, null included, so a damaged archive is opened and
  // logged once until its file changes.
  if (cached.stamp == stamp) return cached.archive;
  cached.stamp = stamp;
  std::string error;
  cached.archive = CArchive::OpenFile(path, CurrentKey(), &error);
  if (!cached.archive) LogWarning("archive %s refused: %s", path.c_str(), error.c_str());
  return cached.archive;
}

// Archive for the first count components (the folder components[count - 1] + extension
// beside that folder), or null.
std::shared_ptr<CArchive> ArchiveForPrefix(const std::vector<std::string>& components, std::size_t count,
                                           std::string& archivePath) {
  // Needs count of at least 1: the archive's folder is found inside the first count - 1
  // components, which must all exist.
  bool parentExists = false;
  const std::string parent = ResolveComponents(components, count - 1, parentExists);
  if (!parentExists) return nullptr;
  // The archive's own name is matched without regard to ASCII case too, so "DATA.dxa" serves
  // "data".
  std::optional<std::string> name = FindInFolder(parent, components[count - 1] + "." + archiveExtension);
  if (!name) return nullptr;
  archivePath = parent + "/" + *name;
  const fileStamp stamp = Stamp(archivePath);
  // A folder named like an archive is not opened.
  if (!stamp.exists || stamp.directory) return nullptr;
  return ArchiveAt(archivePath, stamp);
}

bool FindEntry(const CArchive& archive, const std::vector<std::string>& components, std::size_t skip,
               archiveEntry& entry) {
  std::vector<std::string> rest(components.begin() + static_cast<std::ptrdiff_t>(skip), components.end());
  return archive.FindComponents(rest, entry);
}

}  // namespace

void SetArchiveExtension(std::string_view extension) {
  // An empty extension restores the default, and caches built with the old name are cleared.
  archiveExtension = extension.empty() ? std::string(kDefaultArchiveExtension) : std::string(extension);
  ResetArchiveLookup();
}

void SetArchiveKeyString(const char* key) {
  archiveKey = MakeArchiveKey(key);
  ResetArchiveLookup();
}

// Must follow any change of data root, key or extension, since every cache is keyed to the old
// file system view.
void ResetArchiveLookup() {
  folderCache.clear();
  archiveCache.clear();
  lastPrefix.clear();
  lastArchivePath.clear();
}

bool SplitContentPath(std::string_view path, std::vector<std::string>& components) {
  components.clear();
  if (path.empty()) {
    LogWarning("empty content path refused");
    return false;
  }
  // Absolute means a leading separator or a drive letter such as "C:".
  const bool absolute = path[0] == '\\' || path[0] == '/' ||
                        (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
  if (absolute) {
    LogWarning("content path %.*s refused: absolute paths are not content", static_cast<int>(path.size()), path.data());
    return false;
  }
  // The encoding is decided once for the whole path; a path valid as UTF-8 never gets Shift-JIS
  // pairing.
  const bool shiftJis = !IsValidUtf8(path);
  std::string current;
  bool escapes = false;
  // "data\..\x" gives "x"; "a\..\.." escapes at the second "..", which finds no component left to
  // remove.
  auto endComponent = [&]() {
    if (current == "..") {
      if (components.empty())
        escapes = true;
      else
        components.pop_back();
    } else if (!current.empty() && current != ".") {
      components.push_back(current);
    }
    current.clear();
  };
  for (std::size_t i = 0; i < path.size() && !escapes; ++i) {
    const char c = path[i];
    // A lead byte takes the next byte with it, even 0x5C; a lead byte at the very end is kept as
    // an ordinary byte.
    if (shiftJis && IsShiftJisLead(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      current += c;
      current += path[++i];
    } else if (c == '\\' || c == '/') {
      endComponent();
    } else {
      current += c;
    }
  }
  if (!escapes) endComponent();
  if (escapes) {
    LogWarning("content path %.*s refused: it leaves the data folder", static_cast<int>(path.size()), path.data());
    components.clear();
    return false;
  }
  // Reached for paths such as "." or "a\..", which reduce to nothing.
  if (components.empty()) {
    LogWarning("content path %.*s refused: it names no file", static_cast<int>(path.size()), path.data());
    return false;
  }
  return true;
}

namespace {
std::string userDataFolder;
}  // namespace

void SetUserDataFolder(const std::string& folder) { userDataFolder = folder; }
const std::string& GetUserDataFolder() { return userDataFolder; }

bool ResolvePlainPath(std::string_view path, std::string& out) {
  std::vector<std::string> components;
  if (!SplitContentPath(path, components)) return false;
  // Below a user data folder, components are joined as written, with no case matching and no
  // archive lookup.
  if (!userDataFolder.empty()) {
    out = userDataFolder;
    for (const std::string& component : components) out += "/" + component;
    return true;
  }
  bool allExist = false;
  // Missing components are kept as written, so the path can name a file still to be created.
  out = ResolveComponents(components, components.size(), allExist);
  return true;
}

bool CheckContentFolder(std::string_view folder, std::string& why) {
  std::vector<std::string> components;
  if (!SplitContentPath(folder, components) || components.empty()) {
    why = "\"" + std::string(folder) + "\" is not a content folder";
    return false;
  }
  bool exists = false;
  const std::string plain = ResolveComponents(components, components.size(), exists);
  // A plain folder is content when it holds a folder of its own (define, object, ...): the
  // save file alone, written beside an archive, is not.
  if (exists && Stamp(plain).directory) {
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(plain, ec)) {
      // A directory inside counts; is_directory follows links.
      if (item.is_directory(ec)) return true;
    }
  }
  std::string archivePath;
  bool parentExists = false;
  const std::string parent = ResolveComponents(components, components.size() - 1, parentExists);
  const std::string archiveName = components.back() + "." + archiveExtension;
  const std::optional<std::string> name = parentExists ? FindInFolder(parent, archiveName) : std::nullopt;
  if (!name) {
    why = "neither the folder \"" + components.back() + "\" nor the archive \"" + archiveName + "\" is there";
    return false;
  }
  std::string error;
  // Opened apart from the cache with the current key and extension, only to check that it opens;
  // the archive is then dropped.
  if (!CArchive::OpenFile(parent + "/" + *name, CurrentKey(), &error)) {
    why = "the archive \"" + *name + "\" is damaged (" + error + ")";
    return false;
  }
  return true;
}

bool LocateContentFile(const char* path, ContentLocation& out, bool logMissing) {
  out = ContentLocation{};
  std::vector<std::string> components;
  if (!SplitContentPath(path, components)) return false;

  std::shared_ptr<CArchive> archive;
  std::size_t matched = 0;
  // The archive matched last serves every path below the same leading folders.
  if (!lastPrefix.empty() && components.size() > lastPrefix.size() &&
      std::equal(lastPrefix.begin(), lastPrefix.end(), components.begin())) {
    // The stamp is read again each time, so a replaced archive file is reopened by ArchiveAt.
    const fileStamp stamp = Stamp(lastArchivePath);
    if (stamp.exists && !stamp.directory) {
      archive = ArchiveAt(lastArchivePath, stamp);
      if (archive) matched = lastPrefix.size();
    }
  }
  // Prefixes are tried shortest first and the last component is never tried as an archive:
  // "data\map\a.srm" tries data.DXA beside the root, then map.DXA inside "data".
  for (std::size_t count = 1; !archive && count < components.size(); ++count) {
    std::string archivePath;
    archive = ArchiveForPrefix(components, count, archivePath);
    if (archive) {
      matched = count;
      lastPrefix.assign(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(count));
      lastArchivePath = archivePath;
    }
  }
  if (archive) {
    // Once an archive matches, a name it lacks fails the lookup; the plain file of the same path
    // is not tried.
    if (!FindEntry(*archive, components, matched, out.entry)) {
      if (logMissing) {
        std::string message = kArchiveMissingNameMessage;
        // The message's trailing line break is dropped before it is placed after the path.
        if (!message.empty() && message.back() == '\n') message.pop_back();
        LogWarning("%s: %s", path, message.c_str());
      }
      return false;
    }
    out.inArchive = true;
    out.archive = std::move(archive);
    return true;
  }
  bool allExist = false;
  // Returns true even when the plain file is missing; callers learn that when they open it.
  out.plainPath = ResolveComponents(components, components.size(), allExist);
  return true;
}

}  // namespace vq
