/*
 * Polls the data folder for changed files and reloads the registries they feed. EnableContentWatch
 * snapshots every file's write time and size, plus the text of small text files.
 * ReloadChangedContent walks the folder again and compares stamps. Each changed text file is
 * checked with CheckContentText: a clean file is taken and its held text updated, while a file
 * with problems gets its last good text installed as a content override. The kinds of the taken
 * and removed files are OR-ed into a bit set, and each affected registry is reloaded once after
 * earlier content problems are forgotten.
 */
#include "game/content_watch.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "define/define_file.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "object/object_preset.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/log.h"
#include "scenario/scenario_script.h"
#include "stage/camera.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

// Text files bigger than this are not held as last good text (content files are far smaller).
constexpr std::uintmax_t kMaxHeldTextBytes = 1u << 20;

// Equal only when write time and size both match; either difference counts as a change.
struct fileStamp {
  fs::file_time_type time{};
  std::uintmax_t size = 0;
  bool operator==(const fileStamp&) const = default;
};

// Registries a changed file belongs to.
enum reloadKind : unsigned { kReadWhenUsed = 0, kObjects = 1, kBGM = 2, kMacros = 4, kCamera = 8 };

struct watchState {
  bool on = false;
  fs::path folder;                                    // <data root>/data
  // Keys have the form "data/..." with forward slashes, the same form Generic produces.
  std::map<std::string, fileStamp> stamps;            // by "data/..." path
  // Holds only text files up to kMaxHeldTextBytes; it supplies the override when a changed file
  // has errors.
  std::unordered_map<std::string, std::string> good;  // last good text of text files
};

watchState& State() {
  static watchState state;
  return state;
}

bool StartsWith(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// Gives the lower-cased text after the last dot, or empty when the dot is in a folder name:
// "x/A.SRB" gives "srb", and "a.b/c" gives "".
std::string Extension(const std::string& generic) {
  const std::size_t dot = generic.find_last_of('.');
  const std::size_t slash = generic.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = generic.substr(dot + 1);
  // Lowercases ASCII letters only.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

// "data\object\a.srb" or "data/object/a.srb" -> "data/object/a.srb".
std::string Generic(std::string path) {
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

// The form the game's messages use: "data\object\a.srb".
std::string Shown(std::string generic) {
  for (char& c : generic) c = c == '/' ? '\\' : c;
  return generic;
}

bool IsSoundList(const std::string& generic) {
  return generic == "data/define/bgmlist.txt" || generic == "data/define/selist.txt" ||
         generic == "data/define/voicelist.txt";
}

bool IsDefinitionFile(const std::string& generic) {
  const std::string ext = Extension(generic);
  return ext == "srb" || ext == "srm" || ext == "scm" || ext == "txa" || ext == "prs" || IsSoundList(generic);
}

// Only these files are checked, held as good text, and given overrides.
bool IsTextFile(const std::string& generic) {
  const std::string ext = Extension(generic);
  return IsDefinitionFile(generic) || ext == "sce" || ext == "txt";
}

// The BGM list is tested before the loop, so it maps to kBGM, while selist and voicelist map to
// kObjects. Any path not listed, such as a script, gives kReadWhenUsed.
unsigned KindOf(const std::string& g) {
  if (g == "data/define/bgmlist.txt" || StartsWith(g, "data/bgm/")) return kBGM;
  if (g == "data/define/scmlist.txt" || StartsWith(g, "data/macro/")) return kMacros;
  if (g == "data/define/camtype.prs") return kCamera;
  for (const char* head : {"data/define/obj_", "data/define/tex_", "data/define/uv_", "data/define/selist.txt",
                           "data/define/voicelist.txt", "data/object/", "data/tex/", "data/txa/", "data/se/",
                           "data/voice/", "data/model/object/"}) {
    if (StartsWith(g, head)) return kObjects;
  }
  return kReadWhenUsed;
}

// Binary mode keeps "\r" bytes, so an override matches the file byte for byte. Reaching end of
// file is expected, so only a hard stream error fails the read.
bool ReadText(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Every regular file below the folder, by "data/..." path.
std::map<std::string, fileStamp> Walk(const fs::path& folder) {
  std::map<std::string, fileStamp> stamps;
  std::error_code ec;
  // The error_code overloads never throw: a failing step ends the walk. A file whose type, time or
  // size cannot be read is left out, so a file stamped earlier then counts as removed.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    fileStamp stamp;
    stamp.time = it->last_write_time(fileError);
    if (fileError) continue;
    stamp.size = it->file_size(fileError);
    if (fileError) continue;
    // The key is "data/" plus the relative generic path, matching the keys Generic and KindOf use.
    stamps.emplace("data/" + it->path().lexically_relative(folder).generic_string(), stamp);
  }
  return stamps;
}

void HoldGoodText(watchState& s, const std::string& generic, const fileStamp& stamp) {
  if (!IsTextFile(generic) || stamp.size > kMaxHeldTextBytes) return;
  std::string text;
  // Keys start with "data/", so the path is rebuilt from the folder's parent.
  if (ReadText(s.folder.parent_path() / generic, text)) s.good[generic] = std::move(text);
}

}  // namespace

void EnableContentWatch(bool on) {
  watchState& s = State();
  // Overrides and all state are reset whether turning on or off, so turning on again takes a fresh
  // snapshot.
  ClearContentOverrides();
  s = watchState{};
  if (!on) return;
  s.on = true;
  s.folder = fs::path(GetDataRoot()) / "data";
  std::error_code ec;
  // These only warn: watching stays on and the snapshot is still taken.
  if (!fs::is_directory(s.folder, ec)) {
    LogWarning("--watch: no data folder at \"%s\"; changes are not seen", s.folder.string().c_str());
  } else if (fs::exists(fs::path(GetDataRoot()) / "data.dat", ec)) {
    LogWarning("--watch: the game reads \"%s\" while it exists, not the data folder; changes are not seen",
               (fs::path(GetDataRoot()) / "data.dat").string().c_str());
  }
  s.stamps = Walk(s.folder);
  for (const auto& [generic, stamp] : s.stamps) HoldGoodText(s, generic, stamp);
  LogInfo("--watch: %zu files of \"%s\" are watched; F5 in a stage reloads at once", s.stamps.size(),
          s.folder.string().c_str());
}

bool ContentWatchEnabled() { return State().on; }

std::vector<std::string> CheckContentText(const std::string& contentPath, const std::string& text) {
  std::vector<std::string> problems;
  const std::string generic = Generic(contentPath);
  const std::string shown = Shown(generic);
  // Formats entries like "data\object\a.srb:12: what".
  auto at = [&](int line, const std::string& what) {
    problems.push_back(shown + ":" + std::to_string(line) + ": " + what);
  };
  if (IsDefinitionFile(generic)) {
    CDefineFile file;
    file.SetText(text);
    for (const CDefineFile::headerProblem& p : file.HeaderProblems()) {
      if (p.duplicate) {
        at(p.line, "[" + p.name + "]: duplicate section: a later [" + p.name + "] hides this one");
      } else {
        at(p.line, "[" + p.name + ": malformed section header: no \"]\" on this line");
      }
    }
  } else if (Extension(generic) == "sce") {
    CScenarioScript script;
    script.SetText(text, shown);
    scenarioLine line;
    while (script.ReadLine(line)) {
      if (FindScenarioCommand(line.fields[0]) == scenarioCommand::Unknown) {
        at(line.number, line.fields[0] + ": unknown command");
      }
    }
  } else if (Extension(generic) == "txt" && StartsWith(generic, "data/define/")) {
    // A line list: every line names an entry (a final line break ends the last line).
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++number;
      std::string_view line(text.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty()) at(number, "the line is empty; every line of a list names an entry");
      start = end + 1;
    }
  }
  return problems;
}

contentReload ReloadChangedContent() {
  contentReload result;
  watchState& s = State();
  if (!s.on) return result;
  // Both lists are built against the old snapshot before it is replaced.
  std::map<std::string, fileStamp> now = Walk(s.folder);
  std::vector<std::string> changed, removed;
  for (const auto& [generic, stamp] : now) {
    const auto before = s.stamps.find(generic);
    // A file new since the last walk counts as changed.
    if (before == s.stamps.end() || !(before->second == stamp)) changed.push_back(generic);
  }
  for (const auto& [generic, stamp] : s.stamps) {
    if (!now.count(generic)) removed.push_back(generic);
  }
  s.stamps = std::move(now);
  // With nothing changed, no registry is touched and content problems are kept.
  if (changed.empty() && removed.empty()) return result;

  unsigned kinds = 0;
  for (const std::string& generic : changed) {
    const std::string shown = Shown(generic);
    if (IsTextFile(generic)) {
      std::string text;
      if (!ReadText(s.folder.parent_path() / generic, text)) continue;  // changing under us: next time
      const std::vector<std::string> problems = CheckContentText(generic, text);
      if (!problems.empty()) {
        for (const std::string& p : problems) LogError("%s", p.c_str());
        const auto good = s.good.find(generic);
        if (good != s.good.end()) {
          // A refused file adds no kind, so no registry is reloaded on its account.
          SetContentOverride(shown, std::vector<std::uint8_t>(good->second.begin(), good->second.end()));
          LogError("%s has errors; its last good text stays in use until it is mended", shown.c_str());
        } else {
          LogError("%s has errors; it is read as it is", shown.c_str());
        }
        result.refused.push_back(shown);
        continue;
      }
      // A text too big to hold leaves the earlier held text in place.
      if (text.size() <= kMaxHeldTextBytes) s.good[generic] = std::move(text);
    }
    // Non-text files such as images and sounds also reach here; any override of theirs is dropped.
    ClearContentOverride(shown);
    kinds |= KindOf(generic);
    result.reloaded.push_back(shown);
    LogInfo("reloaded %s%s", shown.c_str(), KindOf(generic) == kReadWhenUsed ? " (read when next used)" : "");
  }
  for (const std::string& generic : removed) {
    const std::string shown = Shown(generic);
    // The held text goes, so an errored file later created at this path is read as it is.
    s.good.erase(generic);
    ClearContentOverride(shown);
    kinds |= KindOf(generic);
    result.reloaded.push_back(shown);
    LogInfo("reloaded %s (removed)", shown.c_str());
  }

  // What was said of the old content is said again of the new.
  ForgetContentProblems();
  // Each registry reloads at most once per call, however many of its files changed.
  if (kinds & kBGM) LoadBGMList();
  if (kinds & kObjects) ReloadObjectDefinitions();
  if (kinds & kMacros) LoadMacros();
  if (kinds & kCamera) LoadCameraTypes("data\\define\\camtype.prs");
  return result;
}

}  // namespace vq
