#pragma once
// Reading scenario scripts ("data\scenario\" + number + ".sce"): one command per line, a
// line read as at most 255 bytes, tabs removed, split at commas into exactly 15 fields
// (missing ones "0"). Field 0 is the command word (case-sensitive), fields 1 to 14 its
// arguments. Text is code page 932 (Shift-JIS) bytes, drawn as they are.
//
// This file holds only the data side (no drawing, no sound), so the fuzz target and the
// tests can drive it on its own.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vq {

constexpr int kScenarioLineBytes = 255;  // longer lines are cut
constexpr int kScenarioFields = 15;      // more are dropped, fewer are filled with "0"
// Scripts are small; a bigger file is read up to this size with a warning.
constexpr std::int64_t kMaxScenarioFileBytes = 1 << 20;

struct scenarioLine {
  int number = 0;   // 1-based line number in the file (for log lines)
  int written = 0;  // fields the line itself holds (before filling), at most kScenarioFields
  std::string fields[kScenarioFields];
};

// The whole script held in memory and handed out line by line.
class CScenarioScript {
 public:
  // Reads a content file; false (and no lines) when it does not exist, cannot be read or is
  // past the size limit of text files. With why, the reason is given there instead of logged.
  bool Load(const std::string& path, std::string* why = nullptr);
  // Uses text as the script (tests, fuzzing); name appears in log lines.
  void SetText(std::string_view text, std::string name);
  // The next line split into fields; false at the end of the script.
  bool ReadLine(scenarioLine& line);
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Back to the first line.
  void Rewind();
  const std::string& Name() const { return name_; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  int lineNumber_ = 0;
  std::string name_;
};

// Splits one raw line (without its line break) into the 15 fields.
void SplitScenarioLine(std::string_view raw, scenarioLine& out);

enum class scenarioCommand : int {
  Comment,  // empty line or a word starting with ';' or "//": ignored silently
  Unknown,  // ignored with a warning
  Message,  // m
  Wait,
  Pause,
  End,
  Img,
  ImgDelete,
  ImgDeleteAll,
  Mcr,
  PlayBgm,
  StopBgm,
  PlaySound,
  PlayScnVoice,
  MotionJumpTarget,
  PlayerControlOn,
  PlayerControlOff,
  TextOffset,
  TextStyle,
  CameraFocus,
  PlayerInvisible,
  InterfaceInvisible,
  SkipEnable,
  JumpMap,
};
scenarioCommand FindScenarioCommand(std::string_view word);
// Every command word, in the order of scenarioCommand from Message on.
std::span<const std::string_view> ScenarioCommandWords();

// Splits a message at every "@" into lines. An "@" (0x40) that is the second byte of a
// double-byte character is text, not a break. Stores at most maxLines lines and returns
// how many the text holds (more than maxLines: the caller refuses the rest).
int SplitMessageLines(std::string_view text, std::string* lines, int maxLines);

// Field `field` of the line as an integer (the definition files' integer syntax). A field
// that is not a plain decimal integer (optional spaces and sign, digits, trailing spaces)
// is logged as a warning naming script, line and command; its ParseInt value is still
// returned, so scripts behave as they always have. A number that does not fit an int
// (ParseInt would wrap it: 99999999999999 reads as 276447232) is a content error: it is
// logged and `fallback` (the value of a missing field) is returned instead.
int ScenarioIntField(const std::string& scriptName, const scenarioLine& line, int field, int fallback = 0);
bool IsPlainInteger(std::string_view text);

// True when a file name written in a script names a file inside its folder: not empty,
// not absolute, no ".." component, no drive letter. Others are refused by the commands.
bool IsSafeScenarioFileName(std::string_view name);

}  // namespace vq
