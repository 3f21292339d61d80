/*
 * Reads definition text and answers section and key lookups against it. Open or SetText keeps the
 * text up to its first NUL byte. BuildSections then maps each visible header name to the byte span
 * of its body and collects header problems, so lookups scan only that span, line by line. GetValue
 * and HasSection tell the one lookup observer before looking. CFieldList splits one value at
 * commas and reads checked numbers, naming the entry's place only when a problem is reported.
 */
#include "define/define_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "define/definition_keys.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"

namespace vq {
namespace {

// Form feed ends a line for headers, entries and line counts, but a value ends only at CR or LF,
// so a form feed stays inside a value.
inline bool IsLineBreak(char c) { return c == '\n' || c == '\r' || c == '\f'; }

DefineLookupObserver& Observer() {
  static DefineLookupObserver observer;
  return observer;
}

}  // namespace

void SetDefineLookupObserver(DefineLookupObserver observer) { Observer() = std::move(observer); }

void CDefineFile::Open(const std::string& path) {
  // The parsed text is kept for a repeated path; SetText clears path_, so afterwards an Open of
  // any non-empty path reads its file.
  if (path == path_) return;
  path_ = path;
  openProblem_.clear();
  text_.clear();
  sections_.clear();
  headerProblems_.clear();
  if (path.size() > kMaxDefinePathBytes) {
    ReportContentProblem({path}, problemSeverity::Warning,
                         "definition path longer than " + std::to_string(kMaxDefinePathBytes) + " bytes");
    // Set to the same text a missing file gives, so callers that stay quiet about missing files
    // stay quiet here too.
    openProblem_ = "not found";
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadContentFile(path, bytes, kMaxTextFileBytes, &openProblem_)) {
    // A missing file is for each loader to judge; a refused one is always worth a line.
    if (openProblem_ != "not found" && openProblem_ != "could not be read") {
      LogContentProblem(path, "\"%s\" %s", path.c_str(), openProblem_.c_str());
    }
    return;
  }
  // The text stops at the first NUL, but BuildSections gets the full byte count, so the last span
  // may reach past the text; every reader clips it.
  const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
  const std::size_t textBytes = nul ? static_cast<const std::uint8_t*>(nul) - bytes.data() : bytes.size();
  text_.assign(reinterpret_cast<const char*>(bytes.data()), textBytes);
  BuildSections(bytes.size());
  // A header that hides a section changes what the game reads: said once per file and line.
  if (!DefinitionShapeLogging()) return;
  constexpr std::size_t kMaxSaid = 20;  // a file of junk is not a log of junk
  for (std::size_t k = 0; k < headerProblems_.size(); ++k) {
    // With 25 problems, 20 are reported one by one and a 21st line says 5 more.
    if (k == kMaxSaid) {
      ReportContentProblemOnce({{path_},
                                problemSeverity::Warning,
                                std::to_string(headerProblems_.size() - k) +
                                    " more section headers are not read as written (vqlint names them)"});
      break;
    }
    const headerProblem& p = headerProblems_[k];
    ReportContentProblemOnce(
        {{path_, p.line, "", HeaderProblemKey(p)}, problemSeverity::Warning, HeaderProblemText(p)});
  }
}

void CDefineFile::SetText(std::string text) {
  path_.clear();
  const std::size_t declared = text.size();
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  text_ = std::move(text);
  sections_.clear();
  headerProblems_.clear();
  BuildSections(declared);
}

void CDefineFile::BuildSections(std::size_t declaredSize) {
  const std::size_t n = text_.size();
  const char* t = text_.data();
  bool havePending = false;
  std::string pendingName;
  std::size_t pendingStart = 0;
  // Line numbers of header problems, counted on from the last one (each loop goes forward
  // through the text): a file of thousands of headers is still read in one pass.
  std::size_t counted = 0;
  int lineNumber = 1;
  // Counts breaks forward from the last counted offset and restarts from the top only when asked
  // about an earlier one, as the duplicate pass may do; CR LF counts once.
  auto lineAt = [&](std::size_t offset) {
    if (offset < counted) counted = 0, lineNumber = 1;
    for (; counted < offset && counted < n; ++counted) {
      const char c = t[counted];
      if (c == '\n' || c == '\f' || (c == '\r' && (counted + 1 >= n || t[counted + 1] != '\n'))) ++lineNumber;
    }
    return lineNumber;
  };
  std::size_t i = 0;
  while (i < n) {
    // A header can start only at the first byte or right after a line break; a '[' elsewhere is
    // text of the current body.
    if (t[i] == '[' && (i == 0 || IsLineBreak(t[i - 1]))) {
      const void* close = std::memchr(t + i + 1, ']', n - i - 1);
      if (!close) break;  // no later header can close either
      const std::size_t j = static_cast<const char*>(close) - t;
      // An empty "[]" is no header: the scan falls through and looks for the next '['.
      if (j > i + 1) {
        // The previous section ends at this '['; assigning by name lets a later section of the
        // same name replace the earlier span, so only the last is visible.
        if (havePending) sections_[pendingName] = {pendingStart, i - pendingStart};
        const char* lineEnd = t + i + 1;
        while (lineEnd < t + j && !IsLineBreak(*lineEnd)) ++lineEnd;
        // A line break before ']' means the name runs across lines; the problem records the name
        // only up to that break.
        if (lineEnd != t + j) headerProblems_.push_back({lineAt(i), std::string(t + i + 1, lineEnd), false});
        pendingName.assign(t + i + 1, j - i - 1);
        // The body starts right after ']'; Entries skips the rest of the header line, while
        // GetValueUnobserved scans it as the first body line.
        pendingStart = j + 1;
        havePending = true;
        i = j + 1;
        continue;
      }
    }
    // Jump to the next possible header start.
    const void* next = std::memchr(t + i + 1, '[', n > i + 1 ? n - i - 1 : 0);
    if (!next) break;
    i = static_cast<const char*>(next) - t;
  }
  // The last section runs to the end of the file (clipped to the text when it is read).
  if (havePending) sections_[pendingName] = {pendingStart, declaredSize - pendingStart};
  // Headers hidden by a later one of the same name.
  for (std::size_t k = 0; k < n; ++k) {
    if (t[k] != '[' || (k > 0 && !IsLineBreak(t[k - 1]))) continue;
    const std::size_t close = text_.find(']', k + 1);
    // A '[' at a line start with no ']' anywhere after it is reported with the rest of its line,
    // and the pass stops since no later header can close.
    if (close == std::string::npos) {
      std::size_t end = k + 1;
      while (end < n && !IsLineBreak(t[end])) ++end;
      headerProblems_.push_back({lineAt(k), std::string(t + k + 1, end - k - 1), false});
      break;
    }
    if (close == k + 1) continue;
    const std::string name(t + k + 1, close - k - 1);
    auto it = sections_.find(name);
    if (it != sections_.end() && it->second.start != close + 1) headerProblems_.push_back({lineAt(k), name, true});
    k = close;
  }
}

// Counts from the top on each call, so its cost grows with offset; CR LF counts as one break.
int CDefineFile::LineAt(std::size_t offset) const {
  int line = 1;
  const std::size_t end = std::min(offset, text_.size());
  for (std::size_t k = 0; k < end; ++k) {
    // CR LF is one line break.
    if (text_[k] == '\n' || text_[k] == '\f' || (text_[k] == '\r' && (k + 1 >= text_.size() || text_[k + 1] != '\n')))
      ++line;
  }
  return line;
}

contentPlace CDefineFile::Place(std::string_view section, std::string_view key) const {
  return {path_, LineOf(section, key), std::string(section), std::string(key)};
}

int CDefineFile::SectionLine(std::string_view section) const {
  auto it = sections_.find(section);
  if (it == sections_.end()) return 0;
  // The header starts at the "[" before the name, which ends just before the body.
  const std::size_t headerStart = it->second.start >= section.size() + 2 ? it->second.start - section.size() - 2 : 0;
  return LineAt(headerStart);
}

int CDefineFile::LineOf(std::string_view section, std::string_view key) const {
  auto it = sections_.find(section);
  if (it == sections_.end()) return 0;
  const std::string_view value = GetValueUnobserved(section, key);
  if (value.empty()) return SectionLine(section);
  return LineAt(static_cast<std::size_t>(value.data() - text_.data()));
}

std::vector<CDefineFile::entryLine> CDefineFile::Entries() const {
  // sections_ is unordered; sorting by body start gives file order, which the forward-only counter
  // below needs.
  std::vector<std::pair<std::size_t, std::string>> order;
  for (const auto& [name, span] : sections_) order.emplace_back(span.start, name);
  std::sort(order.begin(), order.end());
  std::vector<entryLine> out;
  // Line numbers counted on from the last entry (sections and their lines come in file
  // order): one pass over the text, however many lines it has.
  std::size_t counted = 0;
  int lineNumber = 1;
  // This counter never restarts: offsets only grow, as sections come in file order and lines
  // within one go forward.
  auto lineAt = [&](std::size_t offset) {
    for (; counted < offset && counted < text_.size(); ++counted) {
      const char c = text_[counted];
      if (c == '\n' || c == '\f' || (c == '\r' && (counted + 1 >= text_.size() || text_[counted + 1] != '\n')))
        ++lineNumber;
    }
    return lineNumber;
  };
  for (const auto& [start0, name] : order) {
    const sectionSpan& span = sections_.find(name)->second;
    const std::size_t start = std::min(span.start, text_.size());
    const std::size_t end = start + std::min(span.length, text_.size() - start);
    // The body starts after "]": the rest of the header line is no entry.
    std::size_t line = start;
    while (line < end && !IsLineBreak(text_[line])) ++line;
    while (line < end) {
      ++line;  // past the break
      std::size_t stop = line;
      while (stop < end && !IsLineBreak(text_[stop])) ++stop;
      const std::string_view raw(text_.data() + line, stop - line);
      // Remarks, blank lines and header lines (a malformed one included) are no entries.
      if (!raw.empty() && raw[0] != ';' && raw[0] != '[' && raw.find_first_not_of(" \t") != std::string_view::npos) {
        entryLine e;
        e.line = lineAt(line);
        e.section = name;
        e.text = std::string(raw);
        // A tab before "=" breaks the match: such a line is no entry.
        const std::size_t keyEnd = raw.find_first_of(" =\t");
        std::size_t p = keyEnd;
        while (p < raw.size() && raw[p] == ' ') ++p;
        if (keyEnd != std::string_view::npos && raw[keyEnd] != '\t' && keyEnd > 0 && p < raw.size() && raw[p] == '=') {
          e.key = std::string(raw.substr(0, keyEnd));
        }
        out.push_back(std::move(e));
      }
      line = stop;
    }
  }
  return out;
}

bool CDefineFile::HasSection(std::string_view section) const {
  // The observer hears of the section even when it does not exist; its key argument is empty.
  if (Observer()) Observer()(path_, section, {});
  return sections_.find(section) != sections_.end();
}

std::string_view CDefineFile::GetValue(std::string_view section, std::string_view key) const {
  if (Observer()) Observer()(path_, section, key);
  return GetValueUnobserved(section, key);
}

std::string_view CDefineFile::GetValueUnobserved(std::string_view section, std::string_view key) const {
  auto it = sections_.find(section);
  if (it == sections_.end()) return {};
  const std::size_t start = std::min(it->second.start, text_.size());
  const std::size_t length = std::min(it->second.length, text_.size() - start);
  const char* body = text_.data() + start;
  std::size_t line = 0;
  while (line < length) {
    // Match at this line start.
    if (length - line >= key.size() && std::memcmp(body + line, key.data(), key.size()) == 0) {
      std::size_t p = line + key.size();
      while (p < length && body[p] == ' ') ++p;
      if (p < length && body[p] == '=') {
        ++p;
        std::size_t valueStart = p;
        while (valueStart < length && body[valueStart] == ' ') ++valueStart;
        std::size_t valueEnd = valueStart;
        while (valueEnd < length && body[valueEnd] != '\r' && body[valueEnd] != '\n') ++valueEnd;
        if (valueEnd > valueStart) return std::string_view(body + valueStart, valueEnd - valueStart);
        // Spaces only: the last space is the value.
        if (valueStart > p) return std::string_view(body + valueStart - 1, 1);
      }
    }
    // Next line start: after LF, CR or form feed.
    while (line < length && !IsLineBreak(body[line])) ++line;
    ++line;
  }
  return {};
}

std::string CDefineFile::GetString(std::string_view section, std::string_view key) const {
  return std::string(GetValue(section, key));
}

int CDefineFile::GetInt(std::string_view section, std::string_view key) const {
  std::string_view value = GetValue(section, key);
  if (value.empty()) return 0;
  // The value ends at CR/LF or the end of the text, never at a NUL: copy for ParseInt.
  char buffer[64];
  // Values of 64 bytes or more cannot fit with their NUL, so they go through a std::string copy.
  if (value.size() >= sizeof buffer) return ParseInt(std::string(value));
  std::memcpy(buffer, value.data(), value.size());
  buffer[value.size()] = '\0';
  return ParseInt(buffer);
}

// The list keeps a pointer to file for its place, so the reader must outlive any Report or Place
// call.
CFieldList::CFieldList(const CDefineFile& file, std::string_view section, std::string_view key, std::size_t count)
    : file_(&file), section_(section), key_(key), fields_(SplitFields(file.GetValue(section, key), count)) {}

CFieldList::CFieldList(std::string_view value, std::size_t count, contentPlace place)
    : place_(std::move(place)), fields_(SplitFields(value, count)) {}

const contentPlace& CFieldList::Place() const {
  // Looked up on first need and cached in the mutable member, so lists without problems never
  // count lines.
  if (place_.file.empty() && file_ != nullptr) place_ = file_->Place(section_, key_);
  return place_;
}

void CFieldList::Report(std::size_t i, const std::string& problem, const std::string& used) const {
  ReportContentProblem(Place(), problemSeverity::Warning,
                       "field " + std::to_string(i + 1) + " \"" + fields_[i] + "\" " + problem + "; " + used + " used");
}

int CFieldList::Int(std::size_t i, int fallback) const {
  int value = fallback;
  const numberCheck check = CheckInt(fields_[i], &value);
  if (check != numberCheck::ok) Report(i, NumberCheckText(check), std::to_string(fallback));
  return value;
}

float CFieldList::Float(std::size_t i, float fallback) const {
  float value = fallback;
  const numberCheck check = CheckFloat(fields_[i], &value);
  if (check != numberCheck::ok) {
    char used[32];
    std::snprintf(used, sizeof used, "%g", static_cast<double>(fallback));
    Report(i, NumberCheckText(check), used);
  }
  return value;
}

int MapEffectBlend(int kind) {
  switch (kind) {
    case 0:
      return DX_BLENDMODE_ALPHA;
    case 1:
      return DX_BLENDMODE_ADD;
    case 2:
      return DX_BLENDMODE_SUB;
    case 3:
      return DX_BLENDMODE_SCREEN;
    case 4:
      return DX_BLENDMODE_MUL;
    default:
      return kind;
  }
}

// "1,,3" with count 5 gives 1, empty, 3, 0, 0; "1,2,3" with count 2 gives 1, 2; "a," with count 3
// gives a, empty, 0.
std::vector<std::string> SplitFields(std::string_view text, std::size_t count) {
  std::vector<std::string> fields;
  fields.reserve(count);
  if (!text.empty()) {
    std::size_t from = 0;
    while (fields.size() < count) {
      const std::size_t comma = text.find(',', from);
      if (comma == std::string_view::npos) {
        fields.emplace_back(text.substr(from));
        break;
      }
      fields.emplace_back(text.substr(from, comma - from));
      from = comma + 1;
    }
  }
  while (fields.size() < count) fields.emplace_back("0");
  return fields;
}

bool ReadLineList(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  const std::int64_t size = FileRead_size(path.c_str());
  const std::int64_t limit = EffectiveSizeLimit(kMaxTextFileBytes);
  if (size > limit) {
    LogContentProblem(path, "\"%s\" is refused: %s", path.c_str(), SizeLimitText(size, limit).c_str());
    return false;
  }
  const int handle = FileRead_open(path.c_str());
  if (handle == 0) return false;
  char buffer[kLineListBufferBytes];
  while (!FileRead_eof(handle)) {
    // A negative count ends the read; the lines read so far are kept and true is still returned.
    const int n = FileRead_gets(buffer, sizeof buffer, handle);
    if (n < 0) break;
    lines.emplace_back(buffer, static_cast<std::size_t>(n));
  }
  FileRead_close(handle);
  return true;
}

}  // namespace vq
