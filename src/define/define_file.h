#pragma once
// The reader of definition files: sections ("[name]") of "key = value" lines.
//
// Matching rules content relies on:
//  - a section header is "[" at the start of the text or after LF, CR or form feed, one or
//    more bytes other than "]", then "]"; the body runs from after "]" to the next header.
//    Of two sections with one name only the last is visible. Text before the first header
//    is never read.
//  - an entry matches at the start of a body line: the key, spaces, "=", spaces, then a
//    value of one or more bytes up to CR or LF. Only the space counts (a tab breaks the
//    match); the key must be followed by a space or "=" ("bgm_1" never finds "bgm_10");
//    trailing spaces belong to the value; a value of spaces only is one space; a line with
//    nothing after "=" does not match. The first matching line wins. Case-sensitive.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content_problem.h"
#include "core/field_numbers.h"

namespace vq {

// Size of a line-list read buffer: lines come in pieces of at most 255 bytes.
constexpr int kLineListBufferBytes = 256;
// Longest path the definition reader accepts (bytes).
constexpr std::size_t kMaxDefinePathBytes = 511;

class CDefineFile {
 public:
  CDefineFile() = default;

  // Reads the file through the content file layer. Opening the path already held does
  // nothing; a missing file leaves an empty reader (every lookup fails). A file larger
  // than kMaxTextFileBytes is refused before it is read, with one line naming it, and
  // leaves an empty reader too.
  void Open(const std::string& path);
  // Why the last Open left the reader empty: "not found", "could not be read" or the size
  // refusal ("is refused: ..."); empty when the file was read.
  const std::string& OpenProblem() const { return openProblem_; }

  // The value of key in section converted by ParseInt; 0 when missing.
  int GetInt(std::string_view section, std::string_view key) const;
  // The value text; empty when missing.
  std::string GetString(std::string_view section, std::string_view key) const;
  // The same without a copy (valid while the reader holds this file).
  std::string_view GetValue(std::string_view section, std::string_view key) const;

  bool HasSection(std::string_view section) const;
  const std::string& Path() const { return path_; }
  // Loaded text (up to the first NUL byte of the file).
  const std::string& Text() const { return text_; }

  // Replaces the contents with text as if read from a file (tests, fuzzing).
  void SetText(std::string text);

  // Where things are, for messages that point at a line (1-based; 0 = nowhere).
  // The line of the entry GetValue would match; without one, the line of the section
  // header; 0 when the section does not exist.
  int LineOf(std::string_view section, std::string_view key) const;
  int SectionLine(std::string_view section) const;
  // The place of an entry as load messages name it ("path:line: [section] key").
  contentPlace Place(std::string_view section, std::string_view key) const;

  // Every line of the visible sections that could be an entry ("key" up to a space or
  // "="), in file order, for the content checker: remark lines (";") and empty lines are
  // left out; a line that is no entry at all has an empty key.
  struct entryLine {
    int line = 0;
    std::string section;
    std::string key;
    std::string text;  // the line as written
  };
  std::vector<entryLine> Entries() const;

  // Headers that do not do what they look like, found while the sections were built:
  // a later section of the same name hides this one, or a "[" at a line start whose "]"
  // is missing on that line (the name then runs on to the next "]" of the file).
  struct headerProblem {
    int line = 0;
    std::string name;  // as far as the line goes
    bool duplicate = false;
  };
  const std::vector<headerProblem>& HeaderProblems() const { return headerProblems_; }

 private:
  struct sectionSpan {
    std::size_t start = 0;
    std::size_t length = 0;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void BuildSections(std::size_t declaredSize);
  int LineAt(std::size_t offset) const;
  std::string_view GetValueUnobserved(std::string_view section, std::string_view key) const;

  std::string path_;
  std::string openProblem_;
  std::string text_;
  std::unordered_map<std::string, sectionSpan, NameHash, std::equal_to<>> sections_;
  std::vector<headerProblem> headerProblems_;
};

// Called with the file's path, section and key on every lookup (key empty for
// HasSection), so the content checker learns which keys the engine reads. One observer;
// an empty function removes it.
using DefineLookupObserver =
    std::function<void(const std::string& path, std::string_view section, std::string_view key)>;
void SetDefineLookupObserver(DefineLookupObserver observer);

// The comma fields of one entry of a definition file with checked numbers: a field that is
// not a number, or does not fit its type, is reported with the entry's place
// ("path:line: [section] key: field 2 \"abc\" is not a number; 0 used") and reads as the
// fallback. Missing fields read as "0" (SplitFields).
class CFieldList {
 public:
  CFieldList(const CDefineFile& file, std::string_view section, std::string_view key, std::size_t count);
  // For a value that does not come from a definition file lookup; place names it in messages.
  CFieldList(std::string_view value, std::size_t count, contentPlace place);

  const std::string& Text(std::size_t i) const { return fields_[i]; }
  std::size_t Size() const { return fields_.size(); }
  int Int(std::size_t i, int fallback = 0) const;
  float Float(std::size_t i, float fallback = 0.0f) const;
  // Reports a value of field i with a problem the caller found ("is outside 0..255").
  void Report(std::size_t i, const std::string& problem, const std::string& used) const;
  const contentPlace& Place() const;

 private:
  const CDefineFile* file_ = nullptr;
  std::string section_, key_;
  mutable contentPlace place_;
  std::vector<std::string> fields_;
};

// Splits text at every comma (fields kept as written, empty ones included; an empty text
// has no fields), then cuts the list to count fields or pads it with "0".
std::vector<std::string> SplitFields(std::string_view text, std::size_t count);

// Blend mode stored for the effect kind of a macro or object file (`ieffect` field 1):
// 0 alpha, 1 add, 2 subtract, 3 screen (11), 4 multiply (10); other values pass unchanged.
int MapEffectBlend(int kind);

// Reads a line list through FileRead_gets with a 256-byte buffer: every piece is one
// line (empty lines included). False when the file does not exist, or when it is larger
// than kMaxTextFileBytes (refused with one line naming it).
bool ReadLineList(const std::string& path, std::vector<std::string>& lines);

}  // namespace vq
