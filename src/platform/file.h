#pragma once
// Content file access. Every content path the game opens goes through here, so
// that files are found either as plain files under the data root or inside the
// keyed archives. Paths are written as the content writes them ("data\tex\a.png");
// backslashes and slashes are both separators. A path can never leave the data root.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vq {

// Folder that relative content paths are resolved against (default: the working directory).
void SetDataRoot(const std::string& dir);
const std::string& GetDataRoot();

// Archive lookup settings (applied at platform set-up). The extension of the archive
// named after a folder ("data" + "." + extension); "DXA" until one is set, and again when
// an empty one is set.
void SetArchiveExtension(std::string_view extension);
// Zero-terminated key string (at most its first 12 bytes count). Null or empty selects
// the fill-byte key. Until this is called the start-up key of the game is used.
void SetArchiveKeyString(const char* key);

// Called with every content path looked up by FileRead_size and FileRead_open (the content
// checker learns which files are used). One observer; an empty function removes it.
void SetContentLookupObserver(std::function<void(const char* path)> observer);

// Size in bytes of a content file, or -1 when it does not exist.
std::int64_t FileRead_size(const char* path);
// Opens a content file for reading; returns a handle > 0, or 0 when it cannot be opened.
int FileRead_open(const char* path);
// Reads up to size bytes; returns the number read (0 at the end), -1 for a bad handle.
std::int64_t FileRead_read(void* buffer, std::int64_t size, int handle);
// Reads one line (CR LF or LF removed) into buffer of bufferSize bytes, zero-terminated.
// A longer line is delivered in pieces of at most bufferSize - 1 bytes, never splitting a
// double-byte (Shift-JIS) character. Returns the number of bytes stored, -1 at the end.
int FileRead_gets(char* buffer, int bufferSize, int handle);
// Non-zero when the handle has no more data (or is invalid).
int FileRead_eof(int handle);
// Position handling for decoders that stream (sound, movies).
std::int64_t FileRead_tell(int handle);
int FileRead_seek(int handle, std::int64_t offset, int origin);  // origin: SEEK_SET, SEEK_CUR, SEEK_END; 0 on success
int FileRead_close(int handle);

// Size limits of the files read whole. No real file comes near them (the demo's largest text
// file has 3.5 KB, its largest picture 270 KB and sound 480 KB); a larger file is refused, with one
// line naming it, before any of it is read, so a damaged or hostile file of gigabytes is
// never allocated. Models have their own limit (kMaxModelFileBytes); movies are streamed.
// Definition files, maps, scenario scripts, line lists (.txt .srm .srb .sce .scm .txa .prs).
inline constexpr std::int64_t kMaxTextFileBytes = std::int64_t{4} << 20;
// Pictures, sounds and every other file read whole.
inline constexpr std::int64_t kMaxMediaFileBytes = std::int64_t{256} << 20;
// config.ini (a few hundred bytes when written by the game).
inline constexpr std::int64_t kMaxConfigFileBytes = std::int64_t{64} << 10;

// The limit of a file read whole: kMaxTextFileBytes for the text extensions above,
// kMaxMediaFileBytes for any other. Never above the lowered limit (see below).
std::int64_t ContentSizeLimit(std::string_view path);
// The named limit as it applies now: at most the lowered limit.
std::int64_t EffectiveSizeLimit(std::int64_t limit);
// Lowers every size limit to at most bytes (fuzz targets and tests reach the refusal with
// small inputs); 0 restores the named limits.
void LowerFileSizeLimits(std::int64_t bytes);
// "N bytes is past the limit of M bytes", for the line that refuses a file.
std::string SizeLimitText(std::int64_t size, std::int64_t limit);

// Reads a whole content file; false (with out empty) when it cannot be read or is larger
// than maxBytes (ContentSizeLimit of the path when not given). Without why, a refused file
// is logged (once per content requester); with why, nothing is logged and why says what
// went wrong ("not found", "could not be read", or the size refusal).
bool ReadContentFile(std::string_view path, std::vector<std::uint8_t>& out, std::string* why = nullptr);
bool ReadContentFile(std::string_view path, std::vector<std::uint8_t>& out, std::int64_t maxBytes,
                     std::string* why = nullptr);

// Length of a UTF-8 byte-order mark at the start of text (3), else 0. Editors write one at
// the start of text files; readers of text skip it.
std::size_t Utf8ByteOrderMarkLength(std::string_view text);

// Content held in memory in place of a file (the hot reload keeps the last good text of a
// file whose new text has errors): reads, sizes and opens of that path see these bytes.
// The key is the path below the data root, in any spelling ("data\\map\\a.srm").
void SetContentOverride(std::string_view path, std::vector<std::uint8_t> bytes);
void ClearContentOverride(std::string_view path);
void ClearContentOverrides();
bool HasContentOverride(std::string_view path);

// Logged (with the path) when a path maps to an archive that does not hold the name.
inline constexpr const char* kArchiveMissingNameMessage = "ＤＸＡファイルの中に指定のファイルは見つかりませんでした\n";

// Splits a content path into components below the data root: "\" and "/" separate,
// "." and empty components drop out, ".." removes the previous component. False, with a
// log line, for an absolute path or one whose ".." would leave the data root. Paths that
// are not valid UTF-8 are taken as Shift-JIS, so a trail byte 0x5C is not a separator.
bool SplitContentPath(std::string_view path, std::vector<std::string>& components);

// The file-system path of a plain content file (never looked up in archives), for files
// the game writes: each existing component is matched without regard to ASCII case when
// the exact name does not exist; missing components are kept as written. False when the
// path is refused.
// When a user data folder is set (an installed game whose folder may not be written),
// plain paths resolve under it instead of the data root.
bool ResolvePlainPath(std::string_view path, std::string& out);
// Whether a top content folder ("data") can be read: as a plain folder holding folders, or else as its
// archive beside it (opened and checked with the current key and extension). False with the
// reason in why when neither is there or the archive is damaged.
bool CheckContentFolder(std::string_view folder, std::string& why);

// The folder of the files the game writes (config.ini, the save file, screenshots): empty
// for the data root (the game's folder), else an absolute folder such as
// ~/.local/share/quellvarinostrade.
void SetUserDataFolder(const std::string& folder);
const std::string& GetUserDataFolder();

}  // namespace vq
