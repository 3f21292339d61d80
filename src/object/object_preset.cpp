#include "object/object_preset.h"

#include <algorithm>
#include <unordered_map>

#include "core/score.h"
#include "define/define_file.h"
#include "define/definition_keys.h"
#include "object/object_keys.h"
#include "object/object_resources.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/platform.h"

namespace vq {
namespace {

struct registryEntry {
  bool common = false;
  int index = 0;
};

using presetArray = std::vector<objectPreset>;

struct definitionState {
  std::unordered_map<std::string, registryEntry> registry;
  std::shared_ptr<presetArray> common = std::make_shared<presetArray>();
  std::shared_ptr<presetArray> stage = std::make_shared<presetArray>();
  // Arrays replaced while other presets may still point into them (spawn entries of
  // the other set): kept until everything is cleared.
  std::vector<std::shared_ptr<presetArray>> retired;
  int loadedStage = -1;
};

definitionState& State() {
  static definitionState state;
  return state;
}

const char* kErrorCaption = "エラー";
// Lines of one object file said as read otherwise than written; the rest are counted.
constexpr std::size_t kMaxKeyProblemsSaid = 20;

// A reader for one .srb file, with the file name for warnings.
class CPresetReader {
 public:
  CPresetReader(const std::string& path) : path_(path) { file_.Open(path); }

  // Whole numbers go through the table of limits: a value outside its range is said at its
  // line and the nearest accepted value used.
  int Int(const std::string& section, const std::string& key) {
    return Limit(section, key, 0, file_.GetInt(section, key));
  }
  int Int(const std::string& section, const std::string& key, const std::vector<std::string>& fields, int field) {
    return Limit(section, key, field, ParseInt(fields[field].c_str()));
  }
  int Limit(const std::string& section, const std::string& key, int field, int value) {
    const objectValueLimit* limit = FindObjectValueLimit(key, field);
    if (limit == nullptr || (value >= limit->least && value <= limit->most)) return value;
    // "field 3: " where the key is a list.
    const std::string which =
        field > 0 || FindObjectValueLimit(key, 1) ? "field " + std::to_string(field + 1) + ": " : "";
    CContentRequester asking(Place(section, key));
    if (limit->keep) {
      LogContentProblem("", "%s%d is outside %d..%d", which.c_str(), value, limit->least, limit->most);
      return value;
    }
    const bool below = value < limit->least;
    const int used = below ? limit->least : limit->most;
    LogContentProblem("", "%s%d is %s %d; %d is used", which.c_str(), value,
                      below ? "below the least of" : "past the limit of", used, used);
    return used;
  }
  std::string String(const std::string& section, const std::string& key) { return file_.GetString(section, key); }
  std::vector<std::string> Fields(const std::string& section, const std::string& key, int count) {
    return SplitFields(file_.GetString(section, key), count);
  }
  // Clamps a count to 0..limit, warning when data is dropped.
  int Count(const std::string& section, const std::string& key, int limit) {
    int n = file_.GetInt(section, key);
    if (n < 0) return Limit(section, key, 0, n);
    return Bound(n, limit, section, key, pastLimit::RestIgnored);
  }
  // What a value past its limit means, as the warning says it: a count drops the entries past
  // the limit, any other value reads as the limit.
  enum class pastLimit { RestIgnored, LimitUsed };
  // Bounds a value to 0..limit, warning when it is past the limit. `field` names the part of
  // the key's value that is meant ("(cell width)"); it may be empty.
  int Bound(int n, int limit, const std::string& section, const std::string& key, pastLimit past = pastLimit::LimitUsed,
            const std::string& field = "") {
    if (n > limit) {
      const std::string consequence =
          past == pastLimit::RestIgnored ? "the rest is ignored" : std::to_string(limit) + " is used";
      const std::string text =
          std::to_string(n) + " is past the limit of " + std::to_string(limit) + "; " + consequence;
      if (field.empty()) {
        ReportContentProblem({path_, kLineNotSaid, section, key}, problemSeverity::Warning, text,
                             placeJoin::FileThenSection);
      } else {
        ReportContentProblem({path_, kLineNotSaid, section, key}, problemSeverity::Warning, field + ": " + text,
                             placeJoin::FileThenSectionKeyThenText);
      }
      return limit;
    }
    return std::max(n, 0);
  }
  // A score: 0..kMaxScore (what the game can count and show), saturating with a warning; text
  // that is no number is 0 with a warning.
  int Score(const std::string& section, const std::string& key) {
    const std::string_view text = file_.GetValue(section, key);
    if (text.empty()) return 0;
    int value = 0;
    const numberCheck check = CheckInt(text, &value);
    if (check == numberCheck::notNumber) {
      ReportContentProblem(Place(section, key), problemSeverity::Warning, placeJoin::Colons,
                           "\"%s\" is not a number; 0 is used", std::string(text).c_str());
      return 0;
    }
    const std::size_t first = text.find_first_not_of(' ');
    const bool negative = first != std::string_view::npos && text[first] == '-';
    if (check == numberCheck::outOfRange || value < 0 || value > kMaxScore) {
      const int kept = negative ? 0 : kMaxScore;
      ReportContentProblem(Place(section, key), problemSeverity::Warning, placeJoin::Colons,
                           "%s is outside 0..%d; %d is used", std::string(text).c_str(), kMaxScore, kept);
      return kept;
    }
    return value;
  }
  const std::string& Path() const { return path_; }
  const CDefineFile& File() const { return file_; }
  // The entry (or its section) as messages name it: "path:line: key", with no section.
  contentPlace Place(const std::string& section, const std::string& key) const {
    return {path_, file_.LineOf(section, key), "", key};
  }
  // A problem of the entry said in a message box.
  void Show(const std::string& section, const std::string& key, const std::string& text) const {
    ShowContentProblem(kErrorCaption, {Place(section, key), problemSeverity::Error, text});
  }

 private:
  std::string path_;
  CDefineFile file_;
};

int I(const std::string& field) { return ParseInt(field.c_str()); }
float F(const std::string& field) { return ParseFloat(field.c_str()); }
float Percent(float value) { return value * 0.01f; }

// A box is centre and half sizes; each is bounded to +-kMaxBoxValue so the edges and the world
// boxes made from them stay far inside int.
void ReadBox(CPresetReader& r, const std::string& section, const char* key, const std::vector<std::string>& f,
             int& left, int& lower, int& right, int& upper) {
  int v[4] = {I(f[0]), I(f[1]), I(f[2]), I(f[3])};
  for (int& value : v) {
    if (value > kMaxBoxValue || value < -kMaxBoxValue) {
      const int bounded = value > 0 ? kMaxBoxValue : -kMaxBoxValue;
      ReportContentProblem({r.Path(), kLineNotSaid, section, key}, problemSeverity::Warning, placeJoin::FileThenSection,
                           "%d is past the limit of %d; %d is used", value, kMaxBoxValue, bounded);
      value = bounded;
    }
  }
  const int cx = v[0], cy = v[1], hw = v[2], hh = v[3];
  left = cx - hw;
  right = cx + hw;
  lower = cy - hh;
  upper = cy + hh;
}

// Fields from the object name on: name, motion, position mode, offsets, lifetime,
// facing mode, keep-alive, angle (offset into f given by `first`).
// `where` names the entry in messages.
void ReadSpawnFields(CPresetReader& r, const std::string& section, const std::string& key,
                     const std::vector<std::string>& f, int first, spawnEntry& e) {
  e.preset = LookupPreset(f[first]);
  if (e.preset == nullptr) r.Show(section, key, f[first] + "のオブジェクト定義が見つかりません。");
  e.motion = r.Int(section, key, f, first + 1);
  e.positionMode = r.Int(section, key, f, first + 2);
  e.offsetX = F(f[first + 3]);
  e.offsetY = F(f[first + 4]);
  e.offsetZ = F(f[first + 5]);
  e.lifetime = r.Int(section, key, f, first + 6);
  e.facingMode = r.Int(section, key, f, first + 7);
  e.keepAlive = I(f[first + 8]) != 0;
  e.angle = DefinitionAngle(static_cast<float>(I(f[first + 9])));
}

void ReadHitCall(CPresetReader& r, const std::string& section, const std::string& key, spawnEntry& e) {
  auto f = r.Fields(section, key, 11);
  e.enabled = I(f[0]) != 0;
  if (e.enabled) ReadSpawnFields(r, section, key, f, 1, e);
}

void ReadJump(CPresetReader& r, const std::string& section, const std::string& key, bool& enabled, int& motion) {
  auto f = r.Fields(section, key, 2);
  enabled = I(f[0]) != 0;
  // The target matters (and is checked) only when the jump is on.
  motion = enabled ? r.Int(section, key, f, 1) : I(f[1]);
}

// The 2D cells or the 3D frames, the facing rules.
void ReadAnimation(CPresetReader& r, const objectPreset& p, const std::string& s, objectMotion& m) {
  if (p.is3D) {
    auto f = r.Fields(s, "anime3D_frame", 3);
    m.animStart = static_cast<float>(I(f[0]));
    m.animEnd = static_cast<float>(I(f[1]));
    m.animSpeed = Percent(static_cast<float>(r.Int(s, "anime3D_frame", f, 2)));
    if (m.animSpeed == 0.0f) m.animSpeed = 1.0f;
  } else {
    m.animeInterval = r.Int(s, "anime_interval");
    m.animeTotal = r.Count(s, "anime_total", kMaxAnimeCells);
    if (m.animeTotal > 0) {
      auto f = r.Fields(s, "anime", m.animeTotal);
      for (int i = 0; i < m.animeTotal; ++i) m.anime[i] = r.Int(s, "anime", f, i);
    }
  }
  m.watchTarget = r.Int(s, "watch_target") != 0;
  m.turn = r.Int(s, "turn") != 0;
}

void ReadScaleAndRotation(CPresetReader& r, const std::string& s, objectMotion& m) {
  auto sx = r.Fields(s, "scale_x", 3);
  auto sy = r.Fields(s, "scale_y", 3);
  m.scaleXStart = Percent(F(sx[0]));
  m.scaleXStep = Percent(F(sx[1]));
  m.scaleXSquared = I(sx[2]);
  m.scaleYStart = Percent(F(sy[0]));
  m.scaleYStep = Percent(F(sy[1]));
  m.scaleYSquared = I(sy[2]);
  m.scaleEnabled = m.scaleXStart != 0.0f || m.scaleXStep != 0.0f || m.scaleYStart != 0.0f || m.scaleYStep != 0.0f;
  if (m.scaleEnabled) {
    if (m.scaleXStart == 0.0f) m.scaleXStart = 1.0f;
    if (m.scaleYStart == 0.0f) m.scaleYStart = 1.0f;
  }

  auto rot = r.Fields(s, "rotation_z", 3);
  m.rotationStart = DefinitionAngle(static_cast<float>(I(rot[0])));
  m.rotationStep = DefinitionAngle(F(rot[1]));
  m.rotationContinue = I(rot[2]) != 0;
}

// Speed and gravity, the random move and the move towards a target.
void ReadMovement(CPresetReader& r, const std::string& s, objectMotion& m) {
  auto mv = r.Fields(s, "move_xyz", 2);
  m.moveX = Percent(F(mv[0]));
  m.moveY = Percent(F(mv[1]));
  auto gv = r.Fields(s, "gravity_xyz", 2);
  m.gravityX = Percent(F(gv[0]));
  m.gravityY = Percent(F(gv[1]));

  const std::string random = r.String(s, "move_xyz_random");
  if (!random.empty()) {
    auto f = SplitFields(random, 4);
    m.randomMove = true;
    m.randomXMin = I(f[0]);
    m.randomXMax = I(f[1]);
    m.randomYMin = I(f[2]);
    m.randomYMax = I(f[3]);
  }

  auto vt = r.Fields(s, "move_vector_target", 11);
  m.vectorMode = r.Int(s, "move_vector_target", vt, 0);
  m.turnLimit = DefinitionAngle(static_cast<float>(I(vt[1])));
  m.initialAngle = DefinitionAngle(static_cast<float>(I(vt[2])));
  m.retargetInterval = r.Int(s, "move_vector_target", vt, 3);
  m.baseSpeed = Percent(F(vt[4]));
  m.acceleration = Percent(F(vt[5]));
  m.speedLimit = Percent(F(vt[6]));
  m.turnRate = DefinitionAngle(F(vt[7]));
  m.rotatePicture = I(vt[8]) != 0;
  m.targetX = I(vt[9]);
  m.targetY = I(vt[10]);
}

// Map collision and the jumps it makes.
void ReadCollision(CPresetReader& r, const objectPreset& p, const std::string& s, objectMotion& m) {
  m.collisionBottom = r.Int(s, "collision_bottom") != 0;
  m.collisionTop = r.Int(s, "collision_top") != 0;
  m.collisionSide = r.Int(s, "collision_side") != 0;
  ReadJump(r, s, "motionjump_on_ground", m.jumpOnGround, m.groundMotion);
  ReadJump(r, s, "motionjump_on_top", m.jumpOnTop, m.topMotion);
  ReadJump(r, s, "motionjump_on_side", m.jumpOnSide, m.sideMotion);
  if (p.collisionFloor) m.slide = Percent(static_cast<float>(I(r.Fields(s, "slide_on_collision", 2)[1])));
}

void ReadAttackBox(CPresetReader& r, const std::string& s, objectMotion& m) {
  const std::string atk = r.String(s, "detection_atk");
  if (!atk.empty()) {
    m.atkEnabled = true;
    auto f = SplitFields(atk, 8);
    if (I(f[0]) == 1000) {
      m.atkLine = true;
      m.lineX = I(f[1]);
      m.lineY = I(f[2]);
      m.lineLength = I(f[3]);
      m.lineStart = DefinitionAngle(static_cast<float>(I(f[4])));
      m.lineTurn = DefinitionAngle(F(f[5]));
      m.atkDamage = I(f[6]);
      m.atkFirstFrame = I(f[7]);
    } else {
      ReadBox(r, s, "detection_atk", f, m.atkLeft, m.atkLower, m.atkRight, m.atkUpper);
      m.atkDamage = I(f[4]);
      m.atkFirstFrame = I(f[5]);
    }
    auto st = r.Fields(s, "detection_atk_state", 8);
    m.atkMode = I(st[0]);
    m.atkStun = r.Int(s, "detection_atk_state", st, 1);
    m.atkInvincible = r.Int(s, "detection_atk_state", st, 2);
    m.knockVx = Percent(F(st[3]));
    m.knockVy = Percent(F(st[4]));
    m.knockAx = Percent(F(st[5]));
    m.knockAy = Percent(F(st[6]));
    m.atkSound = I(st[7]) == 0;
    ReadJump(r, s, "atk_hitjump", m.atkHitJump, m.atkHitMotion);
    ReadHitCall(r, s, "atk_hit_call", m.atkHitCall);
  }
}

void ReadHitBox(CPresetReader& r, const std::string& s, objectMotion& m) {
  m.hitEnable = r.Int(s, "hit_enable") != 0;
  if (m.hitEnable) {
    m.damageEnable = r.Int(s, "damage_enable");
    m.hitRockLength = r.Int(s, "hit_rock_length");
    ReadJump(r, s, "damage_hitjump", m.damageHitJump, m.damageHitMotion);
    ReadHitCall(r, s, "damage_hit_call", m.damageHitCall);
    auto f = r.Fields(s, "detection_hit", 4);
    ReadBox(r, s, "detection_hit", f, m.hitLeft, m.hitLower, m.hitRight, m.hitUpper);
  }
}

void ReadItemBox(CPresetReader& r, const std::string& s, objectMotion& m) {
  const std::string item = r.String(s, "detection_itemget");
  if (!item.empty()) {
    m.itemEnabled = true;
    auto f = SplitFields(item, 5);
    ReadBox(r, s, "detection_itemget", f, m.itemLeft, m.itemLower, m.itemRight, m.itemUpper);
    m.itemKind = static_cast<ItemKind>(I(f[4]));
    ReadJump(r, s, "item_hitjump", m.itemHitJump, m.itemHitMotion);
    auto st = r.Fields(s, "detection_itemget_state", 3);
    m.itemP1 = I(st[0]);
    m.itemP2 = I(st[1]);
    m.itemP3 = I(st[2]);
  }
}

// callobject_total entries with their link rules.
void ReadSpawnCalls(CPresetReader& r, const std::string& s, objectMotion& m) {
  const int calls = r.Count(s, "callobject_total", kMaxSpawnEntries);
  m.calls.resize(calls);
  for (int k = 0; k < calls; ++k) {
    spawnCall& c = m.calls[k];
    const std::string ks = std::to_string(k);
    auto f = r.Fields(s, "callobject_" + ks, 11);
    c.entry.enabled = true;
    c.entry.frame = r.Int(s, "callobject_" + ks, f, 0);
    ReadSpawnFields(r, s, "callobject_" + ks, f, 1, c.entry);
    const std::string stateKey = "callobject_state_" + ks;
    auto st = r.Fields(s, stateKey, 11);
    c.link.linked = I(st[0]) != 0;
    if (c.link.linked) {
      c.link.followFacing = I(st[1]) != 0;
      c.link.facingDelay = r.Bound(I(st[2]), kMaxLinkDelay, s, stateKey);
      c.link.hitStopRule = r.Int(s, stateKey, st, 3);
      c.link.damageRule = r.Int(s, stateKey, st, 4);
      c.link.deathRule = r.Int(s, stateKey, st, 5);
      c.link.followX = I(st[6]) != 0;
      c.link.factorX = Percent(F(st[7]));
      c.link.followY = I(st[8]) != 0;
      c.link.factorY = Percent(F(st[9]));
      c.link.movementDelay = r.Bound(I(st[10]), kMaxLinkDelay, s, stateKey);
    }
  }
}

// The blend effect on the picture.
void ReadEffect(CPresetReader& r, const std::string& s, objectMotion& m) {
  m.effectEnabled = r.Int(s, "ieffect_enable") != 0;
  if (m.effectEnabled) {
    auto f = r.Fields(s, "ieffect", 3);
    m.blendMode = MapEffectBlend(I(f[0]));
    m.effectStart = r.Int(s, "ieffect", f, 1);
    m.effectStep = I(f[2]);
  }
}

void ReadSounds(CPresetReader& r, const std::string& s, objectMotion& m) {
  m.soundTotal = r.Count(s, "playsound_total", kMaxSounds);
  for (int k = 0; k < m.soundTotal; ++k) {
    const std::string key = "playsound_" + std::to_string(k);
    auto f = r.Fields(s, key, 7);
    soundEntry& e = m.sounds[k];
    e.handle = SoundEffectHandle(I(f[0]));
    e.volume = r.Int(s, key, f, 1);
    e.frame = r.Int(s, key, f, 2);
    e.playType = I(f[3]) != 0 ? 3 : 1;
    e.positional = I(f[4]) != 0;
    e.radius = F(f[5]);
    e.fade = F(f[6]);
  }
}

// The voices of the motion; a voice number not registered is reported and left out.
void ReadVoices(CPresetReader& r, const std::string& s, objectMotion& m) {
  auto v = r.Fields(s, "playvoice", 14);
  m.voiceEnabled = I(v[0]) != 0;
  if (m.voiceEnabled) {
    m.voiceVolume = r.Int(s, "playvoice", v, 1);
    m.voiceSkip = r.Int(s, "playvoice", v, 2);
    m.voiceFrame = r.Int(s, "playvoice", v, 3);
    for (int i = 4; i < 14; ++i) {
      const int number = I(v[i]);
      if (number == -1) break;
      bool found = false;
      const int handle = FindVoiceHandle(number, &found);
      if (!found) {
        // A missing voice is reported and left out of the choice.
        r.Show(s, "playvoice", v[i] + "のボイス定義が見つかりません。");
        continue;
      }
      m.voices[m.voiceCount++] = handle;
    }
  }
}

// The keys of one motion section, in the order of the key table.
void ReadMotion(CPresetReader& r, const objectPreset& p, int index, objectMotion& m) {
  const std::string s = "motion_" + std::to_string(index);
  m.loopstate = r.Int(s, "loopstate");
  m.motionjump = r.Int(s, "motionjump");
  ReadAnimation(r, p, s, m);
  ReadScaleAndRotation(r, s, m);
  ReadMovement(r, s, m);
  ReadCollision(r, p, s, m);
  ReadAttackBox(r, s, m);
  ReadHitBox(r, s, m);
  ReadItemBox(r, s, m);
  ReadSpawnCalls(r, s, m);
  ReadEffect(r, s, m);
  ReadSounds(r, s, m);
  ReadVoices(r, s, m);
}

void DeletePresetModels(objectPreset& p) {
  if (p.model != -1) MV1DeleteModel(p.model);
  if (p.collisionModel != -1) MV1DeleteModel(p.collisionModel);
  p.model = -1;
  p.collisionModel = -1;
}

void ProbeHeights(objectPreset& p, float height) {
  const float low = p.fulcrum == 0 ? height / 6.0f : height / 9.0f;
  p.probeLow = static_cast<int>(low);
  p.probeHigh = p.fulcrum == 0 ? -p.probeLow : 5 * p.probeLow;
}

std::string FirstField(const std::string& line) { return line.substr(0, line.find(',')); }

}  // namespace

void ReadObjectPreset(const std::string& name, objectPreset& p) {
  CPresetReader r("data\\object\\" + name + ".srb");
  const std::string set = "setting";
  p.name = name;
  p.HP = r.Int(set, "HP");
  p.SCORE = r.Score(set, "SCORE");
  p.fulcrum = r.Int(set, "fulcrum");

  // An absent key is an empty model name, not "0": such an object is 3D.
  const std::string modelValue = r.String(set, "3D_model");
  auto model = SplitFields(modelValue, 4);
  if (modelValue.empty()) model[0].clear();
  if (model[0] == "0") {
    p.is3D = false;
    p.model = -1;
    auto tex = r.Fields(set, "tex", 5);
    p.columns = r.Int(set, "tex", tex, 1);
    p.rows = r.Int(set, "tex", tex, 2);
    // A cell is never larger than a picture; bounding it keeps column x width inside int.
    p.cellWidth = static_cast<float>(
        r.Bound(I(tex[3]), kMaxCellSide, set, "tex", CPresetReader::pastLimit::LimitUsed, "(cell width)"));
    p.cellHeight = static_cast<float>(
        r.Bound(I(tex[4]), kMaxCellSide, set, "tex", CPresetReader::pastLimit::LimitUsed, "(cell height)"));
    if (p.cellWidth == 0.0f) p.cellWidth = 64.0f;
    if (p.cellHeight == 0.0f) p.cellHeight = 64.0f;
    p.halfWidth = p.cellWidth * 0.5f;
    p.halfHeight = p.cellHeight * 0.5f;
    if (p.rows > 0 && p.columns > 0) {
      bool found = false;
      const int texture = FindTextureHandle(tex[0], &found);
      if (!found) {
        // Reported once; the cells stay empty and draw nothing.
        r.Show(set, "tex", tex[0] + "の画像定義が見つかりません。");
      } else {
        bool clipped = false;
        for (int row = 0; row < p.rows; ++row) {
          for (int col = 0; col < p.columns; ++col) {
            const long cell = static_cast<long>(row) * p.columns + col;
            if (cell >= kMaxCells) {
              clipped = true;
              continue;
            }
            p.cells[cell] = DerivationGraph(static_cast<int>(col * p.cellWidth), static_cast<int>(row * p.cellHeight),
                                            static_cast<int>(p.cellWidth), static_cast<int>(p.cellHeight), texture);
          }
        }
        if (clipped) {
          ReportContentProblem(
              {r.Path(), kLineNotSaid, "setting", "tex"}, problemSeverity::Warning, placeJoin::FileThenSection,
              "%d x %d cells are past the limit of %d; the rest is ignored", p.columns, p.rows, kMaxCells);
        }
      }
    }
    ProbeHeights(p, p.cellHeight);
  } else {
    p.is3D = true;
    {
      CContentRequester asking(r.Place(set, "3D_model"));
      p.model = MV1LoadModel(("data\\model\\object\\" + model[0]).c_str());
    }
    p.modelScale = Percent(static_cast<float>(r.Int(set, "3D_model", model, 2)));
    if (p.modelScale == 0.0f) p.modelScale = 1.0f;
    const int frames = MV1GetFrameNum(p.model);
    for (int i = 0; i < frames; ++i) p.frameDrawOrder.push_back({i, MV1GetFramePosition(p.model, i).z});
    std::stable_sort(p.frameDrawOrder.begin(), p.frameDrawOrder.end(),
                     [](const frameOrder& a, const frameOrder& b) { return a.z > b.z; });
    ProbeHeights(p, static_cast<float>(r.Int(set, "model_height")));
  }

  const std::string collision = r.String(set, "collision");
  if (!collision.empty()) {
    {
      CContentRequester asking(r.Place(set, "collision"));
      p.collisionModel = MV1LoadModel(("data\\model\\object\\" + collision).c_str());
    }
    auto st = r.Fields(set, "collisionstate", 3);
    p.collisionFloor = I(st[0]) == 0;
    p.collisionWall = I(st[1]) == 0;
    p.collisionCeiling = I(st[2]) == 0;
  }

  p.slowMagicResist = r.Int(set, "slow_magic_resist");
  p.motionDead = r.Int(set, "motion_dead");
  p.motionTotal = r.Count(set, "motion_total", kMaxMotions);
  p.motions.assign(p.motionTotal, objectMotion{});
  for (int m = 0; m < p.motionTotal; ++m) ReadMotion(r, p, m, p.motions[m]);

  // What the file holds that was never read: a misspelt key leaves its value at 0 in silence.
  if (!DefinitionShapeLogging()) return;
  const std::vector<objectKeyProblem> problems = FindObjectKeyProblems(r.File(), p.motionTotal);
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (i == kMaxKeyProblemsSaid) {
      // A file of junk is not a log of junk: vqlint names every line.
      ReportContentProblemOnce(
          {{r.Path()},
           problemSeverity::Warning,
           std::to_string(problems.size() - i) + " more lines are not read as written (vqlint names them)"});
      break;
    }
    ReportContentProblemOnce(
        {{r.Path(), problems[i].line, "", problems[i].key}, problemSeverity::Warning, problems[i].text});
  }
}

void LoadObjectDefinitions(int set) {
  definitionState& st = State();
  const bool common = set == -1;
  if (!common) {
    if (set == st.loadedStage) return;
    st.loadedStage = set;
  }

  // Presets of this kind leave the registry and lose their models.
  std::shared_ptr<presetArray>& array = common ? st.common : st.stage;
  for (auto it = st.registry.begin(); it != st.registry.end();) {
    if (it->second.common == common) {
      it = st.registry.erase(it);
    } else {
      ++it;
    }
  }
  for (objectPreset& p : *array) DeletePresetModels(p);

  LoadObjectSetResources(set);

  const std::string listPath =
      common ? std::string("data\\define\\obj_common.txt") : "data\\define\\obj_" + std::to_string(set) + ".txt";
  std::vector<std::string> lines;
  if (!ReadLineList(listPath, lines)) return;
  if (static_cast<int>(lines.size()) > kMaxListLines) {
    ReportContentProblem({listPath}, problemSeverity::Warning, placeJoin::Colons,
                         "%d lines are past the limit of %d; the rest is ignored", static_cast<int>(lines.size()),
                         kMaxListLines);
    lines.resize(kMaxListLines);
  }
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    names.push_back(FirstField(line));
    st.registry[names.back()] = registryEntry{common, static_cast<int>(names.size()) - 1};
  }

  // The old array may still be referred to by spawn entries of the other set.
  if (!array->empty()) st.retired.push_back(array);
  array = std::make_shared<presetArray>(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // A listed name without its file: said once, at the list line, and left empty.
    const std::string path = "data\\object\\" + names[i] + ".srb";
    if (FileRead_size(path.c_str()) < 0) {
      // An empty name keeps its place in the line ("obj_1.txt:13: : no object file ..."), as it always has.
      ReportContentProblem({listPath, static_cast<int>(i + 1), "", names[i]}, problemSeverity::Error, placeJoin::Colons,
                           "%sno object file \"%s\"; the object is empty", names[i].empty() ? ": " : "", path.c_str());
      (*array)[i].name = names[i];
      continue;
    }
    ReadObjectPreset(names[i], (*array)[i]);
  }
}

const objectPreset* LookupPreset(const std::string& name) {
  definitionState& st = State();
  auto it = st.registry.find(name);
  if (it == st.registry.end()) return nullptr;
  const presetArray& array = it->second.common ? *st.common : *st.stage;
  if (it->second.index < 0 || it->second.index >= static_cast<int>(array.size())) return nullptr;
  return &array[it->second.index];
}

const objectPreset* FindPreset(const std::string& name) {
  const objectPreset* p = LookupPreset(name);
  if (p == nullptr) ShowMessageBox(kErrorCaption, name + "のオブジェクト定義が見つかりません。");
  return p;
}

void ReloadObjectDefinitions() {
  definitionState& st = State();
  const int stage = st.loadedStage;
  // The common set holds the sound-effect list and common images that stage presets use.
  LoadObjectDefinitions(-1);
  if (stage == -1) return;
  st.loadedStage = -1;
  LoadObjectDefinitions(stage);
}

int LoadedStageSet() { return State().loadedStage; }
const std::vector<objectPreset>& CommonPresets() { return *State().common; }
const std::vector<objectPreset>& StagePresets() { return *State().stage; }

void ClearObjectDefinitions() {
  definitionState& st = State();
  for (objectPreset& p : *st.common) DeletePresetModels(p);
  for (objectPreset& p : *st.stage) DeletePresetModels(p);
  st.registry.clear();
  st.common = std::make_shared<presetArray>();
  st.stage = std::make_shared<presetArray>();
  st.retired.clear();
  st.loadedStage = -1;
}

}  // namespace vq
