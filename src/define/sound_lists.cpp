/*
 * Reads the BGM, SE and voice lists into one process-wide state and plays background music from
 * it. BGM pieces are opened as streamed sounds, either all at load or on first play, with each
 * source kept beside its entry until then. SE handles sit in a vector by number, and voices sit in
 * a map by number, marked common or per-stage, and LoadVoices replaces them by kind. PlayBGM and
 * ResumeBGM track one current handle and index, which StopBGM clears.
 */
#include "define/sound_lists.h"

#include <string>

#include "core/config.h"
#include "define/define_file.h"
#include "platform/content_problem.h"
#include "platform/log.h"
#include "platform/sound.h"

namespace vq {
namespace {

constexpr const char* kBGMListPath = "data\\define\\bgmlist.txt";
constexpr const char* kSEListPath = "data\\define\\selist.txt";
constexpr const char* kVoiceListPath = "data\\define\\voicelist.txt";
constexpr int kListBuffers = 3;

// Where a BGM piece comes from, kept until the piece is opened.
struct bgmSource {
  std::string file;  // a file in the bgm folder
  std::string loop, loopStart;
  contentPlace place;
  bool opened = false;
};

struct soundListState {
  std::vector<definedBGM> bgm;
  // Same length and order as bgm: source i describes entry i, and LoadBGMList and
  // ReleaseSoundLists size or clear both together.
  std::vector<bgmSource> bgmSources;  // beside bgm
  int currentHandle = -1;
  int currentIndex = -1;
  int level = 255;
  std::vector<int> se;
  std::unordered_map<int, definedVoice> voices;
};

soundListState& State() {
  static soundListState state;
  return state;
}

// A negative count, or one past the list's limit, reads as an empty list: the file is
// refused whole rather than loading a part of it.
int ListCount(const CDefineFile& file, const char* section, const char* key, int limit) {
  // Example: bgm_total = 300 against a limit of 256 gives an empty list, not the first 256 pieces.
  const int count = file.GetInt(section, key);
  if (count < 0) {
    ReportContentProblem(file.Place(section, key), problemSeverity::Warning, placeJoin::KeyThenText,
                         "= %d is negative; the list is empty", count);
    return 0;
  }
  if (count > limit) {
    ReportContentProblem(file.Place(section, key), problemSeverity::Warning, placeJoin::KeyThenText,
                         "= %d is past the limit of %d; the list is empty", count, limit);
    return 0;
  }
  return count;
}

// Opens piece i of the list (once), streamed from its file.
void OpenBGM(std::size_t i) {
  soundListState& s = State();
  bgmSource& source = s.bgmSources[i];
  if (source.opened) return;
  // The flag is set before loading, so a piece whose file fails is not retried and its handle
  // stays -1.
  source.opened = true;
  // Streaming is switched on for this one load and the previous type is restored after it.
  const int previousType = GetCreateSoundDataType();
  SetCreateSoundDataType(DX_SOUNDDATATYPE_FILE);
  definedBGM& entry = s.bgm[i];
  CContentRequester asking(source.place);
  entry.handle = LoadSoundMem("data\\bgm\\" + source.file, kListBuffers, -1);
  // Equal texts (byte comparison: "0" and "00" differ) mean no loop.
  if (source.loop == source.loopStart) {
    entry.playType = DX_PLAYTYPE_BACK;
  } else {
    // Example: loop "88200" with loop start "44100" sets both positions and loops, while "0" and
    // "0" plays once.
    SetLoopSamplePosSoundMem(ParseInt(source.loop), entry.handle);
    SetLoopStartSamplePosSoundMem(ParseInt(source.loopStart), entry.handle);
    entry.playType = DX_PLAYTYPE_LOOP;
  }
  SetCreateSoundDataType(previousType);
}

}  // namespace

void LoadBGMList(bgmOpening opening) {
  soundListState& s = State();
  CDefineFile file;
  file.Open(kBGMListPath);
  // The count is read before the old list is dropped; a refused count still empties the old list
  // below.
  const int count = ListCount(file, "bgm", "bgm_total", kMaxBGMList);
  // The list is built once; a second call replaces it without leaking the old sounds.
  StopBGM();
  // Stopping first clears currentHandle, so PlayBGM cannot match a deleted handle.
  for (const definedBGM& entry : s.bgm) DeleteSoundMem(entry.handle);
  // Fresh entries have handle -1; with OnFirstPlay they stay so until OpenBGM runs.
  s.bgm.assign(static_cast<std::size_t>(count), definedBGM{});
  s.bgmSources.assign(static_cast<std::size_t>(count), bgmSource{});
  for (int i = 0; i < count; ++i) {
    const std::string key = "bgm_" + std::to_string(i);
    std::vector<std::string> fields = SplitFields(file.GetString("bgm", key), 3);
    bgmSource& source = s.bgmSources[i];
    source.file = std::move(fields[0]);
    source.loop = std::move(fields[1]);
    source.loopStart = std::move(fields[2]);
    source.place = file.Place("bgm", key);
    if (opening == bgmOpening::Now) OpenBGM(static_cast<std::size_t>(i));
  }
  // OpenBGM restores whatever type it found, so later sound loads get the in-memory type only from
  // this line.
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
}

// Example: level 255 with a bgmVolume of 0.5 gives 127.5, which is sent as 127.
int CurrentBGMVolume() { return static_cast<int>(State().level * settings.bgmVolume); }

void PlayBGM(int index) {
  soundListState& s = State();
  if (index < 0 || index >= static_cast<int>(s.bgm.size())) {
    LogWarning("BGM %d does not exist (the list has %zu pieces)", index, s.bgm.size());
    StopBGM();
    return;
  }
  OpenBGM(static_cast<std::size_t>(index));
  const definedBGM& entry = s.bgm[index];
  // An equal handle means the piece is already playing. A piece whose file failed has handle -1,
  // which equals the idle currentHandle, so it returns here and nothing plays.
  if (entry.handle == s.currentHandle) return;
  StopSoundMem(s.currentHandle);
  ChangeVolumeSoundMem(CurrentBGMVolume(), entry.handle);
  // true starts from the top; ResumeBGM passes false to continue where StopBGM left the piece.
  PlaySoundMem(entry.handle, entry.playType, true);
  s.currentHandle = entry.handle;
  s.currentIndex = index;
}

void ResumeBGM(int index) {
  soundListState& s = State();
  if (index < 0 || index >= static_cast<int>(s.bgm.size())) return;
  OpenBGM(static_cast<std::size_t>(index));
  const definedBGM& entry = s.bgm[index];
  if (entry.handle == s.currentHandle) return;
  StopSoundMem(s.currentHandle);
  ChangeVolumeSoundMem(CurrentBGMVolume(), entry.handle);
  // This always loops, whatever the entry's playType.
  PlaySoundMem(entry.handle, DX_PLAYTYPE_LOOP, false);
  s.currentHandle = entry.handle;
  s.currentIndex = index;
}

void StopBGM() {
  soundListState& s = State();
  if (s.currentHandle == -1) return;
  StopSoundMem(s.currentHandle);
  s.currentHandle = -1;
  s.currentIndex = -1;
}

void ApplyBGMVolume() { ChangeVolumeSoundMem(CurrentBGMVolume(), State().currentHandle); }

// The level is not clamped and reaches the playing piece only through ApplyBGMVolume or the next
// play.
void SetBGMLevel(int level) { State().level = level; }
int GetBGMLevel() { return State().level; }
int GetCurrentBGMIndex() { return State().currentIndex; }
int GetCurrentBGMHandle() { return State().currentHandle; }
const std::vector<definedBGM>& BGMList() { return State().bgm; }

void LoadSEList() {
  soundListState& s = State();
  // Old handles are freed before the vector is rebuilt, so nothing from a previous, longer list
  // lingers.
  for (int handle : s.se) DeleteSoundMem(handle);
  s.se.clear();
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  CDefineFile file;
  file.Open(kSEListPath);
  const int count = ListCount(file, "se", "se_total", kMaxSEList);
  s.se.assign(static_cast<std::size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    const std::string key = "se_" + std::to_string(i);
    const std::vector<std::string> fields = SplitFields(file.GetString("se", key), 1);
    CContentRequester asking(file.Place("se", key));
    s.se[i] = LoadSoundMem("data\\se\\" + fields[0], kListBuffers, -1);
  }
}

int GetSEHandle(int number) {
  const soundListState& s = State();
  if (number < 0 || number >= static_cast<int>(s.se.size())) return -1;
  return s.se[number];
}

int SECount() { return static_cast<int>(State().se.size()); }
const std::vector<int>& SEList() { return State().se; }

void LoadVoices(int stage) {
  soundListState& s = State();
  // -1 selects voice_common; any other value selects voice_<stage>.
  const bool common = stage == -1;
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    if (it->second.common == common) {
      DeleteSoundMem(it->second.handle);
      it = s.voices.erase(it);
    } else {
      ++it;
    }
  }
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  CDefineFile file;
  file.Open(kVoiceListPath);
  const std::string section = common ? std::string("voice_common") : "voice_" + std::to_string(stage);
  const int count = ListCount(file, section.c_str(), "voice_total", kMaxVoiceList);
  for (int i = 0; i < count; ++i) {
    const std::string key = "voice_" + std::to_string(i);
    const std::string value = file.GetString(section, key);
    // Numbers without an entry are left free (a stage section skips the common numbers).
    if (value.empty()) continue;
    const std::vector<std::string> fields = SplitFields(value, 1);
    CContentRequester asking(file.Place(section, key));
    const int handle = LoadSoundMem("data\\voice\\" + fields[0], kListBuffers, -1);
    // A failed load leaves the number free rather than storing -1.
    if (handle == -1) continue;
    auto found = s.voices.find(i);
    // A number already taken, by either kind, has its sound freed and its entry replaced. A stage
    // voice_5 replaces a common voice_5, and a later LoadVoices(-1) takes 5 back.
    if (found != s.voices.end()) DeleteSoundMem(found->second.handle);
    s.voices[i] = definedVoice{common, handle};
  }
}

const definedVoice* FindVoice(int number) {
  const auto& voices = State().voices;
  auto it = voices.find(number);
  // The pointer refers into the map; it stays valid until that entry is erased or the map is
  // cleared.
  return it == voices.end() ? nullptr : &it->second;
}

const std::unordered_map<int, definedVoice>& VoiceRegistry() { return State().voices; }

void ReleaseSoundLists() {
  soundListState& s = State();
  // StopBGM runs first so currentHandle does not keep a handle deleted below.
  StopBGM();
  for (const definedBGM& entry : s.bgm) DeleteSoundMem(entry.handle);
  for (int handle : s.se) DeleteSoundMem(handle);
  for (auto& [number, voice] : s.voices) DeleteSoundMem(voice.handle);
  s.bgm.clear();
  s.bgmSources.clear();
  s.se.clear();
  s.voices.clear();
  s.level = 255;
}

}  // namespace vq
