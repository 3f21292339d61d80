// Content check of the demo game: every file that a list, object, map, script or model names
// exists in the assembled content, and every name that refers to a registry entry (texture,
// object, macro, sound number, voice number, map, scenario) is registered.
//
// The checker walks the content the way the game loads it: the fixed paths of the engine, the
// sound lists, the texture, animation, macro and object lists of the common set and of each
// stage, then the maps reachable from each stage's first map (through jump zones and scripted
// jumps), the scenarios those maps, items and front-end screens start, and the files the glTF
// models refer to. It reads through the content file layer, so it checks the packed archive
// exactly as the game sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/rc4.h"
#include "define/define_file.h"
#include "define/macro.h"
#include "define/texture_registry.h"
#include "lint/content_lint.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "scenario/scenario_script.h"
#include "stage/camera.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStages = 10;  // stage numbers 0..9 have lists of their own

// The limits of the records the content fills are the engine's own (object definitions,
// lists, macros, camera tables, scenarios): content past them is cut by the loaders.
using vq::kMaxAnimeCells;
using vq::kMaxCameraTypes;
using vq::kMaxCameraZones;
using vq::kMaxCells;
using vq::kMaxListLines;
using vq::kMaxMacros;
using vq::kMaxMacroSequences;
using vq::kMaxMotions;
using vq::kMaxSounds;
using vq::kMaxSpawnEntries;
using vq::kMaxTxaPresets;
using vq::kScenarioLineBytes;
using vq::kScenarioPictureSlots;
using vq::kScenarioTextLines;

std::string Str(int n) { return std::to_string(n); }

// Pictures whose rectangles the engine cuts by fixed numbers: the smallest size that holds them.
struct pictureSize {
  const char* path;
  int width, height;
};
const pictureSize kPictureSizes[] = {
    {"data\\system\\teamlogo.png", 800, 480},  {"data\\system\\menu.png", 256, 448},
    {"data\\system\\select01.png", 1024, 257}, {"data\\system\\select02.png", 256, 256},
    {"data\\system\\option.png", 800, 480},    {"data\\system\\option_m.png", 512, 256},
    {"data\\system\\result_n.png", 320, 32},   {"data\\system\\number.png", 80, 44},
    {"data\\system\\gauge.png", 512, 512},     {"data\\system\\gameover.png", 800, 480},
    {"data\\tex\\pl00000.png", 512, 2240},     {"data\\system\\icon.png", 32, 32},
};

std::string First(const std::string& line) { return vq::SplitFields(line, 1)[0]; }

// Walks one content tree and collects every problem as a readable line.
class ContentChecker {
 public:
  std::vector<std::string> Run() {
    problems_.clear();
    // Runs first and only once per path, because Need skips any path already in checked_; a file
    // named by several lists is reported only under the first list that names it.
    for (const char* p : vq::kFixedContentPaths) Need(p, "engine");
    for (const std::string& voice : vq::PlayerVoicePaths()) Need(voice, "player voices");
    for (const char* lang : vq::kContentLanguages) {
      for (const char* pic : {"title.png", "k_menu.png", "mes001.png"}) {
        Need(std::string("data\\language\\") + lang + "\\system\\" + pic, "front end");
      }
      // Title and k_menu sizes are checked per language because each language folder has its own
      // copy of these pictures.
      NeedSize(std::string("data\\language\\") + lang + "\\system\\title.png", 800, 480);
      NeedSize(std::string("data\\language\\") + lang + "\\system\\k_menu.png", 416, 256);
    }
    for (const pictureSize& p : kPictureSizes) NeedSize(p.path, p.width, p.height);
    // The registries are filled in this order on purpose: sound totals, macros and camera types
    // must be known before objects, maps and scenarios are checked against them. Until a list is
    // read its total stays 0, so every number would be reported.
    SoundLists();
    Macros();
    CameraTypes();
    // Set -1 (common) runs first, so objects_[-1] and textures_[-1] are complete before any stage
    // object looks names up through PresetKnown or TextureKnown.
    for (int set = -1; set < kStages; ++set) ObjectSet(set);
    // Front-end scripts: stage result, ending, weapon selects, extras.
    for (int n : {97, 99, 10001, 10002, 10003, 10004}) scenarioQueue_.insert(n);
    // Adds stage scripts 101 to 109, one for each stage 1..9.
    for (int stage = 1; stage <= 9; ++stage) scenarioQueue_.insert(100 + stage);
    for (int stage = 0; stage <= 8; ++stage) {
      // Stage 0 gives "mp00001", stage 8 gives "mp08001"; stage 9 has lists but no first map is
      // looked for.
      std::string first = "mp0" + std::to_string(stage) + "001";
      if (vq::FileRead_size(("data\\map\\" + first + ".srm").c_str()) < 0) {
        problems_.push_back("stage " + std::to_string(stage) + " has no first map " + first);
        continue;
      }
      mapQueue_.push_back(first);
    }
    // The walk alternates: it drains every queued map first (LIFO, depth first), then takes one
    // scenario, the lowest number, since a scenario can queue maps through jump_map and a map can
    // queue scenarios. It ends when neither queue holds anything; the done sets keep each map and
    // scenario from being checked twice.
    while (!mapQueue_.empty() || !scenarioQueue_.empty()) {
      while (!mapQueue_.empty()) {
        std::string m = mapQueue_.back();
        mapQueue_.pop_back();
        // insert().second is true only the first time a name is seen, so a map reached by several
        // jumps is checked once.
        if (mapsDone_.insert(m).second) Map(m);
      }
      if (!scenarioQueue_.empty()) {
        int n = *scenarioQueue_.begin();
        scenarioQueue_.erase(scenarioQueue_.begin());
        if (scenariosDone_.insert(n).second) Scenario(n);
      }
    }
    // stageGoal_ is set in Object when some motion's item pickup has kind 1 and state value 99.
    if (!stageGoal_) problems_.push_back("no object of any stage is the stage goal (item kind 1, value 99)");
    return problems_;
  }

  // Read by the tests after Run to see how far the walk reached.
  const std::set<std::string>& MapsVisited() const { return mapsDone_; }
  const std::set<int>& ScenariosVisited() const { return scenariosDone_; }

 private:
  static bool EndsWith(const std::string& s, const char* tail) {
    // Example: s "m.gltf" and tail ".gltf" compare the last 5 characters; a string shorter than
    // the tail is never a match.
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
  }

  void Need(const std::string& path, const std::string& who) {
    // Each path is checked once per checker, whatever the caller, so duplicate references produce
    // at most one report.
    if (!checked_.insert(path).second) return;
    if (vq::FileRead_size(path.c_str()) < 0) {
      problems_.push_back(who + ": missing file " + path);
      return;
    }
    // A glTF file is parsed for its references before its kind is checked, so missing buffers are
    // reported even if the kind check fails.
    if (EndsWith(path, ".gltf")) Gltf(path);
    // The file starts as its kind of file starts.
    if (!vq::StartsAsItsKind(path)) problems_.push_back(who + ": " + path + " is not the kind of file its name says");
  }

  // The picture exists and is at least width x height pixels.
  void NeedSize(const std::string& path, int width, int height) {
    Need(path, "front end");
    std::vector<std::uint8_t> bytes;
    int w = 0, h = 0;
    // An unreadable file or one that is not a PNG gives no size report here; Need above has
    // already reported what it could.
    if (!vq::ReadContentFile(path, bytes) || !vq::PngSize(bytes, w, h)) return;
    if (w < width || h < height) {
      problems_.push_back(path + " is " + std::to_string(w) + " x " + std::to_string(h) + ", smaller than " +
                          std::to_string(width) + " x " + std::to_string(height));
    }
  }

  // glTF references its buffers and images by relative "uri" strings.
  void Gltf(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!vq::ReadContentFile(path, bytes)) return;
    const std::string json(bytes.begin(), bytes.end());
    // Keeps everything up to and including the last backslash: "data\\model\\m.gltf" gives
    // "data\\model\\". With no backslash, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = path.substr(0, path.find_last_of('\\') + 1);
    const std::string key = "\"uri\"";
    // Scanning continues from one past each match, so every "uri" key in the text is found,
    // whatever JSON object it sits in.
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
      // The value is the first quoted string after the colon that follows the key.
      std::size_t open = json.find('"', json.find(':', at) + 1);
      std::size_t close = json.find('"', open + 1);
      // A key with no quoted value after it stops the scan.
      if (open == std::string::npos || close == std::string::npos) break;
      std::string uri = json.substr(open + 1, close - open - 1);
      // Embedded "data:" URIs hold their bytes inline and name no file.
      if (uri.rfind("data:", 0) == 0) continue;
      // The glTF path itself is the reporter, so a missing buffer line names the model that wanted
      // it.
      Need(folder + uri, path);
    }
  }

  void SoundLists() {
    vq::CDefineFile f;
    f.Open("data\\define\\bgmlist.txt");
    bgmTotal_ = f.GetInt("bgm", "bgm_total");
    // BGM numbers 21 and 22 are played by the engine, so the list needs entries 0..22, that is at
    // least 23.
    if (bgmTotal_ < 23) problems_.push_back("bgmlist.txt: fewer than 23 pieces (21 result and 22 game over are used)");
    for (int i = 0; i < bgmTotal_; ++i) {
      // Each entry is split into 3 fields; the first is the file name under data\\bgm.
      auto fields = vq::SplitFields(f.GetString("bgm", "bgm_" + std::to_string(i)), 3);
      Need("data\\bgm\\" + fields[0], "bgmlist.txt bgm_" + std::to_string(i));
    }
    f.Open("data\\define\\selist.txt");
    seTotal_ = f.GetInt("se", "se_total");
    for (int i = 0; i < seTotal_; ++i) {
      // Only the first field of each sound entry is the file; seTotal_ is later the bound for
      // every playsound number.
      Need("data\\se\\" + First(f.GetString("se", "se_" + std::to_string(i))), "selist.txt se_" + std::to_string(i));
    }
    f.Open("data\\define\\voicelist.txt");
    for (int set = -1; set < kStages; ++set) {
      // Section "voice_common" for set -1, "voice_0" to "voice_9" for the stages.
      const std::string section = set < 0 ? "voice_common" : "voice_" + std::to_string(set);
      const int total = f.GetInt(section, "voice_total");
      for (int i = 0; i < total; ++i) {
        const std::string entry = f.GetString(section, "voice_" + std::to_string(i));
        if (entry.empty()) continue;  // a stage section may leave the common numbers free
        Need("data\\voice\\" + First(entry), "voicelist.txt " + section);
        // Only numbers with an entry are recorded, so Object accepts a voice number only if the
        // common set or the object's own stage lists it.
        voices_[set].insert(i);
      }
    }
  }

  void Macros() {
    std::vector<std::string> lines;
    // Without the list no macro is registered, and every macro a scenario names is then reported
    // as unknown.
    if (!vq::ReadLineList("data\\define\\scmlist.txt", lines)) return;
    if (static_cast<int>(lines.size()) > kMaxMacros)
      problems_.push_back("scmlist.txt: more than " + Str(kMaxMacros) + " macros");
    for (const std::string& line : lines) {
      if (line.empty()) {
        problems_.push_back("scmlist.txt: empty line");
        continue;
      }
      // The first field is what scenarios name, while the whole line is used for the file path
      // below.
      macros_.insert(First(line));
      Need("data\\macro\\" + line + ".scm", "scmlist.txt");
      vq::CDefineFile f;
      f.Open("data\\macro\\" + line + ".scm");
      const int seqs = f.GetInt("setting", "seq_total");
      // seq_total must be 1..kMaxMacroSequences; zero or a negative value also skips the sequence
      // loop.
      if (seqs < 1 || seqs > kMaxMacroSequences)
        problems_.push_back(line + ".scm: seq_total out of 1.." + Str(kMaxMacroSequences));
      for (int q = 0; q < seqs; ++q) {
        auto frame = vq::SplitFields(f.GetString("seq_" + std::to_string(q), "seq_frame"), 3);
        const int action = vq::ParseInt(frame[1]);
        // Action 0 goes on to the next sequence, action 2 jumps to field 2, any other action
        // counts as 0. Example: seq_total 3 and seq_2 with action 0 gives next 3, which is
        // reported as leading past seq_total.
        const int next = action == 0 ? q + 1 : (action == 2 ? vq::ParseInt(frame[2]) : 0);
        if (next < 0 || next >= seqs)
          problems_.push_back(line + ".scm: seq_" + std::to_string(q) + " leads past seq_total");
      }
    }
  }

  void CameraTypes() {
    vq::CDefineFile f;
    f.Open("data\\define\\camtype.prs");
    // Map camera zones may use types 0..cameraTypes_-1.
    cameraTypes_ = f.GetInt("cameratype", "cameratype_total");
    if (cameraTypes_ < 1 || cameraTypes_ > kMaxCameraTypes)
      problems_.push_back("camtype.prs: 1 to " + Str(kMaxCameraTypes) + " camera types expected");
  }

  // Texture, animation, voice and object registries of one set (-1 common, else a stage).
  void ObjectSet(int set) {
    const std::string suffix = set < 0 ? "common" : std::to_string(set);
    std::vector<std::string> lines;
    // Every listed texture name is registered for this set whether or not its file exists.
    if (vq::ReadLineList("data\\define\\tex_" + suffix + ".txt", lines)) {
      for (const std::string& line : lines) {
        textures_[set].insert(First(line));
        Need("data\\tex\\" + First(line), "tex_" + suffix + ".txt");
      }
    }
    // Only stages have a uv list; maps of a stage check their texture animation against txa_ of
    // that stage.
    if (set >= 0 && vq::ReadLineList("data\\define\\uv_" + suffix + ".txt", lines)) {
      if (static_cast<int>(lines.size()) > kMaxTxaPresets)
        problems_.push_back("uv_" + suffix + ".txt: more than " + Str(kMaxTxaPresets) + " lines");
      for (const std::string& line : lines) {
        txa_[set].insert(First(line));
        Need("data\\txa\\" + First(line) + ".txa", "uv_" + suffix + ".txt");
      }
    }
    if (!vq::ReadLineList("data\\define\\obj_" + suffix + ".txt", lines)) return;
    if (static_cast<int>(lines.size()) > kMaxListLines)
      problems_.push_back("obj_" + suffix + ".txt: over " + Str(kMaxListLines) + " lines");
    // All names of the list are registered before any object is checked, so an object may spawn
    // one listed after it in the same file.
    for (const std::string& line : lines) objects_[set].insert(First(line));
    for (const std::string& line : lines) Object(set, First(line));
  }

  bool PresetKnown(int set, const std::string& name) const {
    auto has = [&](int s) {
      auto it = objects_.find(s);
      return it != objects_.end() && it->second.count(name) > 0;
    };
    // The common set is visible from every set; a stage set only from itself, and set -1 sees only
    // the common set.
    return has(-1) || (set >= 0 && has(set));
  }

  // Same lookup as PresetKnown but against the texture lists.
  bool TextureKnown(int set, const std::string& name) const {
    auto has = [&](int s) {
      auto it = textures_.find(s);
      return it != textures_.end() && it->second.count(name) > 0;
    };
    return has(-1) || (set >= 0 && has(set));
  }

  void Object(int set, const std::string& name) {
    const std::string path = "data\\object\\" + name + ".srb";
    const std::string who = path;
    Need(path, "obj list of set " + std::to_string(set));
    vq::CDefineFile f;
    f.Open(path);
    auto model = vq::SplitFields(f.GetString("setting", "3D_model"), 4);
    // A model field of "0" marks a flat object drawn from texture cells; anything else is a model
    // file under data\\model\\object.
    const bool flat = model[0] == "0";
    int cellCount = 0;
    if (flat) {
      auto tex = vq::SplitFields(f.GetString("setting", "tex"), 5);
      if (!TextureKnown(set, tex[0])) problems_.push_back(who + ": texture " + tex[0] + " is not in a texture list");
      // The cell count is columns times rows: tex = b.png,1,1,64,64 gives 1 cell, so only cell 0
      // is valid.
      cellCount = vq::ParseInt(tex[1]) * vq::ParseInt(tex[2]);
      if (cellCount < 1 || cellCount > kMaxCells)
        problems_.push_back(who + ": cell grid out of 1.." + Str(kMaxCells) + " cells");
      std::vector<std::uint8_t> bytes;
      int w = 0, h = 0;
      if (vq::ReadContentFile("data\\tex\\" + tex[0], bytes) && vq::PngSize(bytes, w, h)) {
        // A cell size of 0 falls back to 64 pixels. Example: 4 columns of width 0 need 4 * 64 =
        // 256 pixels of texture width.
        const int cw = vq::ParseInt(tex[3]) ? vq::ParseInt(tex[3]) : 64;
        const int ch = vq::ParseInt(tex[4]) ? vq::ParseInt(tex[4]) : 64;
        if (vq::ParseInt(tex[1]) * cw > w || vq::ParseInt(tex[2]) * ch > h) {
          problems_.push_back(who + ": the cell grid is larger than " + tex[0]);
        }
      }
    } else {
      Need("data\\model\\object\\" + model[0], who);
    }
    const std::string collision = f.GetString("setting", "collision");
    if (!collision.empty()) Need("data\\model\\object\\" + collision, who);
    const int motions = f.GetInt("setting", "motion_total");
    if (motions < 1 || motions > kMaxMotions) problems_.push_back(who + ": motion_total out of 1.." + Str(kMaxMotions));
    for (int m = 0; m < motions; ++m) {
      const std::string section = "motion_" + std::to_string(m);
      // A missing section is reported, but its keys are still read below, so later reports for it
      // come from empty values.
      if (!f.HasSection(section)) problems_.push_back(who + ": no section " + section);
      if (flat) {
        const int cells = f.GetInt(section, "anime_total");
        if (cells < 1 || cells > kMaxAnimeCells)
          problems_.push_back(who + ": " + section + " anime_total out of 1.." + Str(kMaxAnimeCells));
        // The anime field list is split into as many fields as anime_total says; every cell number
        // must lie in 0..cellCount-1.
        for (const std::string& c : vq::SplitFields(f.GetString(section, "anime"), static_cast<std::size_t>(cells))) {
          const int cell = vq::ParseInt(c);
          if (cell < 0 || cell >= cellCount)
            problems_.push_back(who + ": " + section + " cell " + c + " outside the grid");
        }
      }
      // For a key whose first field is a flag (fieldIndex 1), a flag of 0 means no jump and
      // nothing is checked. Example: motionjump_on_ground = 1,5 with motion_total 3 reports a jump
      // to 5. An empty value is never checked.
      auto jumpOk = [&](const std::string& key, int fieldIndex, std::size_t count) {
        const std::string value = f.GetString(section, key);
        if (value.empty()) return;
        auto fields = vq::SplitFields(value, count);
        if (fieldIndex > 0 && vq::ParseInt(fields[0]) == 0) return;
        const int target = vq::ParseInt(fields[static_cast<std::size_t>(fieldIndex)]);
        if (target < 0 || target >= motions)
          problems_.push_back(who + ": " + section + " " + key + " jumps to " + std::to_string(target));
      };
      // Plain motionjump holds the target itself and is checked only when loopstate is 0.
      if (f.GetInt(section, "loopstate") == 0) jumpOk("motionjump", 0, 1);
      for (const char* key : {"motionjump_on_ground", "motionjump_on_top", "motionjump_on_side", "atk_hitjump",
                              "damage_hitjump", "item_hitjump"}) {
        jumpOk(key, 1, 2);
      }
      const int calls = f.GetInt(section, "callobject_total");
      if (calls > kMaxSpawnEntries)
        problems_.push_back(who + ": " + section + " has more than " + Str(kMaxSpawnEntries) + " spawns");
      for (int k = 0; k < calls; ++k) {
        auto fields = vq::SplitFields(f.GetString(section, "callobject_" + std::to_string(k)), 11);
        // Field 1 of each spawn entry is the object name, looked up in the common list and this
        // set's list.
        if (!PresetKnown(set, fields[1])) problems_.push_back(who + ": spawns unknown object " + fields[1]);
      }
      for (const char* key : {"atk_hit_call", "damage_hit_call"}) {
        auto fields = vq::SplitFields(f.GetString(section, key), 11);
        // Field 0 is a flag; only a nonzero flag makes field 1 a name to look up.
        if (vq::ParseInt(fields[0]) != 0 && !PresetKnown(set, fields[1])) {
          problems_.push_back(who + ": " + key + " names unknown object " + fields[1]);
        }
      }
      const int sounds = f.GetInt(section, "playsound_total");
      if (sounds > kMaxSounds)
        problems_.push_back(who + ": " + section + " has more than " + Str(kMaxSounds) + " sounds");
      for (int k = 0; k < sounds; ++k) {
        const int se = vq::ParseInt(f.GetString(section, "playsound_" + std::to_string(k)).c_str());
        // Sound numbers index selist.txt, so they must be in 0..seTotal_-1.
        if (se < 0 || se >= seTotal_) problems_.push_back(who + ": sound number " + std::to_string(se) + " not listed");
      }
      auto voice = vq::SplitFields(f.GetString(section, "playvoice"), 14);
      // Field 0 turns the voice on; fields 4..13 then hold up to ten voice numbers, and -1 ends
      // the list early.
      if (vq::ParseInt(voice[0]) != 0) {
        for (std::size_t k = 4; k < 14; ++k) {
          const int v = vq::ParseInt(voice[k]);
          if (v == -1) break;
          const bool known = voices_[-1].count(v) || (set >= 0 && voices_[set].count(v));
          if (!known) problems_.push_back(who + ": voice number " + std::to_string(v) + " not in the voice list");
        }
      }
      auto item = vq::SplitFields(f.GetString(section, "detection_itemget"), 5);
      if (!f.GetString(section, "detection_itemget").empty()) {
        // The pickup state's first field is read either as a scenario number or as a value.
        auto state = vq::SplitFields(f.GetString(section, "detection_itemget_state"), 3);
        const int kind = vq::ParseInt(item[4]);
        // Kind 10 starts a scenario, so its number is queued and checked later in the walk.
        if (kind == 10) scenarioQueue_.insert(vq::ParseInt(state[0]));
        if (kind == 1 && vq::ParseInt(state[0]) == 99) stageGoal_ = true;
      }
    }
  }

  void Map(const std::string& name) {
    const std::string path = "data\\map\\" + name + ".srm";
    Need(path, "map jump");
    // Map names carry their stage in characters 2 and 3: "mp01003" gives "01", stage 1.
    const int stage = vq::ParseInt(name.substr(2, 2));
    vq::CDefineFile f;
    f.Open(path);
    Need("data\\model\\" + f.GetString("setting", "map_tex_bg"), path + " map_tex_bg");
    auto visible = vq::SplitFields(f.GetString("setting", "map_visible"), 3);
    Need("data\\model\\" + visible[0], path + " map_visible");
    // "none" means no texture animation; any other name must be in the uv list of the map's own
    // stage.
    if (visible[1] != "none" && !txa_[stage].count(visible[1])) {
      problems_.push_back(path + ": texture animation " + visible[1] + " is not in uv_" + std::to_string(stage) +
                          ".txt");
    }
    auto scenario = vq::SplitFields(f.GetString("setting", "call_scenario"), 2);
    // A scenario number of 0 means the map starts none.
    if (vq::ParseInt(scenario[0]) != 0) scenarioQueue_.insert(vq::ParseInt(scenario[0]));
    auto bgm = vq::SplitFields(f.GetString("setting", "playbgm"), 2);
    CheckBgm(vq::ParseInt(bgm[0]), path);
    const int jumps = f.GetInt("arrangement", "jump_map_point_total");
    for (int i = 0; i < jumps; ++i) {
      auto fields = vq::SplitFields(f.GetString("arrangement", "jump_map_point_" + std::to_string(i)), 14);
      // Field 0 of a jump point is the target map's name; it is queued even if already visited,
      // and the walk then skips it.
      mapQueue_.push_back(fields[0]);
    }
    const int zones = f.GetInt("arrangement", "detection_camera_total");
    // The count must be 1..kMaxCameraZones; each zone's field 6 is its camera type.
    if (zones < 1 || zones > kMaxCameraZones)
      problems_.push_back(path + ": 1 to " + Str(kMaxCameraZones) + " camera zones expected (none freezes the camera)");
    for (int i = 0; i < zones; ++i) {
      auto fields = vq::SplitFields(f.GetString("arrangement", "detection_camera_" + std::to_string(i)), 7);
      const int type = vq::ParseInt(fields[6]);
      if (type < 0 || type >= cameraTypes_) problems_.push_back(path + ": camera type " + fields[6] + " not defined");
    }
    const bool bossMap = f.GetInt("setting", "boss_map") > 0;
    for (const char* section : {"object_normal", "object_hard"}) {
      const int total = f.GetInt(section, "object_total");
      // On a boss map each of the two sections must place at least one object.
      if (bossMap && total < 1) problems_.push_back(path + ": boss map without a boss in slot 0");
      for (int i = 0; i < total; ++i) {
        auto fields = vq::SplitFields(f.GetString(section, "object_" + std::to_string(i)), 7);
        // Placed objects resolve like spawns: common list first, then the list of the stage taken
        // from the map name.
        if (!PresetKnown(stage, fields[0])) {
          problems_.push_back(path + " " + section + ": object " + fields[0] + " is not in obj_common.txt or obj_" +
                              std::to_string(stage) + ".txt");
        }
      }
    }
  }

  void CheckBgm(int index, const std::string& who) {
    // BGM numbers index bgmlist.txt, so they must be in 0..bgmTotal_-1.
    if (index < 0 || index >= bgmTotal_)
      problems_.push_back(who + ": BGM number " + std::to_string(index) + " not listed");
  }

  void Scenario(int number) {
    const std::string path = "data\\scenario\\" + std::to_string(number) + ".sce";
    Need(path, "scenario call");
    std::vector<std::string> lines;
    if (!vq::ReadLineList(path, lines)) return;
    // Each line is copied, because the tabs are stripped from it before splitting.
    for (std::string line : lines) {
      // One byte within the reader's cut (kScenarioLineBytes), as this check always was.
      if (line.size() > static_cast<std::size_t>(kScenarioLineBytes - 1))
        problems_.push_back(path + ": a line longer than " + Str(kScenarioLineBytes - 1) + " bytes");
      // Tabs are removed before the line is split, so they are neither part of a field nor counted
      // as control bytes below.
      line.erase(std::remove(line.begin(), line.end(), '\t'), line.end());
      auto f = vq::SplitFields(line, 15);
      const std::string& cmd = f[0];
      // The three picture commands carry their slot in field 1, which must be
      // 0..kScenarioPictureSlots-1.
      if (cmd == "img" || cmd == "imgdelete" || cmd == "mcr") {
        const int slot = vq::ParseInt(f[1]);
        if (slot < 0 || slot >= kScenarioPictureSlots)
          problems_.push_back(path + ": picture slot " + f[1] + " out of 0.." + Str(kScenarioPictureSlots - 1));
      }
      if (cmd == "img") {
        for (const char* lang : vq::kContentLanguages)
          Need(std::string("data\\language\\") + lang + "\\scn_pict\\" + f[2], path);
        // A nonzero field 6 makes field 8 the name of a macro run on the picture.
        if (vq::ParseInt(f[6]) != 0 && !macros_.count(f[8])) problems_.push_back(path + ": unknown macro " + f[8]);
      } else if (cmd == "mcr") {
        if (!macros_.count(f[2])) problems_.push_back(path + ": unknown macro " + f[2]);
      } else if (cmd == "play_scnvoice") {
        Need("data\\voice_scn\\" + f[1], path);
      } else if (cmd == "playsound") {
        Need("data\\se\\" + f[1], path);
      } else if (cmd == "playbgm") {
        CheckBgm(vq::ParseInt(f[1]), path);
      } else if (cmd == "jump_map") {
        mapQueue_.push_back(f[1]);
      } else if (cmd == "m") {
        for (unsigned char c : f[1]) {
          if (c < 0x20) problems_.push_back(path + ": control byte in a message");
        }
        // '@' separates message lines, so n '@' characters make n + 1 lines.
        if (std::count(f[1].begin(), f[1].end(), '@') + 1 > kScenarioTextLines) {
          problems_.push_back(path + ": a message of more than " + Str(kScenarioTextLines) + " lines");
        }
      }
    }
  }

  std::vector<std::string> problems_;
  // Every path passed to Need, found or not, so a path is reported at most once.
  std::set<std::string> checked_;
  // Keyed by set, -1 for common and 0..9 for stages: texture names, object names and texture
  // animation names.
  std::map<int, std::set<std::string>> textures_, objects_, txa_;
  // Voice numbers that have an entry, per set.
  std::map<int, std::set<int>> voices_;
  std::set<std::string> macros_;
  // Used as a stack; names may repeat and mapsDone_ filters them.
  std::vector<std::string> mapQueue_;
  std::set<std::string> mapsDone_;
  // The queue is ordered, so duplicate scenario numbers collapse and the lowest is taken first.
  std::set<int> scenarioQueue_, scenariosDone_;
  int bgmTotal_ = 0, seTotal_ = 0, cameraTypes_ = 0;
  bool stageGoal_ = false;
};

// Indents each problem by two spaces, one per line, for the failure message.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

class DemoContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the game's start-up sets them (vqarc packs with the same key).
    vq::SetArchiveExtension("dat");
    // The data root is not set here; each test sets it, and TearDown puts it back to "." so one
    // test's folder does not leak into the next.
    vq::SetArchiveKeyString(vq::MakeArchiveKeyString().c_str());
  }
  void TearDown() override { vq::SetDataRoot("."); }
};

// The assembled game folder holds data.dat (the packed form ./run.sh plays) and data/.
TEST_F(DemoContent, ArchiveHoldsEveryNamedFile) {
  const fs::path game = VQ_DEMO_GAME_DIR;
  // VQ_DEMO_GAME_DIR is the assembled game folder, given at build time.
  ASSERT_TRUE(fs::exists(game / "data.dat")) << "build the demo_content target first";
  vq::test::TempDir root;
  fs::copy_file(game / "data.dat", root.path() / "data.dat");
  // The data folder is left empty so that every file the checker reads has to come out of the
  // archive.
  fs::create_directory(root.path() / "data");  // empty: every lookup has to come from the archive
  vq::SetDataRoot(root.path().string());
  ContentChecker checker;
  const auto problems = checker.Run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Join(problems);
  // Every stage is reachable and the walk went through the boss rooms and the scripted jump.
  for (const char* m : {"mp00001", "mp00002", "mp01002", "mp01003", "mp08002"}) {
    EXPECT_TRUE(checker.MapsVisited().count(m)) << m;
  }
  // Scenario 2 is reached only through the walk, so finding it shows that map scenarios are
  // followed.
  EXPECT_TRUE(checker.ScenariosVisited().count(2)) << "the gate event of the prologue";
}

TEST_F(DemoContent, PlainFolderHoldsEveryNamedFile) {
  const fs::path game = VQ_DEMO_GAME_DIR;
  ASSERT_TRUE(fs::is_directory(game / "data")) << "build the demo_content target first";
  vq::test::TempDir root;
  // A link to the real data folder, so the checker reads plain files in a root of its own.
  fs::create_directory_symlink(fs::absolute(game / "data"), root.path() / "data");
  vq::SetDataRoot(root.path().string());
  ContentChecker checker;
  const auto problems = checker.Run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Join(problems);
}

// The checker itself: a tiny content tree with deliberate faults must be reported.
TEST_F(DemoContent, CheckerReportsMissingFilesAndUnknownNames) {
  // The fixture builds one of each fault, and each one must show up in the report.
  vq::test::TempDir root;
  const fs::path d = root.path() / "data";
  vq::test::WriteFile(d / "define" / "bgmlist.txt", "[bgm]\nbgm_total = 1\nbgm_0 = gone.ogg,0,0\n");
  vq::test::WriteFile(d / "define" / "selist.txt", "[se]\nse_total = 0\n");
  vq::test::WriteFile(d / "define" / "voicelist.txt", "[voice_common]\nvoice_total = 0\n");
  vq::test::WriteFile(d / "define" / "scmlist.txt", "fade\n");
  vq::test::WriteFile(d / "define" / "camtype.prs", "[cameratype]\ncameratype_total = 1\ncameratype_0 = 1\n");
  vq::test::WriteFile(d / "define" / "obj_common.txt", "walker\n");
  vq::test::WriteFile(d / "define" / "tex_common.txt", "a.png\n");
  // a.png is listed but b.png, which walker uses, is not, and the "x" content gives no size for
  // the cell grid check.
  vq::test::WriteFile(d / "tex" / "a.png", "x");
  // walker has one motion, jumps to motion 4, asks for 49 cells where 48 is the limit, uses cell 3
  // of a 1 x 1 grid and spawns the unlisted ghost.
  vq::test::WriteFile(d / "object" / "walker.srb",
                      "[setting]\n3D_model = 0\ntex = b.png,1,1,64,64\nmotion_total = 1\n"
                      "[motion_0]\nloopstate = 0\nmotionjump = 4\nanime_total = 49\nanime = 0,3\n"
                      "callobject_total = 1\n"
                      "callobject_0 = 0,ghost,0,1,0,0,0,0,0,0,0\n");
  // mp00001 names a background and a model whose buffer m.bin does not exist; no other first map
  // exists, so stages 1 to 8 report none.
  vq::test::WriteFile(d / "map" / "mp00001.srm",
                      "[setting]\nmap_tex_bg = bg.png\nmap_visible = m.gltf,none,0\nplaybgm = 0,255\n"
                      "[arrangement]\ndetection_camera_total = 1\ndetection_camera_0 = 0,0,0,1,1,0,0\n"
                      "[object_normal]\nobject_total = 1\nobject_0 = walker,0,0,0,0,0,1\n");
  vq::test::WriteFile(d / "model" / "m.gltf", "{\"buffers\":[{\"uri\": \"m.bin\"}]}");
  // a real PNG header of 16 x 16 where 256 x 448 is needed, and a "WAV" that is not one
  vq::test::WriteFile(d / "system" / "menu.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10", 24));
  vq::test::WriteFile(d / "se_sys" / "cursor.wav", "not a wave file");
  vq::SetDataRoot(root.path().string());
  ContentChecker checker;
  const std::string report = Join(checker.Run());
  // Each fault of the fixture, by the words of its report line.
  for (const char* expected :
       {"missing file data\\bgm\\gone.ogg", "missing file data\\macro\\fade.scm",
        "texture b.png is not in a texture list", "motionjump jumps to 4", "spawns unknown object ghost",
        "missing file data\\model\\bg.png", "anime_total out of 1..48", "cell 3 outside the grid",
        "menu.png is 16 x 16, smaller than 256 x 448", "cursor.wav is not the kind of file its name says",
        "missing file data\\model\\m.bin", "missing file data\\system\\teamlogo.png", "stage 1 has no first map",
        "no object of any stage is the stage goal"}) {
    EXPECT_NE(report.find(expected), std::string::npos) << "not reported: " << expected << "\nreport:\n" << report;
  }
  // motion_total 1 is within range, so walker must not be reported for it.
  EXPECT_EQ(report.find("walker.srb: motion_total"), std::string::npos) << report;
}

}  // namespace
