#pragma once
// Progress: the save file "data\savedata.dat", a short comma-separated text encrypted
// with RC4. A plain file under the data root, never looked up in archives.
#include <string>

#include "core/session.h"

namespace vq {

constexpr int kMaxRecordedStage = 8;
constexpr std::size_t kMaxSaveFileBytes = 511;  // longer files count as damaged
inline constexpr const char* kSavePath = "data\\savedata.dat";
inline constexpr const char* kSaveHeader = "This file is save data of Quellvarinostrade.";
inline constexpr const char* kSaveKey = "quorbel_fistanked";  // 17 bytes

// The progress the file holds (highScore, stageReached 0..8, gameCleared) is kept in the
// session record (core/session.h).

// Reads the save file. Missing file: values stay as they are (0 / false at start-up). A
// file with a wrong header, fewer than four fields or more than 511 bytes resets all three.
// A high score outside 0..kMaxScore (or no number) resets the high score alone, with a warning.
void LoadSaveData();
// Records stage (above 8: the game is cleared and 8 is recorded) and writes the file
// through a temporary file; a failed write keeps the values in memory.
void WriteSaveData(int stage);

// LoadSaveData after the file has been read: takes the encrypted bytes of the file.
void ApplySaveFileBytes(std::string bytes);

// The plain text the file holds for the given values.
std::string MakeSaveText(int score, int stage, bool cleared);

}  // namespace vq
