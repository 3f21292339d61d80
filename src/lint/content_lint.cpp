/*
 * Checks a content tree without playing it. CContentLinter first lists every file of the data
 * folder and the archive, then runs the engine's own loaders with observers attached that record
 * each definition key and content file they touch and each problem they report. A walk then goes
 * from fixed paths, lists, objects, maps and scenarios, whose queues grow as maps name maps and
 * scripts, checking each reference. Afterwards unplaced engine problems are pinned to the key that
 * named their file, unread keys and unused files are reported, and our messages merge into the
 * engine's about the same key before sorting by file and line.
 */
#include "lint/content_lint.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "archive/archive_key.h"
#include "archive/archive_reader.h"
#include "archive/rc4.h"
#include "core/front_text.h"
#include "define/define_file.h"
#include "define/definition_keys.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "define/texture_registry.h"
#include "object/object_keys.h"
#include "object/object_preset.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "scenario/scenario_script.h"
#include "stage/appear_point.h"
#include "stage/camera.h"
#include "stage/jump_point.h"
#include "stage/light.h"
#include "stage/map.h"
#include "stage/model.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

// Stage sets 0..9 have lists of their own; the first map of stage N is mp0N001.
constexpr int kLintStages = 10;

// Scenarios the front end starts by number: stage result, ending, extras.
const int kFrontEndScenarios[] = {97, 99, 10001, 10002, 10003, 10004};
// BGM numbers the engine plays by itself: stage result and game over.
constexpr int kEngineBGMCount = 23;

// "data\a\b.png" -> "data/a/b.png" (the form messages show).
std::string Shown(const std::string& path) {
  std::string s = path;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Key for comparing content paths: components below the data root, lower case.
std::string PathKey(std::string_view path) {
  // When SplitContentPath refuses the path it is used as it stands, without case folding.
  std::vector<std::string> parts;
  if (!SplitContentPath(path, parts)) return std::string(path);
  std::string key;
  for (const std::string& p : parts) {
    if (!key.empty()) key += '/';
    // Only A-Z are folded, so keys compare case-insensitively for ASCII letters alone.
    for (char c : p) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return key;
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string First(const std::string& line) { return SplitFields(line, 1)[0]; }

// A line list of data/define (one entry per line; the sound lists are definition files).
bool IsLineList(const std::string& shown) {
  // The three sound lists sit in data/define but are definition files, so they are left out; Run
  // uses this to let a keyless message of ours merge with an engine message on the same list line.
  return shown.rfind("data/define/", 0) == 0 && EndsWith(shown, ".txt") && shown != "data/define/bgmlist.txt" &&
         shown != "data/define/selist.txt" && shown != "data/define/voicelist.txt";
}

std::string Extension(const std::string& path) {
  // CheckKeys groups files by this: "data\object\a.srb" gives ".srb", and a name with no dot gives
  // an empty string.
  const std::size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

// Where a reference came from. In a definition file, section and key name the entry; for a list,
// glTF file or script the section is empty and key holds the line number as text, which is how
// Need, CheckBgm and PlacePending tell the two apart.
struct lookupPlace {
  std::string file;  // content path as the engine wrote it
  std::string section;
  std::string key;
};

// Run relies on fields that start empty and are never cleared, so each check builds a new linter,
// as LintContent does.
class CContentLinter {
 public:
  explicit CContentLinter(const lintOptions& options) : options_(options) {}
  std::vector<lintMessage> Run();

 private:
  // --- messages
  // `engine`: the engine reported it (a check of ours adds to it instead of a line of its own).
  void Add(lintLevel level, const std::string& file, int line, const std::string& key, const std::string& text,
           bool engine = false) {
    // messages_ and fromEngine_ stay parallel: index i of one belongs to index i of the other.
    messages_.push_back({Shown(file), line, key, level, text});
    fromEngine_.push_back(engine);
  }
  const CDefineFile& Definition(const std::string& path) {
    // Definition files are cached by path key, so two spellings of the same path open the file
    // once.
    auto& f = definitions_[PathKey(path)];
    if (!f) {
      f = std::make_unique<CDefineFile>();
      f->Open(path);
    }
    return *f;
  }
  // A problem of a key of a definition file, at its line.
  void AddAt(lintLevel level, const std::string& file, const std::string& section, const std::string& key,
             const std::string& text, bool engine = false) {
    // LineOf turns section and key into a line of that file, so a message points at the key even
    // though the check only knows its section and name.
    Add(level, file, Definition(file).LineOf(section, key), key, text, engine);
  }
  void AddAt(lintLevel level, const lookupPlace& at, const std::string& text, bool engine = false) {
    AddAt(level, at.file, at.section, at.key, text, engine);
  }

  // --- engine loaders and the problems they report
  void Observe();
  void StopObserving();
  void EngineProblem(const contentProblem& problem);
  void EngineLine(LogLevel level, const std::string& line);
  void Unplaced(lintLevel level, const std::string& subject, const std::string& text);
  void RunEngineLoaders();
  void PlacePending();
  // An unplaced engine problem about a content file, with the lookup that was current when it
  // came, held until the walk has filled requester_.
  struct pendingMessage {
    lintLevel level;
    std::string path;
    lookupPlace lastLookup;
    std::string text;
  };
  std::vector<pendingMessage> pending_;
  std::set<std::string> existingFiles_;  // path keys of every file of the tree

  // --- references
  void Need(const std::string& path, const lookupPlace& from, const char* what = "file");
  void NeedSize(const std::string& path, int width, int height);
  void Gltf(const std::string& path);
  void SoundLists();
  void Macros();
  void ObjectSet(int set);
  void Object(int set, const std::string& name);
  void Map(const std::string& name, const lookupPlace& from);
  void Scenario(int number, const lookupPlace& from);
  bool PresetKnown(int set, const std::string& name) const;
  bool TextureKnown(int set, const std::string& name) const;
  void CheckBgm(int index, const lookupPlace& at);
  // Entry `index` of a counted list is missing: one message for the whole run of missing
  // entries from there (the rest of the count is checked, and reported, once).
  void Missing(const std::string& path, const std::string& section, const std::string& countKey,
               const std::string& prefix, int index, int total) {
    // The id joins path key, section and count key with a unit separator so no two parts can run
    // together; a later gap in the same count is then dropped.
    const std::string id = PathKey(path) + "\x1f" + section + "\x1f" + countKey;
    if (!missingReported_.insert(id).second) return;
    // A prefix starting with '[' names sections, so the bracket is closed: prefix "[motion_",
    // index 2, total 5 gives "5 counted, but [motion_2] (and maybe more up to [motion_4]) is
    // missing".
    const bool sections = prefix[0] == '[';
    const std::string first = prefix + std::to_string(index) + (sections ? "]" : "");
    const std::string last = prefix + std::to_string(total - 1) + (sections ? "]" : "");
    AddAt(lintLevel::Error, path, section, countKey,
          std::to_string(total) + " counted, but " + first +
              (index + 1 < total ? " (and maybe more up to " + last + ")" : "") + " is missing");
  }
  std::set<std::string> missingReported_;
  void CheckMotionNumber(const std::string& path, const std::string& section, const std::string& key, int target,
                         int motions);

  // --- keys, headers, unused files
  void CheckKeys();
  void ListFiles();
  void UnusedFiles();

  lintOptions options_;
  std::vector<lintMessage> messages_;
  std::vector<bool> fromEngine_;  // per message: the engine reported it
  std::map<std::string, std::unique_ptr<CDefineFile>> definitions_;
  // What the engine and the walk looked up: file -> section -> keys.
  std::map<std::string, std::map<std::string, std::set<std::string>>> lookups_;
  std::map<std::string, std::string> lookupPaths_;  // path key -> path as written
  // The definition lookup recorded last; it is cleared after the loaders and after each map's
  // readers so later problems are not pinned to a stale key.
  lookupPlace lastLookup_;
  std::set<std::string> opened_;                  // path keys of every content file looked up
  // emplace keeps only the first naming, so a file used from several places is reported where it
  // was named first.
  std::map<std::string, lookupPlace> requester_;  // path key -> the key that named the file
  // Texts of engine problems and log lines already taken, so a set loaded again repeats nothing.
  std::set<std::string> engineMessages_;

  // Path keys Need has taken, whether the file exists or not: each path is checked once, and
  // UnusedFiles counts these as used.
  std::set<std::string> checked_;
  // Per object set (-1 is common) the names from the tex_, obj_ and uv_ lists, filled by ObjectSet
  // and read by TextureKnown, PresetKnown and Map.
  std::map<int, std::set<std::string>> textures_, objects_, txa_;
  std::set<std::string> macros_;
  std::vector<std::pair<std::string, lookupPlace>> mapQueue_;
  std::set<std::string> mapsDone_;
  std::vector<std::pair<int, lookupPlace>> scenarioQueue_;
  std::set<int> scenariosDone_;
  // bgmTotal_ and seTotal_ come from SoundLists and cameraTypes_ from Run, so both must be set
  // before objects, maps and scripts are checked against them.
  int bgmTotal_ = 0, seTotal_ = 0, cameraTypes_ = 0;
};

void CContentLinter::Observe() {
  // A lookup with an empty key still creates its section entry, so a section read only as a whole
  // counts as read in CheckKeys.
  SetDefineLookupObserver([this](const std::string& path, std::string_view section, std::string_view key) {
    if (path.empty()) return;
    const std::string k = PathKey(path);
    // emplace keeps the first spelling of the path, which CheckKeys later opens.
    lookupPaths_.emplace(k, path);
    auto& keys = lookups_[k][std::string(section)];
    if (!key.empty()) keys.insert(std::string(key));
    lastLookup_ = {path, std::string(section), std::string(key)};
  });
  SetContentLookupObserver([this](const char* path) {
    const std::string k = PathKey(path);
    opened_.insert(k);
    // The definition key last read named this file (lists and scripts are not
    // definition files: their own walk records where they come from).
    if (!lastLookup_.file.empty() && PathKey(lastLookup_.file) != k) requester_.emplace(k, lastLookup_);
  });
  // Everything the engine reports or logs during the walk goes through EngineProblem and
  // EngineLine.
  SetContentProblemSink([this](const contentProblem& p) { EngineProblem(p); });
  SetLogSink([this](LogLevel level, const std::string& line) { EngineLine(level, line); });
}

void CContentLinter::StopObserving() {
  // Detaching before PlacePending and CheckKeys limits lookups_, opened_ and the engine messages
  // to what the loaders and the walk did.
  SetDefineLookupObserver({});
  SetContentLookupObserver({});
  SetContentProblemSink({});
  SetLogSink({});
}

// Places a problem the engine reported at its file, line and key. A problem without a
// place but about a content file ("image \"data\\tex\\a.png\" not found") belongs to the key
// that named that file, known once the walk is done; one about nothing of the content (a
// missing texture, voice or object) to the definition key read last.
void CContentLinter::EngineProblem(const contentProblem& p) {
  if (!engineMessages_.insert(ContentProblemLine(p)).second) return;  // a set loaded again says it again
  const lintLevel level = p.severity == problemSeverity::Error ? lintLevel::Error : lintLevel::Warning;
  const contentPlace& at = p.at;
  if (!at.file.empty()) {
    // A problem with a stated line, or with no section to find one in, is placed as given (a
    // negative line becomes 0); only one with a section but no line is located through the
    // definition file.
    if (at.line != kLineNotSaid || at.section.empty()) {
      Add(level, at.file, std::max(at.line, 0), at.key, p.text, true);
    } else {
      AddAt(level, at.file, at.section, at.key, p.text, true);
    }
  } else {
    Unplaced(level, p.subject, p.text);
  }
}

// A line the engine logged that is no content problem.
void CContentLinter::EngineLine(LogLevel level, const std::string& line) {
  // Only errors and warnings become messages; levels above Warning are dropped.
  if (level > LogLevel::Warning) return;
  // A name missing from an archive: the walk reports the missing file where it is named.
  std::string_view archiveMissing = kArchiveMissingNameMessage;
  while (!archiveMissing.empty() && archiveMissing.back() == '\n') archiveMissing.remove_suffix(1);
  if (line.find(archiveMissing) != std::string::npos) return;
  if (!engineMessages_.insert(line).second) return;
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  Unplaced(level == LogLevel::Error ? lintLevel::Error : lintLevel::Warning, "", text);
}

void CContentLinter::Unplaced(lintLevel level, const std::string& subject, const std::string& text) {
  // A subject under data is a content file: the message waits in pending_ until the walk knows
  // which key named it.
  if (subject.rfind("data\\", 0) == 0 || subject.rfind("data/", 0) == 0) {
    pending_.push_back({level, subject, lastLookup_, text});
    return;
  }
  if (!lastLookup_.file.empty()) {
    // Reading a definition file that does not exist: the walk reports the missing file.
    if (existingFiles_.count(PathKey(lastLookup_.file))) AddAt(level, lastLookup_, text, true);
  } else {
    // With no lookup at all the message has no place and FormatLintMessage shows it under the
    // program's name.
    Add(level, "", 0, "", text, true);
  }
}

// Problems about a file go to the key that named that file.
void CContentLinter::PlacePending() {
  for (const pendingMessage& p : pending_) {
    // The key that named the file comes first; without one, the lookup current when the problem
    // came is used.
    auto req = requester_.find(PathKey(p.path));
    const lookupPlace* at = req != requester_.end() ? &req->second : nullptr;
    if (!at && !p.lastLookup.file.empty()) {
      // Read for a definition file that does not exist: the walk reports that file.
      if (!existingFiles_.count(PathKey(p.lastLookup.file))) continue;
      at = &p.lastLookup;
    }
    if (!at || at->file.empty()) {
      Add(p.level, "", 0, "", p.text, true);
    } else if (at->section.empty()) {
      // An empty section marks a list, glTF or script place whose key holds the line number.
      Add(p.level, at->file, std::atoi(at->key.c_str()), "", p.text, true);
    } else {
      AddAt(p.level, *at, p.text, true);
    }
  }
}

// Set -1 loads the common definitions; a stage set is loaded only when at least one of its obj_,
// tex_ or uv_ lists exists.
void CContentLinter::RunEngineLoaders() {
  // In the order of start-up, then every stage set.
  LoadObjectDefinitions(-1);
  LoadCameraTypes("data\\define\\camtype.prs");
  LoadBGMList();
  LoadMacros();
  for (int set = 0; set < kLintStages; ++set) {
    const std::string n = std::to_string(set);
    bool any = false;
    for (const char* list : {"obj_", "tex_", "uv_"}) {
      any = any || FileRead_size(("data\\define\\" + std::string(list) + n + ".txt").c_str()) >= 0;
    }
    if (any) LoadObjectDefinitions(set);
  }
  // Cleared so a problem reported later is not pinned to the last key the loaders read.
  lastLookup_ = {};
}

void CContentLinter::Need(const std::string& path, const lookupPlace& from, const char* what) {
  // Each path key is checked once, and the first caller's place becomes its requester.
  if (!checked_.insert(PathKey(path)).second) return;
  requester_.emplace(PathKey(path), from);
  if (FileRead_size(path.c_str()) < 0) {
    const std::string text = std::string("missing ") + what + " " + Shown(path);
    if (from.file.empty()) {
      // With no naming place the missing file is reported under its own name.
      Add(lintLevel::Error, Shown(path), 0, "", "missing file (the engine opens it by this name)");
    } else if (from.section.empty()) {
      Add(lintLevel::Error, from.file, std::atoi(from.key.c_str()), "", text);
    } else {
      AddAt(lintLevel::Error, from, text);
    }
    return;
  }
  // Only an existing file goes on to the glTF walk and the signature check.
  if (EndsWith(path, ".gltf")) Gltf(path);
  if (!StartsAsItsKind(path)) Add(lintLevel::Error, path, 0, "", "not the kind of file its name says");
}

void CContentLinter::NeedSize(const std::string& path, int width, int height) {
  // The picture has no naming key, so a missing one is reported under its own name; the size is
  // read only from a readable PNG, and a larger picture passes.
  Need(path, {});
  std::vector<std::uint8_t> bytes;
  int w = 0, h = 0;
  if (!ReadContentFile(path, bytes) || !PngSize(bytes, w, h)) return;
  if (w < width || h < height) {
    Add(lintLevel::Error, path, 0, "",
        std::to_string(w) + " x " + std::to_string(h) + " pixels; the engine cuts it as at least " +
            std::to_string(width) + " x " + std::to_string(height));
  }
}

// glTF names its buffers and images by relative "uri" strings.
void CContentLinter::Gltf(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadContentFile(path, bytes)) return;
  const std::string json(bytes.begin(), bytes.end());
  // The folder keeps its trailing backslash so a relative uri joins straight on; with no
  // backslash, npos + 1 wraps to 0 and the folder is empty.
  const std::string folder = path.substr(0, path.find_last_of('\\') + 1);
  const std::string key = "\"uri\"";
  // A text scan rather than a JSON parse: each "uri" key's value is the next quoted string after
  // its colon, so "uri": "tex/a.png" in data\model\m.gltf needs data\model\tex/a.png.
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
    const std::size_t open = json.find('"', json.find(':', at) + 1);
    const std::size_t close = json.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos) break;
    const std::string uri = json.substr(open + 1, close - open - 1);
    // Embedded data: URIs name no file.
    if (uri.rfind("data:", 0) == 0) continue;
    // The line is the count of newlines before the key plus one, stored as the key of a list-style
    // place.
    const int line = static_cast<int>(std::count(json.begin(), json.begin() + static_cast<long>(at), '\n')) + 1;
    Need(folder + uri, {path, "", std::to_string(line)});
  }
}

void CContentLinter::SoundLists() {
  const std::string bgm = "data\\define\\bgmlist.txt";
  const CDefineFile& b = Definition(bgm);
  bgmTotal_ = b.GetInt("bgm", "bgm_total");
  // Fewer entries than kEngineBGMCount leave out numbers the engine plays by itself.
  if (bgmTotal_ < kEngineBGMCount) {
    AddAt(lintLevel::Warning, bgm, "bgm", "bgm_total",
          std::to_string(bgmTotal_) + " pieces; the engine plays 21 (stage result) and 22 (game over)");
  }
  for (int i = 0; i < bgmTotal_; ++i) {
    const std::string key = "bgm_" + std::to_string(i);
    if (b.GetValue("bgm", key).empty()) {
      // The first empty entry reports the whole missing run through Missing; later gaps in the
      // same count fold into it.
      Missing(bgm, "bgm", "bgm_total", "bgm_", i, bgmTotal_);
      continue;
    }
    // Only the first field of a BGM entry is taken as the file name under data\bgm.
    Need("data\\bgm\\" + SplitFields(b.GetString("bgm", key), 3)[0], {bgm, "bgm", key});
  }
  const std::string se = "data\\define\\selist.txt";
  const CDefineFile& s = Definition(se);
  seTotal_ = s.GetInt("se", "se_total");
  for (int i = 0; i < seTotal_; ++i) {
    const std::string key = "se_" + std::to_string(i);
    if (s.GetValue("se", key).empty()) {
      Missing(se, "se", "se_total", "se_", i, seTotal_);
      continue;
    }
    Need("data\\se\\" + First(s.GetString("se", key)), {se, "se", key});
  }
  const std::string voice = "data\\define\\voicelist.txt";
  const CDefineFile& v = Definition(voice);
  // Set -1 reads the voice_common section; sets 0..9 read voice_0..voice_9, each with its own
  // voice_total.
  for (int set = -1; set < kLintStages; ++set) {
    const std::string section = set < 0 ? "voice_common" : "voice_" + std::to_string(set);
    const int total = v.GetInt(section, "voice_total");
    for (int i = 0; i < total; ++i) {
      const std::string key = "voice_" + std::to_string(i);
      const std::string entry = v.GetString(section, key);
      if (entry.empty()) continue;  // a stage section may leave the common numbers free
      Need("data\\voice\\" + First(entry), {voice, section, key});
    }
  }
}

void CContentLinter::Macros() {
  const std::string list = "data\\define\\scmlist.txt";
  std::vector<std::string> lines;
  if (!ReadLineList(list, lines)) return;
  // The macro name is the line's first field, while the file name uses the whole line; the place
  // is the 1-based line number.
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kMaxMacros); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;  // the engine says so
    macros_.insert(First(line));
    const std::string path = "data\\macro\\" + line + ".scm";
    Need(path, {list, "", std::to_string(i + 1)});
    // Without the file, Need has reported it already and there is nothing more to read.
    if (FileRead_size(path.c_str()) < 0) continue;
    const CDefineFile& f = Definition(path);
    // seq_total is clamped to 0..kMaxMacroSequences, and every target is checked against that
    // clamped count.
    const int seqs = std::clamp(f.GetInt("setting", "seq_total"), 0, kMaxMacroSequences);
    for (int q = 0; q < seqs; ++q) {
      const std::string section = "seq_" + std::to_string(q);
      if (!f.HasSection(section)) Missing(path, "setting", "seq_total", "[seq_", q, seqs);
      const auto frame = SplitFields(f.GetString(section, "seq_frame"), 3);
      const int action = ParseInt(frame[1]);
      // Action 0 leads to the next sequence, action 2 to the one in the third field, any other
      // action to 0; action 0 in the last sequence leads to seqs and is reported.
      const int next = action == 0 ? q + 1 : (action == 2 ? ParseInt(frame[2]) : 0);
      if (next < 0 || next >= seqs) {
        AddAt(lintLevel::Error, path, section, "seq_frame",
              "leads to sequence " + std::to_string(next) + "; seq_total is " + std::to_string(seqs));
      }
    }
  }
}

bool CContentLinter::PresetKnown(int set, const std::string& name) const {
  auto has = [&](int s) {
    auto it = objects_.find(s);
    return it != objects_.end() && it->second.count(name) > 0;
  };
  // Common names (set -1) count for every set; a negative set looks at the common names only.
  return has(-1) || (set >= 0 && has(set));
}

bool CContentLinter::TextureKnown(int set, const std::string& name) const {
  auto has = [&](int s) {
    auto it = textures_.find(s);
    return it != textures_.end() && it->second.count(name) > 0;
  };
  return has(-1) || (set >= 0 && has(set));
}

// Reads a set's three lists, with suffix "common" for -1; uv lists are read for stage sets only.
void CContentLinter::ObjectSet(int set) {
  const std::string suffix = set < 0 ? "common" : std::to_string(set);
  std::vector<std::string> lines;
  const std::string tex = "data\\define\\tex_" + suffix + ".txt";
  if (ReadLineList(tex, lines)) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (First(lines[i]).empty()) continue;  // the engine says so
      textures_[set].insert(First(lines[i]));
      Need("data\\tex\\" + First(lines[i]), {tex, "", std::to_string(i + 1)});
    }
  }
  const std::string uv = "data\\define\\uv_" + suffix + ".txt";
  if (set >= 0 && ReadLineList(uv, lines)) {
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kMaxTxaPresets); ++i) {
      txa_[set].insert(First(lines[i]));
      Need("data\\txa\\" + First(lines[i]) + ".txa", {uv, "", std::to_string(i + 1)});
    }
  }
  const std::string obj = "data\\define\\obj_" + suffix + ".txt";
  if (!ReadLineList(obj, lines)) return;
  // obj lists are cut to kMaxListLines before any name is taken.
  if (lines.size() > static_cast<std::size_t>(kMaxListLines)) lines.resize(kMaxListLines);
  // All names go in before any object is checked, so an object may spawn one listed after it.
  for (const std::string& line : lines) objects_[set].insert(First(line));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string name = First(lines[i]);
    if (name.empty()) {
      Add(lintLevel::Error, obj, static_cast<int>(i + 1), "", "empty line: an object without a name");
      continue;
    }
    const std::string path = "data\\object\\" + name + ".srb";
    if (FileRead_size(path.c_str()) < 0) {
      // Marked checked without a message of ours, so Need gives no second report and UnusedFiles
      // does not list it.
      checked_.insert(PathKey(path));  // the engine names the list line
      continue;
    }
    Need(path, {obj, "", std::to_string(i + 1)});
    Object(set, name);
  }
}

void CContentLinter::CheckMotionNumber(const std::string& path, const std::string& section, const std::string& key,
                                       int target, int motions) {
  if (target < 0 || target >= motions) {
    AddAt(lintLevel::Error, path, section, key,
          "motion " + std::to_string(target) + " does not exist (motion_total " + std::to_string(motions) + ")");
  }
}

void CContentLinter::Object(int set, const std::string& name) {
  const std::string path = "data\\object\\" + name + ".srb";
  const CDefineFile& f = Definition(path);
  // The first field of 3D_model decides the kind: "0" is a 2D object drawn from texture cells, an
  // empty value is an error, anything else names a model file.
  const std::string modelValue = f.GetString("setting", "3D_model");
  auto model = SplitFields(modelValue, 4);
  const bool flat = model[0] == "0";
  int cellCount = 0;
  if (flat) {
    auto tex = SplitFields(f.GetString("setting", "tex"), 5);
    if (!TextureKnown(set, tex[0])) {
      AddAt(lintLevel::Error, path, "setting", "tex",
            "texture \"" + tex[0] + "\" is in no texture list of this set (tex_common.txt, tex_" +
                (set < 0 ? std::string("common") : std::to_string(set)) + ".txt)");
    }
    const int columns = ParseInt(tex[1]), rows = ParseInt(tex[2]);
    // cellCount caps columns x rows at kMaxCells: 4 columns and 2 rows give cells 0..7.
    cellCount = std::min(columns * rows, kMaxCells);
    if (columns < 1 || rows < 1) AddAt(lintLevel::Error, path, "setting", "tex", "the cell grid is empty");
    std::vector<std::uint8_t> bytes;
    int w = 0, h = 0;
    if (ReadContentFile("data\\tex\\" + tex[0], bytes) && PngSize(bytes, w, h)) {
      // A cell size of 0 means 64 pixels, so 4 x 2 cells of the default size need a picture of at
      // least 256 x 128.
      const int cw = ParseInt(tex[3]) ? ParseInt(tex[3]) : 64;
      const int ch = ParseInt(tex[4]) ? ParseInt(tex[4]) : 64;
      if (columns * cw > w || rows * ch > h) {
        AddAt(lintLevel::Warning, path, "setting", "tex",
              std::to_string(columns) + " x " + std::to_string(rows) + " cells of " + std::to_string(cw) + " x " +
                  std::to_string(ch) + " pixels do not fit " + tex[0] + " (" + std::to_string(w) + " x " +
                  std::to_string(h) + ")");
      }
    }
  } else if (modelValue.empty()) {
    AddAt(lintLevel::Error, path, "setting", "3D_model",
          "missing: without it the object is a 3D model of no file (write 3D_model = 0 for a 2D object)");
  } else {
    Need("data\\model\\object\\" + model[0], {path, "setting", "3D_model"}, "model");
  }
  const std::string collision = f.GetString("setting", "collision");
  if (!collision.empty()) Need("data\\model\\object\\" + collision, {path, "setting", "collision"}, "model");
  // motion_total is capped at kMaxMotions, and every motion number below is checked against that
  // cap.
  const int motions = std::min(f.GetInt("setting", "motion_total"), kMaxMotions);
  if (motions < 1) AddAt(lintLevel::Error, path, "setting", "motion_total", "an object needs at least one motion");
  if (f.GetInt("setting", "motion_dead") != 0)
    CheckMotionNumber(path, "setting", "motion_dead", f.GetInt("setting", "motion_dead"), motions);
  for (int m = 0; m < motions; ++m) {
    const std::string section = "motion_" + std::to_string(m);
    if (!f.HasSection(section)) {
      Missing(path, "setting", "motion_total", "[motion_", m, motions);
      continue;
    }
    if (flat) {
      const int cells = f.GetInt(section, "anime_total");
      if (cells < 1) AddAt(lintLevel::Error, path, section, "anime_total", "a 2D motion needs at least one cell");
      const auto list =
          SplitFields(f.GetString(section, "anime"), static_cast<std::size_t>(std::clamp(cells, 0, kMaxAnimeCells)));
      for (const std::string& c : list) {
        const int cell = ParseInt(c);
        if (cell < 0 || cell >= cellCount) {
          AddAt(lintLevel::Error, path, section, "anime",
                "cell " + c + " is outside the grid (0.." + std::to_string(cellCount - 1) + ")");
          break;
        }
      }
    }
    if (f.GetInt(section, "loopstate") == 0)
      CheckMotionNumber(path, section, "motionjump", f.GetInt(section, "motionjump"), motions);
    for (const char* key : {"motionjump_on_ground", "motionjump_on_top", "motionjump_on_side", "atk_hitjump",
                            "damage_hitjump", "item_hitjump"}) {
      const auto fields = SplitFields(f.GetString(section, key), 2);
      // Each of these keys is a switch and a target: only a non-zero first field makes the second
      // a motion number to check.
      if (ParseInt(fields[0]) != 0) CheckMotionNumber(path, section, key, ParseInt(fields[1]), motions);
    }
    const int calls = std::min(f.GetInt(section, "callobject_total"), kMaxSpawnEntries);
    for (int k = 0; k < calls; ++k) {
      const std::string key = "callobject_" + std::to_string(k);
      if (f.GetValue(section, key).empty()) {
        Missing(path, section, "callobject_total", "callobject_", k, calls);
        continue;
      }
      const auto fields = SplitFields(f.GetString(section, key), 11);
      // The spawned preset is the second field; it must be in the common obj list or this set's.
      if (!PresetKnown(set, fields[1]))
        AddAt(lintLevel::Error, path, section, key, "spawns unknown object \"" + fields[1] + "\"");
    }
    for (const char* key : {"atk_hit_call", "damage_hit_call"}) {
      const auto fields = SplitFields(f.GetString(section, key), 11);
      if (ParseInt(fields[0]) != 0 && !PresetKnown(set, fields[1]))
        AddAt(lintLevel::Error, path, section, key, "spawns unknown object \"" + fields[1] + "\"");
    }
    const int sounds = std::min(f.GetInt(section, "playsound_total"), kMaxSounds);
    for (int k = 0; k < sounds; ++k) {
      const std::string key = "playsound_" + std::to_string(k);
      const auto fields = SplitFields(f.GetString(section, key), 7);
      const int se = ParseInt(fields[0]);
      // Sound numbers index selist.txt, so the valid range is 0..seTotal_-1.
      if (se < 0 || se >= seTotal_)
        AddAt(lintLevel::Error, path, section, key,
              "sound effect " + std::to_string(se) + " is not in selist.txt (0.." + std::to_string(seTotal_ - 1) + ")");
    }
    const std::string item = f.GetString(section, "detection_itemget");
    if (!item.empty()) {
      const auto state = SplitFields(f.GetString(section, "detection_itemget_state"), 3);
      // Only an item whose fifth field is 10 queues the first field of detection_itemget_state as
      // a scenario for the walk.
      if (ParseInt(SplitFields(item, 5)[4]) == 10 && ParseInt(state[0]) != 0)
        scenarioQueue_.push_back({ParseInt(state[0]), {path, section, "detection_itemget_state"}});
    }
  }
}

void CContentLinter::CheckBgm(int index, const lookupPlace& at) {
  if (index < 0 || index >= bgmTotal_) {
    const std::string text =
        "BGM " + std::to_string(index) + " is not in bgmlist.txt (0.." + std::to_string(bgmTotal_ - 1) + ")";
    // A script line has no section, so its line number (held in key) is the place and playbgm the
    // key shown.
    if (at.section.empty()) {
      Add(lintLevel::Error, at.file, std::atoi(at.key.c_str()), "playbgm", text);
    } else {
      AddAt(lintLevel::Error, at, text);
    }
  }
}

void CContentLinter::Map(const std::string& name, const lookupPlace& from) {
  const std::string path = "data\\map\\" + name + ".srm";
  // An invalid name returns before Need, so it is never marked checked.
  if (!CMap::IsValidMapName(name)) return;  // the engine says so where the name is written
  // A missing map is reported at the jump point or script line that named it.
  Need(path, from, "map");
  if (FileRead_size(path.c_str()) < 0) return;
  const int stage = CMap::StageNumberOf(name);
  const CDefineFile& f = Definition(path);
  // The engine's own readers of the map file: zones, spawn points, lights, scenery.
  {
    CDefineFile engineCopy;
    engineCopy.Open(path);
    // The engine's readers need the stage's object definitions, so the loaded set is switched when
    // this map's stage differs.
    if (stage != LoadedStageSet()) LoadObjectDefinitions(stage);
    CJumpPoint jumps(engineCopy);
    CAppearPoint normal(engineCopy, "object_normal");
    CAppearPoint hard(engineCopy, "object_hard");
    CEffectPoint effects(engineCopy);
    CModel scenery(engineCopy);
    CLight lights(engineCopy);
    LoadCameraZones(engineCopy);
    ApplyMapFog(engineCopy);
    // Reading these values only records the lookups, so CheckKeys counts both keys as read.
    engineCopy.GetValue("setting", "default_point");
    engineCopy.GetValue("setting", "default_camerapoint");
    // Reset so later problems are not pinned to a key read by this map's readers.
    lastLookup_ = {};
  }
  const std::string bg = f.GetString("setting", "map_tex_bg");
  if (!bg.empty()) Need("data\\model\\" + bg, {path, "setting", "map_tex_bg"}, "picture");
  const auto visible = SplitFields(f.GetString("setting", "map_visible"), 3);
  if (visible[0].empty()) {
    AddAt(lintLevel::Error, path, "setting", "map_visible", "the map has no scenery model");
  } else {
    Need("data\\model\\" + visible[0], {path, "setting", "map_visible"}, "model");
  }
  // "none" and "0" mean no texture animation; any other name must be in the stage's uv list.
  if (visible[1] != "none" && visible[1] != "0" && !txa_[stage].count(visible[1])) {
    AddAt(lintLevel::Error, path, "setting", "map_visible",
          "texture animation \"" + visible[1] + "\" is not in uv_" + std::to_string(stage) + ".txt");
  }
  // The fourth field of default_point is the player's facing.
  const int facing = ParseInt(SplitFields(f.GetString("setting", "default_point"), 4)[3]);
  if (facing < 0 || facing > 2)
    AddAt(lintLevel::Warning, path, "setting", "default_point",
          "facing " + std::to_string(facing) + " is not 0, 1 or 2");
  const auto scenario = SplitFields(f.GetString("setting", "call_scenario"), 2);
  const int number = ParseInt(scenario[0]);
  // 0 means no scenario; a positive number is queued for the walk.
  if (number < 0) {
    AddAt(lintLevel::Warning, path, "setting", "call_scenario", "scenario " + scenario[0] + " is negative");
  } else if (number != 0) {
    scenarioQueue_.push_back({number, {path, "setting", "call_scenario"}});
  }
  const int boss = f.GetInt("setting", "boss_map");
  if (boss < 0 || boss > kMaxBossMap)
    AddAt(lintLevel::Warning, path, "setting", "boss_map",
          std::to_string(boss) + " is outside 0.." + std::to_string(kMaxBossMap));
  const auto bgm = SplitFields(f.GetString("setting", "playbgm"), 2);
  CheckBgm(ParseInt(bgm[0]), {path, "setting", "playbgm"});
  const int level = ParseInt(bgm[1]);
  if (level < 0 || level > kMaxBGMLevel)
    AddAt(lintLevel::Warning, path, "setting", "playbgm",
          "volume " + bgm[1] + " is outside 0.." + std::to_string(kMaxBGMLevel));
  // Each jump point's first field is a map name; it is queued, and the walk skips names already
  // done while Map returns on invalid ones.
  const int jumps = std::clamp(f.GetInt("arrangement", "jump_map_point_total"), 0, kMaxJumpPoints);
  for (int i = 0; i < jumps; ++i) {
    const std::string key = "jump_map_point_" + std::to_string(i);
    const auto fields = SplitFields(f.GetString("arrangement", key), 14);
    mapQueue_.push_back({fields[0], {path, "arrangement", key}});
  }
  const int zones = f.GetInt("arrangement", "detection_camera_total");
  if (zones < 1)
    AddAt(lintLevel::Warning, path, "arrangement", "detection_camera_total",
          "no camera zone: the camera will not follow the player");
  // Camera types are checked against cameraTypes_, which Run sets before any map is walked.
  for (int i = 0; i < std::min(zones, kMaxCameraZones); ++i) {
    const std::string key = "detection_camera_" + std::to_string(i);
    const auto fields = SplitFields(f.GetString("arrangement", key), 7);
    const int type = ParseInt(fields[6]);
    if (type < 0 || type >= cameraTypes_)
      AddAt(lintLevel::Error, path, "arrangement", key,
            "camera type " + fields[6] + " is not in camtype.prs (0.." + std::to_string(cameraTypes_ - 1) + ")");
  }
  // boss_map above 0 marks a boss map, which needs slot 0 filled in both the normal and the hard
  // list.
  const bool bossMap = boss > 0;
  for (const char* section : {"object_normal", "object_hard"}) {
    const int total = std::clamp(f.GetInt(section, "object_total"), 0, kMaxAppearPoints);
    if (bossMap && total < 1)
      AddAt(lintLevel::Error, path, section, "object_total", "a boss map needs its boss in slot 0");
    for (int i = 0; i < total; ++i) {
      const std::string key = "object_" + std::to_string(i);
      if (f.GetValue(section, key).empty()) {
        Missing(path, section, "object_total", "object_", i, total);
        continue;
      }
      const auto fields = SplitFields(f.GetString(section, key), 7);
      if (!PresetKnown(stage, fields[0])) {
        AddAt(lintLevel::Error, path, section, key,
              "unknown object \"" + fields[0] + "\" (not in obj_common.txt or obj_" + std::to_string(stage) + ".txt)");
      }
    }
  }
}

void CContentLinter::Scenario(int number, const lookupPlace& from) {
  const std::string path = "data\\scenario\\" + std::to_string(number) + ".sce";
  Need(path, from, "scenario");
  CScenarioScript script;
  // A script that cannot be loaded ends here; Need has reported it if it is missing.
  if (!script.Load(path)) return;
  scenarioLine line;
  while (script.ReadLine(line)) {
    // fields[0] is the command word, also the key of every message about this line.
    const std::string& word = line.fields[0];
    const scenarioCommand cmd = FindScenarioCommand(word);
    const lookupPlace here{path, "", std::to_string(line.number)};
    auto slot = [&](int field) {
      const int s = ParseInt(line.fields[field]);
      // slot, macro, mapSlot and file each check one field of this line; file skips names
      // IsSafeScenarioFileName refuses.
      if (s < 0 || s >= kScenarioPictureSlots) {
        Add(lintLevel::Error, path, line.number, word,
            "picture slot " + line.fields[field] + " is outside 0-" + std::to_string(kScenarioPictureSlots - 1));
      }
    };
    auto macro = [&](const std::string& name) {
      if (!macros_.count(name))
        Add(lintLevel::Error, path, line.number, word, "unknown macro \"" + name + "\" (not in scmlist.txt)");
    };
    auto mapSlot = [&](int field) {
      const int s = ParseInt(line.fields[field]);
      if (s < 0 || s >= kMapObjectSlots)
        Add(lintLevel::Error, path, line.number, word,
            "map object slot " + line.fields[field] + " is outside 0-" + std::to_string(kMapObjectSlots - 1));
    };
    auto file = [&](const std::string& folder, const std::string& name) {
      if (!IsSafeScenarioFileName(name)) return;  // the engine says so when it runs
      Need(folder + name, here);
    };
    switch (cmd) {
      case scenarioCommand::Unknown: {
        // Closest command word, for a misspelling.
        std::string best;
        // Only a word within edit distance 2 is suggested, and of equal distances the first word
        // found stays.
        std::size_t bestDistance = 3;
        for (std::string_view w : ScenarioCommandWords()) {
          const std::size_t d = EditDistance(word, w);
          if (d < bestDistance) bestDistance = d, best = w;
        }
        Add(lintLevel::Warning, path, line.number, word,
            "unknown command; the line is skipped" + (best.empty() ? std::string() : " (did you mean " + best + "?)"));
        break;
      }
      case scenarioCommand::Img:
        slot(1);
        // The picture is needed in every content language's scn_pict folder.
        for (const char* lang : kContentLanguages)
          file(std::string("data\\language\\") + lang + "\\scn_pict\\", line.fields[2]);
        // A non-zero field 6 makes field 8 a macro name.
        if (ParseInt(line.fields[6]) != 0) macro(line.fields[8]);
        break;
      case scenarioCommand::ImgDelete:
        slot(1);
        break;
      case scenarioCommand::Mcr:
        slot(1);
        macro(line.fields[2]);
        break;
      case scenarioCommand::PlayScnVoice:
        file("data\\voice_scn\\", line.fields[1]);
        break;
      case scenarioCommand::PlaySound:
        file("data\\se\\", line.fields[1]);
        break;
      case scenarioCommand::PlayBgm:
        CheckBgm(ParseInt(line.fields[1]), here);
        break;
      case scenarioCommand::MotionJumpTarget:
        mapSlot(1);
        break;
      case scenarioCommand::CameraFocus:
        // Field 2 is a map slot only when field 1 is non-zero.
        if (ParseInt(line.fields[1]) != 0) mapSlot(2);
        break;
      case scenarioCommand::JumpMap:
        if (!CMap::IsValidMapName(line.fields[1])) {
          Add(lintLevel::Error, path, line.number, word, "\"" + line.fields[1] + "\" is not a map name");
        } else {
          mapQueue_.push_back({line.fields[1], here});
        }
        break;
      case scenarioCommand::Message: {
        std::string lines[kScenarioTextLines];
        if (SplitMessageLines(line.fields[1], lines, kScenarioTextLines) > kScenarioTextLines)
          Add(lintLevel::Warning, path, line.number, word,
              "more than " + std::to_string(kScenarioTextLines) + " lines; the rest is not shown");
        // written counts the fields the line held, so more than two means the message text was
        // split at a comma.
        if (line.written > 2)
          Add(lintLevel::Warning, path, line.number, word, "the message holds a comma; the text after it is lost");
        break;
      }
      default:
        break;
    }
    // Numbers where numbers belong (the engine checks them only when the line runs).
    static const std::set<scenarioCommand> kTextFirst = {scenarioCommand::Message, scenarioCommand::Comment,
                                                         scenarioCommand::Unknown};
    if (!kTextFirst.count(cmd)) {
      for (int k = 1; k < line.written && k < kScenarioFields; ++k) {
        // Fields that hold names are skipped: Img's picture file and macro, Mcr's macro, the file
        // of PlaySound and PlayScnVoice, and JumpMap's map.
        const bool text = (cmd == scenarioCommand::Img && (k == 2 || k == 8)) ||
                          (cmd == scenarioCommand::Mcr && k == 2) ||
                          ((cmd == scenarioCommand::PlaySound || cmd == scenarioCommand::PlayScnVoice) && k == 1) ||
                          (cmd == scenarioCommand::JumpMap && k == 1);
        if (text) continue;
        int value = 0;
        // An out-of-range number is an error; any other text that is not a plain integer is a
        // warning naming the value ParseInt reads from it.
        if (CheckInt(line.fields[k], &value) == numberCheck::outOfRange) {
          Add(lintLevel::Error, path, line.number, word,
              "field " + std::to_string(k) + " \"" + line.fields[k] +
                  "\" is outside the whole numbers a field holds; read as the field's default");
        } else if (!IsPlainInteger(line.fields[k])) {
          Add(lintLevel::Warning, path, line.number, word,
              "field " + std::to_string(k) + " \"" + line.fields[k] + "\" is not a whole number; read as " +
                  std::to_string(ParseInt(line.fields[k])));
        }
      }
    }
  }
}

// Keys no loader read, headers that hide sections, lines that are no entries.
void CContentLinter::CheckKeys() {
  // Keys read anywhere in a file of each kind (by extension), and their shapes.
  std::map<std::string, std::set<std::string>> kindKeys, kindShapes;
  // First pass: every key looked up in any file of a kind, grouped by extension along with its
  // shape, so a key read in one map is known for all maps.
  for (const auto& [file, sections] : lookups_) {
    for (const auto& [section, keys] : sections) {
      for (const std::string& k : keys) {
        kindKeys[Extension(file)].insert(k);
        kindShapes[Extension(file)].insert(KeyShape(k));
      }
    }
  }
  for (const auto& [file, sections] : lookups_) {
    const std::string& path = lookupPaths_[file];
    // Lookups of files that do not exist were reported by the walk already.
    if (FileRead_size(path.c_str()) < 0) continue;
    CDefineFile f;
    f.Open(path);
    for (const CDefineFile::headerProblem& h : f.HeaderProblems())
      Add(lintLevel::Error, path, h.line, HeaderProblemKey(h), HeaderProblemText(h));
    std::set<std::string> reportedSections;
    // Each entry is compared with what was looked up in its own file and section: a section never
    // looked up is reported once at its header, a line with no key is no entry, and an unread key
    // is a note when its kind knows it, otherwise a warning, or an error in strict mode for a
    // misspelling.
    for (const CDefineFile::entryLine& e : f.Entries()) {
      if (e.section.find_first_of("\r\n\f") != std::string::npos) continue;  // under a malformed header
      auto s = sections.find(e.section);
      if (s == sections.end()) {
        if (reportedSections.insert(e.section).second) {
          Add(lintLevel::Warning, path, f.SectionLine(e.section), "[" + e.section + "]", kSectionNeverReadText);
        }
        continue;
      }
      if (e.key.empty()) {
        Add(lintLevel::Warning, path, e.line, "", kNotAnEntryText);
        continue;
      }
      if (s->second.count(e.key)) continue;
      const std::string ext = Extension(file);
      // Object files have a table of their keys (the loader's own); other kinds are known
      // by what their loaders read anywhere.
      const bool object = ext == ".srb";
      // Object keys go by the loader's table for the section; other kinds accept a key read in any
      // file of the same extension, or one with the same shape.
      const bool known = object ? IsKnownObjectKey(e.section, e.key)
                                : kindKeys[ext].count(e.key) || kindShapes[ext].count(KeyShape(e.key));
      if (known) {
        Add(lintLevel::Note, path, e.line, e.key, "not read here (a count or switch of this section leaves it out)");
        continue;
      }
      std::size_t distance = 0;
      const std::string best =
          object ? SuggestKey(e.key, ObjectKeysOf(e.section), &distance)
                 : SuggestKey(e.key, std::vector<std::string>(kindKeys[ext].begin(), kindKeys[ext].end()), &distance);
      // A key one edit away from a known one is a misspelling: strict checks refuse it.
      const bool misspelt = !best.empty() && distance <= kMisspeltKeyDistance;
      Add(options_.strict && misspelt ? lintLevel::Error : lintLevel::Warning, path, e.line, e.key,
          UnknownKeyText(best));
    }
  }
}

void CContentLinter::ListFiles() {
  std::set<std::string>& files = existingFiles_;
  const fs::path root = GetDataRoot();
  std::error_code ec;
  // The loose data folder and the archive's entries are listed under the same data/ path keys, so
  // a file in either counts as existing.
  if (fs::is_directory(root / "data", ec)) {
    for (auto it = fs::recursive_directory_iterator(root / "data", fs::directory_options::follow_directory_symlink, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // An error ends the folder walk with what was listed so far.
      if (ec) break;
      if (!it->is_regular_file(ec)) continue;
      files.insert(PathKey("data/" + fs::relative(it->path(), root / "data", ec).generic_string()));
    }
  }
  if (fs::exists(root / "data.dat", ec)) {
    std::string error;
    auto archive =
        CArchive::OpenFile((root / "data.dat").string(), MakeArchiveKey(MakeArchiveKeyString().c_str()), &error);
    // An archive that fails to open leaves the list as the folder gave it, with no message.
    if (archive) {
      for (const archiveListing& l : archive->List()) {
        if (!l.directory) files.insert(PathKey("data/" + l.path));
      }
    }
  }
}

void CContentLinter::UnusedFiles() {
  const std::set<std::string>& files = existingFiles_;
  for (const std::string& f : files) {
    // Unused means neither opened by the loaders nor taken by the walk.
    if (opened_.count(f) || checked_.count(f)) continue;
    Add(lintLevel::Note, f, 0, "", "no list, object, map or script uses this file");
  }
}

std::vector<lintMessage> CContentLinter::Run() {
  // Registries of an earlier check in this process go.
  ClearObjectDefinitions();
  // Headers and keys are checked below, with levels of their own: the loaders keep quiet.
  struct quietShapes {
    bool was = DefinitionShapeLogging();
    quietShapes() { SetDefinitionShapeLogging(false); }
    ~quietShapes() { SetDefinitionShapeLogging(was); }
  } quiet;
  // Order matters: existingFiles_ must be filled before engine problems arrive, since Unplaced and
  // PlacePending consult it; the loaders run with the observers on; then the sound lists, macros
  // and camera types are read before objects, maps and scripts are checked against them.
  ListFiles();
  Observe();
  RunEngineLoaders();
  for (const char* p : kFixedContentPaths) Need(p, {});
  for (const std::string& voice : PlayerVoicePaths()) Need(voice, {});
  for (const char* lang : kContentLanguages) {
    for (const char* pic : {"title.png", "k_menu.png", "mes001.png"})
      Need(std::string("data\\language\\") + lang + "\\system\\" + pic, {});
    // NeedSize calls Need again, which returns at once for a path already checked.
    NeedSize(std::string("data\\language\\") + lang + "\\system\\title.png", 800, 480);
    NeedSize(std::string("data\\language\\") + lang + "\\system\\k_menu.png", 416, 256);
    // A language's own copy of a picture with words, which the front end shows instead of
    // data\system's (SystemPicturePath): optional, used when present.
    for (const char* pic : {"menu.png", "option.png", "option_m.png", "select01.png", "select02.png", "gameover.png"}) {
      const std::string path = std::string("data\\language\\") + lang + "\\system\\" + pic;
      if (FileRead_size(path.c_str()) >= 0) Need(path, {});
    }
  }
  SoundLists();
  Macros();
  const std::string camtype = "data\\define\\camtype.prs";
  cameraTypes_ = std::min(Definition(camtype).GetInt("cameratype", "cameratype_total"), kMaxCameraTypes);
  for (int n = 0; n < cameraTypes_; ++n) {
    if (Definition(camtype).GetValue("cameratype", "cameratype_" + std::to_string(n)).empty())
      Missing(camtype, "cameratype", "cameratype_total", "cameratype_", n, cameraTypes_);
  }
  for (int set = -1; set < kLintStages; ++set) ObjectSet(set);
  for (int n : kFrontEndScenarios) scenarioQueue_.push_back({n, {}});
  // Stage scripts 101..109 are queued without a place, like the front end's, so they too are read
  // only when present.
  for (int stage = 1; stage < kLintStages; ++stage) scenarioQueue_.push_back({100 + stage, {}});
  for (int stage = 0; stage < kLintStages; ++stage) {
    const std::string first = "mp0" + std::to_string(stage) + "001";
    // A stage's first map is queued only if it exists; the maps it leads to are found through its
    // jump points.
    if (FileRead_size(("data\\map\\" + first + ".srm").c_str()) >= 0) mapQueue_.push_back({first, {}});
  }
  // Maps are drained fully before each single scenario, because a scenario may queue maps and a
  // map may queue scenarios; the loop ends only when both queues are empty.
  while (!mapQueue_.empty() || !scenarioQueue_.empty()) {
    while (!mapQueue_.empty()) {
      auto [m, from] = mapQueue_.front();
      mapQueue_.erase(mapQueue_.begin());
      // mapsDone_ lets a map named by many jump points be walked once, with the first naming
      // place.
      if (mapsDone_.insert(m).second) Map(m, from);
    }
    if (!scenarioQueue_.empty()) {
      auto [n, from] = scenarioQueue_.front();
      scenarioQueue_.erase(scenarioQueue_.begin());
      // Front-end scripts are optional: only those that exist are read.
      if (from.file.empty() && FileRead_size(("data\\scenario\\" + std::to_string(n) + ".sce").c_str()) < 0) continue;
      if (scenariosDone_.insert(n).second) Scenario(n, from);
    }
  }
  // Once the walk is done requester_ is complete, so pending problems can be placed.
  StopObserving();
  PlacePending();
  CheckKeys();
  UnusedFiles();

  // One message per problem: where the engine said something about a key, a check of
  // ours about the same key adds its explanation to it instead of a line of its own.
  std::map<std::tuple<std::string, int, std::string>, std::size_t> engineAt;
  std::vector<lintMessage> out;
  std::set<std::tuple<std::string, int, std::string, std::string>> seen;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    // engineAt maps each engine message that has a line to its place (file, line, key); emplace
    // keeps the first of equal places.
    if (!fromEngine_[i] || messages_[i].line == 0) continue;
    engineAt.emplace(std::make_tuple(messages_[i].file, messages_[i].line, messages_[i].key), i);
  }
  std::map<std::size_t, std::size_t> outIndex;  // engine message -> its place in out
  std::vector<std::size_t> order;
  // Engine messages go out first, so each has its slot in out before a check of ours looks for one
  // to merge into.
  for (std::size_t i = 0; i < messages_.size(); ++i)
    if (fromEngine_[i]) order.push_back(i);
  for (std::size_t i = 0; i < messages_.size(); ++i)
    if (!fromEngine_[i]) order.push_back(i);
  for (std::size_t i : order) {
    const lintMessage& m = messages_[i];
    // An object listed in several sets is checked once per set: its first report stands.
    if (!seen.insert({m.file, m.line, m.key, fromEngine_[i] || m.key.empty() ? m.text : std::string()}).second)
      continue;
    auto at = engineAt.find({m.file, m.line, m.key});
    // A list line's entry has no key: the line itself is the place.
    if (!fromEngine_[i] && at != engineAt.end() && (!m.key.empty() || IsLineList(m.file))) {
      auto placed = outIndex.find(at->second);
      if (placed != outIndex.end()) {
        lintMessage& merged = out[placed->second];
        if (merged.text.find(m.text) == std::string::npos) merged.text += " (" + m.text + ")";
        merged.level = std::min(merged.level, m.level);
        continue;
      }
    }
    if (fromEngine_[i]) outIndex[i] = out.size();
    out.push_back(m);
  }
  // stable_sort keeps the merge order among messages of the same file and line.
  std::stable_sort(out.begin(), out.end(), [](const lintMessage& a, const lintMessage& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  return out;
}

}  // namespace

std::string FormatLintMessage(const lintMessage& m) {
  static const char* const kLevels[] = {"error", "warning", "note"};
  std::string s = m.file.empty() ? std::string("vqlint") : m.file;
  if (m.line > 0) s += ":" + std::to_string(m.line);
  s += ": ";
  if (!m.key.empty()) s += m.key + ": ";
  // kLevels is indexed by the enum's value, so lintLevel's order must stay error, warning, note.
  s += kLevels[static_cast<int>(m.level)];
  s += ": " + m.text;
  return s;
}

std::vector<lintMessage> LintContent(const lintOptions& options) {
  // Linting can run before anything has started the platform; a headless backend is chosen then.
  if (!PlatformIsInitialised()) {
    SetBackendKind(BackendKind::Headless);
    PlatformInit();
  }
  // A problem the engine said in an earlier load is said again for this check.
  ForgetContentProblems();
  CContentLinter linter(options);
  return linter.Run();
}

const char* const kContentLanguages[3] = {LanguageFolder(0), LanguageFolder(1), LanguageFolder(2)};

// Paths every run needs whatever the lists say; Run passes each to Need with no naming place.
const char* const kFixedContentPaths[kFixedContentPathCount] = {
    "data\\system\\teamlogo.png", "data\\system\\menu.png",          "data\\system\\select01.png",
    "data\\system\\select02.png", "data\\system\\option.png",        "data\\system\\option_m.png",
    "data\\system\\result_n.png", "data\\system\\number.png",        "data\\system\\gauge.png",
    "data\\system\\gameover.png", "data\\movie\\Vellmora2_op_j.wmv", "data\\tex\\pl00000.png",
    "data\\se_sys\\atk_sw.wav",   "data\\se_sys\\damage.wav",        "data\\se_sys\\pl_down.wav",
    "data\\se_sys\\kick.wav",     "data\\se_sys\\kick_land.wav",     "data\\se_sys\\select.wav",
    "data\\se_sys\\cursor.wav",   "data\\se_sys\\decide.wav",        "data\\se_sys\\cancel.wav",
    "data\\define\\bgmlist.txt",  "data\\define\\selist.txt",        "data\\define\\voicelist.txt",
    "data\\define\\scmlist.txt",  "data\\define\\tex_common.txt",    "data\\define\\obj_common.txt",
    "data\\define\\camtype.prs",  "data\\system\\icon.png"};

// Width and height are read big-endian from bytes 16..23, the first chunk's header after the
// 8-byte signature.
bool PngSize(const std::vector<std::uint8_t>& b, int& width, int& height) {
  static const std::uint8_t kMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 24 || !std::equal(kMagic, kMagic + 8, b.begin())) return false;
  width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  height = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

// Only .png, .ogg, .wav and .wmv files are compared with a leading signature; any other extension
// passes, and a file of fewer bytes than the signature fails.
bool StartsAsItsKind(const std::string& path) {
  const char* magic = EndsWith(path, ".png")   ? "\x89PNG"
                      : EndsWith(path, ".ogg") ? "OggS"
                      : EndsWith(path, ".wav") ? "RIFF"
                      : EndsWith(path, ".wmv") ? "\x30\x26\xb2\x75"
                                               : nullptr;
  if (!magic) return true;
  std::vector<std::uint8_t> bytes;
  ReadContentFile(path, bytes);
  const std::size_t n = std::strlen(magic);
  return bytes.size() >= n && std::equal(magic, magic + n, reinterpret_cast<const char*>(bytes.data()));
}

}  // namespace vq
