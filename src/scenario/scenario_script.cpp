// Scenario script reading: the whole file is held in memory and cut into lines and
// fields here, so every later step works on bounded, well-formed records.
#include "scenario/scenario_script.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/log.h"

namespace vq {
namespace {

// First byte of a double-byte code page 932 character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Pairs a script command word with the command it stands for; the word is matched exactly, so case
// matters.
struct commandName {
  std::string_view word;
  scenarioCommand command;
};

// Kept in the order of scenarioCommand from Message on, which ScenarioCommandWords hands out as
// that order; a new command goes here in the same place as in the enum.
constexpr commandName kCommands[] = {
    {"m", scenarioCommand::Message},
    {"wait", scenarioCommand::Wait},
    {"pause", scenarioCommand::Pause},
    {"end", scenarioCommand::End},
    {"img", scenarioCommand::Img},
    {"imgdelete", scenarioCommand::ImgDelete},
    {"imgdelete_all", scenarioCommand::ImgDeleteAll},
    {"mcr", scenarioCommand::Mcr},
    {"playbgm", scenarioCommand::PlayBgm},
    {"stopbgm", scenarioCommand::StopBgm},
    {"playsound", scenarioCommand::PlaySound},
    {"play_scnvoice", scenarioCommand::PlayScnVoice},
    {"motionjump_target", scenarioCommand::MotionJumpTarget},
    {"player_control_on", scenarioCommand::PlayerControlOn},
    {"player_control_off", scenarioCommand::PlayerControlOff},
    {"text_offset", scenarioCommand::TextOffset},
    {"text_style", scenarioCommand::TextStyle},
    {"camerafocus", scenarioCommand::CameraFocus},
    {"player_invisible", scenarioCommand::PlayerInvisible},
    {"interface_invisible", scenarioCommand::InterfaceInvisible},
    {"skip_enable", scenarioCommand::SkipEnable},
    {"jump_map", scenarioCommand::JumpMap},
};

}  // namespace

// Every earlier line and position is dropped first, so a failed read leaves an empty script that
// reads no lines.
bool CScenarioScript::Load(const std::string& path, std::string* why) {
  text_.clear();
  pos_ = 0;
  lineNumber_ = 0;
  name_ = path;
  std::vector<std::uint8_t> bytes;
  if (!ReadContentFile(path, bytes, why)) return false;
  // An oversized file is still used: it is cut to the first kMaxScenarioFileBytes bytes, so a last
  // line may end mid-way.
  if (static_cast<std::int64_t>(bytes.size()) > kMaxScenarioFileBytes) {
    ReportContentProblem({path}, problemSeverity::Warning, placeJoin::Colons, "%zu bytes; only the first %lld are read",
                         bytes.size(), static_cast<long long>(kMaxScenarioFileBytes));
    bytes.resize(static_cast<std::size_t>(kMaxScenarioFileBytes));
  }
  text_.assign(bytes.begin(), bytes.end());
  // Starts past any byte order mark, which SetText does not skip.
  Rewind();
  return true;
}

void CScenarioScript::SetText(std::string_view text, std::string name) {
  text_.assign(text.begin(), text.end());
  pos_ = 0;
  lineNumber_ = 0;
  name_ = std::move(name);
}

void CScenarioScript::Rewind() {
  // A UTF-8 byte order mark written by an editor is not part of the first command word.
  pos_ = Utf8ByteOrderMarkLength(text_);
  lineNumber_ = 0;
}

// Each call takes the bytes up to the next '\n'; a last line without one ends at the end of the
// text.
bool CScenarioScript::ReadLine(scenarioLine& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  if (end == std::string::npos) end = text_.size();
  std::string_view raw(text_.data() + pos_, end - pos_);
  // Removes the '\r' of a CRLF line ending so it does not end up in the last field.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  // May step one past the end when no '\n' was found; AtEnd and the check above use >=, so that
  // still counts as the end.
  pos_ = end + 1;
  line.number = ++lineNumber_;
  SplitScenarioLine(raw, line);
  return true;
}

void SplitScenarioLine(std::string_view raw, scenarioLine& out) {
  // Cut to 255 bytes without splitting a double-byte character; a NUL ends the line as it
  // would end the C string the original reader produced.
  std::size_t cut = 0;
  while (cut < raw.size() && raw[cut] != '\0') {
    const bool lead = IsLeadByte(static_cast<unsigned char>(raw[cut]));
    // A lead byte that is the last byte of the line counts as a single byte.
    const std::size_t width = lead && cut + 1 < raw.size() ? 2 : 1;
    // A double-byte character that would cross 255 bytes is left out whole, so the cut may stop at
    // 254.
    if (cut + width > static_cast<std::size_t>(kScenarioLineBytes)) break;
    cut += width;
  }
  int field = 0;
  out.fields[0].clear();
  for (std::size_t i = 0; i < cut; ++i) {
    const char c = raw[i];
    // A lead byte with its trail byte is copied as one piece, so a 0x2C or 0x09 trail byte neither
    // splits nor is removed.
    const bool lead = IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < cut;
    if (lead) {
      // Trail bytes are never tabs or commas; copy the pair whole.
      out.fields[field].push_back(c);
      out.fields[field].push_back(raw[++i]);
      continue;
    }
    if (c == '\t') continue;
    if (c == ',') {
      // The fifteenth comma ends the line: "img,3,a.png" gives fields "img","3","a.png" with
      // written 3, while anything after field 14 is dropped.
      if (++field == kScenarioFields) break;
      out.fields[field].clear();
      continue;
    }
    out.fields[field].push_back(c);
  }
  // A trailing comma counts: "wait," has written 2, with an empty field 1 rather than "0".
  out.written = std::min(field + 1, kScenarioFields);
  for (int f = out.written; f < kScenarioFields; ++f) out.fields[f] = "0";
}

scenarioCommand FindScenarioCommand(std::string_view word) {
  // Comments are recognised before the table lookup, so ";end" or "//end" is never a command.
  if (word.empty() || word.front() == ';' || word.substr(0, 2) == "//") return scenarioCommand::Comment;
  for (const commandName& c : kCommands)
    if (c.word == word) return c.command;
  return scenarioCommand::Unknown;
}

std::span<const std::string_view> ScenarioCommandWords() {
  // Built once on first call from kCommands, so it can never differ from the table.
  static const auto kWords = [] {
    std::array<std::string_view, std::size(kCommands)> words;
    for (std::size_t k = 0; k < words.size(); ++k) words[k] = kCommands[k].word;
    return words;
  }();
  return kWords;
}

int SplitMessageLines(std::string_view text, std::string* lines, int maxLines) {
  int count = 0;
  std::string current;
  auto flush = [&] {
    // Lines past maxLines are counted but not stored: "a@b@c" with maxLines 2 stores "a","b" and
    // returns 3. Empty text still gives one empty line.
    if (count < maxLines) lines[count] = current;
    ++count;
    current.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      current.push_back(c);
      current.push_back(text[++i]);
    } else if (c == '@') {
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
  return count;
}

bool IsPlainInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Needs at least one digit after the optional sign: " -12 " passes, "-", "" and "1.5" do not.
  if (i == digits) return false;
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size();
}

int ScenarioIntField(const std::string& scriptName, const scenarioLine& line, int field, int fallback) {
  const std::string& text = line.fields[field];
  int checked = 0;
  // A value out of int range is never parsed, so the wrapped value is not used; only the fallback
  // is returned.
  if (CheckInt(text, &checked) == numberCheck::outOfRange) {
    LogWarning("%s:%d: %s: field %d \"%s\" is outside the whole numbers a field holds (%d..%d); read as %d",
               scriptName.c_str(), line.number, line.fields[0].c_str(), field, text.c_str(),
               std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), fallback);
    return fallback;
  }
  // The ParseInt value is returned even for text IsPlainInteger rejects, with only a warning.
  const int value = ParseInt(text);
  if (!IsPlainInteger(text))
    LogWarning("%s:%d: %s: field %d \"%s\" is not a whole number; read as %d", scriptName.c_str(), line.number,
               line.fields[0].c_str(), field, text.c_str(), value);
  return value;
}

bool IsSafeScenarioFileName(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  // Split at both separators; treating a Shift-JIS trail byte 0x5C as one only refuses more.
  std::size_t start = 0;
  // Uses <= so an empty trailing component is checked too; the loop ends when start passes the
  // end. "a/../b" is refused at its ".." component, while "a..b" passes.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace vq
