#include "core/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/exit.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vq {

std::uint8_t buttonBlocked[32];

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
  if (!GetWindowActiveFlag()) {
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

std::uint32_t GetPadWord() { return input.padWord; }

int GetNewKeyPress() { return input.newKey; }

std::uint32_t GetPadOnlyWord() { return journal.replaying ? input.padWord : GetJoypadPadOnlyState(); }

bool StartInputRecording(const std::string& path) {
  errno = 0;
  std::ofstream probe(path, std::ios::app);
  if (!probe) {
    LogError("cannot write the input recording \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  journal.recording = true;
  journal.recordPath = path;
  journal.recorded.clear();
  return true;
}

bool StartInputReplay(const std::string& path) {
  errno = 0;
  std::ifstream file(path);
  if (!file) {
    LogError("cannot read the input replay \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<std::uint32_t> words;
  std::string line;
  int lineNumber = 0;
  while (std::getline(file, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    if (words.size() == kMaxReplayFrames) {
      LogError("the input replay \"%s\" holds more than %zu frames; it is not played", path.c_str(), kMaxReplayFrames);
      return false;
    }
    unsigned long value = 0;
    if (std::sscanf(line.c_str(), "%lx", &value) != 1) {
      LogWarning("%s:%d: not a pad word, read as 0", path.c_str(), lineNumber);
      value = 0;
    }
    words.push_back(static_cast<std::uint32_t>(value));
  }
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
  const std::string temporary = journal.recordPath + ".tmp";
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::trunc);
    out << "# pad word of every input poll\n";
    char buffer[16];
    for (std::uint32_t word : journal.recorded) {
      std::snprintf(buffer, sizeof buffer, "%08x\n", word);
      out << buffer;
    }
    if (!out) {
      LogError("could not write the input recording \"%s\": %s", temporary.c_str(), std::strerror(errno));
      return;
    }
  }
  if (std::rename(temporary.c_str(), journal.recordPath.c_str()) != 0) {
    LogError("could not write the input recording \"%s\": %s", journal.recordPath.c_str(), std::strerror(errno));
  }
}

}  // namespace vq
