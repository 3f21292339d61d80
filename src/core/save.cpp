/*
 * Keeps the progress record in step with the save file. LoadSaveData resolves the plain path,
 * reads at most one byte past kMaxSaveFileBytes and passes the bytes to ApplySaveFileBytes, which
 * decrypts them, splits them on commas and sets highScore, stageReached and gameCleared.
 * WriteSaveData clamps the stage, builds the text with MakeSaveText, encrypts it with the same
 * routine and hands it to WriteFileReplacing.
 */
#include "core/save.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "archive/rc4.h"
#include "core/field_numbers.h"
#include "core/safe_write.h"
#include "core/score.h"
#include "platform/file.h"
#include "platform/log.h"

namespace vq {

namespace {

// RC4 with one key works both ways, so this call encrypts on write and decrypts on load; a fresh
// CRc4 each time restarts the keystream.
void CryptSave(std::string& bytes) {
  CRc4 rc4;
  rc4.SetKey(reinterpret_cast<const std::uint8_t*>(kSaveKey), std::strlen(kSaveKey));
  rc4.Apply(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
}

void ResetProgress() {
  highScore = 0;
  stageReached = 0;
  gameCleared = false;
}

}  // namespace

std::string MakeSaveText(int score, int stage, bool cleared) {
  return std::string(kSaveHeader) + "," + std::to_string(score) + "," + std::to_string(stage) + "," +
         (cleared ? "1" : "0");
}

void LoadSaveData() {
  std::string fsPath;
  if (!ResolvePlainPath(kSavePath, fsPath)) return;
  std::error_code ec;
  if (std::filesystem::is_directory(fsPath, ec)) {
    LogWarning("%s: a folder has the save file's name; progress starts fresh and cannot be saved until it is moved",
               fsPath.c_str());
    return;
  }
  std::ifstream in(fsPath, std::ios::binary);
  if (!in) return;
  // One byte beyond the limit is read so an oversized file shows up: a 600-byte file gives 512
  // bytes, which ApplySaveFileBytes rejects.
  char chunk[kMaxSaveFileBytes + 1];
  in.read(chunk, sizeof chunk);
  ApplySaveFileBytes(std::string(chunk, static_cast<std::size_t>(in.gcount())));
}

void ApplySaveFileBytes(std::string bytes) {
  if (bytes.size() > kMaxSaveFileBytes) {
    LogWarning("%s: longer than %zu bytes, progress reset", kSavePath, kMaxSaveFileBytes);
    ResetProgress();
    return;
  }
  CryptSave(bytes);
  std::vector<std::string> fields;
  std::size_t from = 0;
  // Every comma starts a new field: "a,,b" gives three fields, the middle one empty, and fields
  // past the fourth are ignored.
  for (;;) {
    std::size_t comma = bytes.find(',', from);
    fields.push_back(bytes.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (fields.size() < 4 || fields[0] != kSaveHeader) {
    LogWarning("%s: not a save file of this game, progress reset", kSavePath);
    ResetProgress();
    return;
  }
  // A high score the game could not have made (past kMaxScore, negative, no number) is
  // damage: that field starts afresh, the rest of the progress is kept.
  int score = 0;
  const numberCheck scoreCheck = CheckInt(fields[1], &score);
  if (scoreCheck != numberCheck::ok || score < 0 || score > kMaxScore) {
    const std::string problem =
        scoreCheck == numberCheck::notNumber ? "not a number" : "outside 0.." + std::to_string(kMaxScore);
    LogWarning("%s: high score \"%s\" is %s; the high score is reset to 0", kSavePath, fields[1].c_str(),
               problem.c_str());
    score = 0;
  }
  highScore = score;
  int stage = ParseInt(fields[2]);
  // Clamped to the nearest end: -3 becomes 0 and 12 becomes 8.
  if (stage < 0 || stage > kMaxRecordedStage) {
    LogWarning("%s: stage %d out of range 0..%d, clamped", kSavePath, stage, kMaxRecordedStage);
    stage = stage < 0 ? 0 : kMaxRecordedStage;
  }
  stageReached = stage;
  gameCleared = ParseInt(fields[3]) != 0;
}

void WriteSaveData(int stage) {
  // A stage past the last counts as clearing the game: 9 sets gameCleared and records 8.
  if (stage > kMaxRecordedStage) {
    gameCleared = true;
    stage = kMaxRecordedStage;
  }
  if (stage < 0) stage = 0;
  stageReached = stage;
  std::string bytes = MakeSaveText(highScore, stage, gameCleared);
  CryptSave(bytes);
  std::string fsPath;
  // stageReached is already updated, so an unresolvable path keeps the new stage in memory only.
  if (!ResolvePlainPath(kSavePath, fsPath)) return;
  WriteFileReplacing(fsPath, bytes);
}

}  // namespace vq
