#include "core/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/config.h"
#include "core/exit.h"
#include "core/frame.h"
#include "core/safe_write.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vq {

namespace {

struct InputState {
  std::uint32_t padWord = 0;
  std::uint8_t held[32]{};
  std::uint8_t pressedBefore[32]{};
  std::uint8_t keysDown[kKeyCount]{};  // keyboard at the last poll
  int newKey = -1;
};

InputState input;

struct Journal {
  bool recording = false;
  bool replaying = false;
  std::string recordPath;
  std::vector<std::uint32_t> words;     // the replay being played
  std::vector<std::uint32_t> recorded;  // the words polled since recording started
  std::size_t replayPosition = 0;
};

Journal journal;

padSource& PadSource() {
  static padSource source;
  return source;
}

std::uint32_t ReadPad() {
  std::uint32_t word = GetJoypadInputState();
  if (journal.replaying) {
    word = journal.replayPosition < journal.words.size() ? journal.words[journal.replayPosition++] : 0;
  } else if (PadSource()) {
    word = PadSource()();
  }
  if (journal.recording) journal.recorded.push_back(word);
  return word;
}

}  // namespace

void ResetInput() {
  for (int i = 0; i < 32; ++i) {
    buttonBlocked[i] = 0;
    input.held[i] = 1;
    input.pressedBefore[i] = 1;
  }
  std::memset(input.keysDown, 1, sizeof input.keysDown);
  input.newKey = -1;
}

void UpdateInput() {
  BeginFrame();
  if (!GetWindowActiveFlag()) {
    // The frame still takes its line of a replay and records the 0 it reads, so that line N
    // of a recording stays the pad word of frame N.
    if (journal.replaying && journal.replayPosition < journal.words.size()) ++journal.replayPosition;
    if (journal.recording) journal.recorded.push_back(0);
    input.padWord = 0;
    input.newKey = -1;
    return;
  }
  input.padWord = ReadPad();
  std::uint8_t keys[kKeyCount];
  GetHitKeyStateAll(keys);
  if (keys[KEY_INPUT_ESCAPE]) ExitGame(0);
  input.newKey = -1;
  for (int k = 0; k < kKeyCount; ++k) {
    if (keys[k] && !input.keysDown[k] && input.newKey < 0 && !journal.replaying) input.newKey = k;
    input.keysDown[k] = keys[k] ? 1 : 0;
  }
  for (int i = 0; i < 32; ++i) {
    if (input.held[i]) input.pressedBefore[i] = 1;
  }
  for (int i = 0; i < 32; ++i) {
    if (input.padWord & (1u << i)) {
      input.held[i] = 1;
    } else {
      input.held[i] = 0;
      input.pressedBefore[i] = 0;
    }
  }
}

int GetButton(int bit) {
  if (bit < 0 || bit > 31) return 0;
  if (!(input.padWord & (1u << bit)) || buttonBlocked[bit] == 1) return 0;
  return input.pressedBefore[bit] ? 2 : 1;
}

bool Pressed(int bit) { return GetButton(bit) == 1; }

int PadBit(gameButton button) { return settings.keyConfig[static_cast<int>(button)]; }

int GetButton(gameButton button) { return GetButton(PadBit(button)); }

bool Pressed(gameButton button) { return GetButton(button) == 1; }

std::uint32_t GetPadWord() { return input.padWord; }

int GetNewKeyPress() { return input.newKey; }

std::uint32_t GetPadOnlyWord() { return journal.replaying ? input.padWord : GetJoypadPadOnlyState(); }

bool StartInputRecording(const std::string& path) {
  // Only a regular file is replaced: a device node, a link or a folder keeps its name.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      LogError("cannot write the input recording \"%s\": it is %s, and --record replaces only a regular file",
               path.c_str(), DescribeFileKind(st.st_mode));
      return false;
    }
    if (!MayWriteFile(path)) {
      LogError("cannot write the input recording \"%s\": the file is not writable", path.c_str());
      return false;
    }
  } else {
    // Created now (exclusively, never through a link), so that a folder that cannot be
    // written is found before the run rather than at its end.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      LogError("cannot write the input recording \"%s\": %s", path.c_str(), std::strerror(errno));
      return false;
    }
    ::close(fd);
  }
  journal.recording = true;
  journal.recordPath = path;
  journal.recorded.clear();
  return true;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line of a replay (without its line end): a pad word, a comment or nothing. Returns
// false when the line cannot be a pad word at all (more hexadecimal digits than a pad
// word holds); text that is no number is read as 0 with a warning.
bool ReadReplayLine(const std::string& path, int lineNumber, std::string_view line, std::vector<std::uint32_t>& words) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.empty() || line[0] == '#') return true;
  std::string_view digits = line;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  std::uint32_t value = 0;
  bool number = !digits.empty();
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) {
      number = false;
      break;
    }
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  if (number && digits.size() > kMaxPadWordDigits) {
    LogError("%s:%d: %zu hexadecimal digits are more than a pad word holds (at most %zu); the replay is not played",
             path.c_str(), lineNumber, digits.size(), kMaxPadWordDigits);
    return false;
  }
  if (!number) {
    LogWarning("%s:%d: not a pad word, read as 0", path.c_str(), lineNumber);
    value = 0;
  }
  words.push_back(value);
  return true;
}

}  // namespace

bool StartInputReplay(const std::string& path) {
  // Opened without waiting for a writer, so that a FIFO is refused instead of blocking.
  errno = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    LogError("cannot read the input replay \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    LogError("cannot read the input replay \"%s\": it is %s, not a regular file", path.c_str(),
             DescribeFileKind(st.st_mode));
    ::close(fd);
    return false;
  }
  // Read in pieces; no line is kept past kMaxReplayLineLength, so a file without line ends
  // costs no more memory than a short one.
  std::vector<std::uint32_t> words;
  std::string line;
  int lineNumber = 1;
  bool ok = true;
  bool ended = false;  // the last byte read ended a line
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      LogError("cannot read the input replay \"%s\": %s", path.c_str(), std::strerror(errno));
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t i = 0; ok && i < n; ++i) {
      if (buffer[i] == '\n') {
        ok = ReadReplayLine(path, lineNumber, line, words);
        line.clear();
        ++lineNumber;
        ended = true;
        if (ok && words.size() > kMaxReplayFrames) {
          LogError("the input replay \"%s\" holds more than %zu frames; it is not played", path.c_str(),
                   kMaxReplayFrames);
          ok = false;
        }
        continue;
      }
      ended = false;
      if (line.size() == kMaxReplayLineLength) {
        LogError(
            "%s:%d: a line longer than %zu characters; a replay line holds one pad word (at most %zu hexadecimal "
            "digits) or a short comment; the replay is not played",
            path.c_str(), lineNumber, kMaxReplayLineLength, kMaxPadWordDigits);
        ok = false;
        break;
      }
      line += buffer[i];
    }
  }
  ::close(fd);
  if (ok && !ended && !line.empty()) ok = ReadReplayLine(path, lineNumber, line, words);
  if (ok && words.size() > kMaxReplayFrames) {
    LogError("the input replay \"%s\" holds more than %zu frames; it is not played", path.c_str(), kMaxReplayFrames);
    ok = false;
  }
  if (!ok) return false;
  journal.words = std::move(words);
  journal.replaying = true;
  journal.replayPosition = 0;
  LogInfo("replaying %zu frames of input from \"%s\"", journal.words.size(), path.c_str());
  return true;
}

void SetPadSource(padSource source) { PadSource() = std::move(source); }

void StopInputReplay() {
  journal.replaying = false;
  journal.words.clear();
}

void FinishInputRecording() {
  if (!journal.recording) return;
  journal.recording = false;
  std::string text = "# pad word of every input poll\n";
  text.reserve(text.size() + journal.recorded.size() * 9);
  char buffer[16];
  for (std::uint32_t word : journal.recorded) {
    std::snprintf(buffer, sizeof buffer, "%08x\n", word);
    text += buffer;
  }
  // A unique temporary name: RECORDING.tmp may be a file of the user's. A link or device
  // put at the path during the run is not replaced either.
  replaceOptions options;
  options.uniqueTemporary = true;
  options.refuseSymlink = true;
  if (!WriteFileReplacing(journal.recordPath, text, options)) {
    LogError("could not write the input recording \"%s\" (%zu frames); the reason is on the line before",
             journal.recordPath.c_str(), journal.recorded.size());
    MarkOutputFailed();
  }
}

}  // namespace vq
