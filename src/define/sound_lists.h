#pragma once
// The three sound lists of data\define\ and the background-music player.
//  - bgmlist.txt, section "bgm": "bgm_total", "bgm_" + i = file (under data\bgm\),
//    loop position, loop start position (frames). Streamed from the file.
//  - selist.txt, section "se": "se_total", "se_" + i = file (under data\se\).
//  - voicelist.txt, section "voice_common" or "voice_" + stage: "voice_total",
//    "voice_" + i = file (under data\voice\).
// Effects and voices are decoded into memory with 3 playback buffers each.
#include <memory>
#include <unordered_map>
#include <vector>

namespace vq {

// Largest count each list may give; a larger count leaves that list empty with a warning.
inline constexpr int kMaxBGMList = 256;      // bgm_total
inline constexpr int kMaxSEList = 1024;      // se_total
inline constexpr int kMaxVoiceList = 10000;  // voice_total of one section (voice numbers 0 .. 9999)

struct definedBGM {
  int handle = -1;   // sound handle, -1 when the file failed to load
  int playType = 1;  // DX_PLAYTYPE_BACK (once) or DX_PLAYTYPE_LOOP
};

struct definedVoice {
  bool common = false;  // from voice_common (kept for the whole run) or from a stage section
  int handle = -1;      // always a loaded sound
};

// Builds the BGM registry (once, at start-up). OnFirstPlay reads only the list and opens
// each piece when PlayBGM or ResumeBGM first asks for it (its handle is -1 until then):
// start-up then opens no music file. Now opens every piece at once (checks, reloads).
enum class bgmOpening { Now, OnFirstPlay };
void LoadBGMList(bgmOpening opening = bgmOpening::Now);
// Makes BGM index the playing piece. The piece already playing is left alone (no restart,
// no volume change); another one stops the current piece and starts from the top at
// trunc(level x bgmVolume). An index outside the list stops the music and logs.
void PlayBGM(int index);
void StopBGM();
// Makes BGM index the playing piece again, looping, from where StopBGM stopped it (the
// summon's music pause). The piece already playing is left alone; an index outside the
// list does nothing.
void ResumeBGM(int index);
// Sends trunc(level x bgmVolume) to the piece playing now.
void ApplyBGMVolume();

// Music level 0..255 set by the game (255 at start).
void SetBGMLevel(int level);
int GetBGMLevel();
// Volume the playing piece gets: trunc(level x settings.bgmVolume).
int CurrentBGMVolume();
int GetCurrentBGMIndex();   // -1 when no piece plays
int GetCurrentBGMHandle();  // -1 when no piece plays
const std::vector<definedBGM>& BGMList();

// Rebuilds the SE registry (deletes the previous sounds).
void LoadSEList();
// Handle of SE number i, -1 for numbers outside 0 .. SECount() - 1 or failed files.
int GetSEHandle(int number);
int SECount();
const std::vector<int>& SEList();

// Loads the common voices (stage -1) or the voices of a stage, replacing the entries of
// that kind; entries of the other kind stay unless a new entry takes their number.
void LoadVoices(int stage);
// The voice registered under number, or nullptr.
const definedVoice* FindVoice(int number);
const std::unordered_map<int, definedVoice>& VoiceRegistry();

// Deletes every sound of the three registries and resets the player (shutdown, tests).
void ReleaseSoundLists();

}  // namespace vq
