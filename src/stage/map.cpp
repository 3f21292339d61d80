/*
 * Loads one map from its define file and runs its per-frame zone checks. The constructor checks
 * the name and opens the file, marking empty_ for a missing, unreadable, refused or blank file.
 * Load then reads, in order: start data, object definitions, jump, spawn and effect zones,
 * scenery, lights, camera zones, fog, player placement, collision, the entry scenario, the boss
 * gauge and music. Update takes the player position from the host and runs the jump, light, spawn,
 * boss and effect checks against it. The probes go either to the scenery's "CA" mesh or to the
 * flat fallback floor.
 */
#include "stage/map.h"

#include <algorithm>

#include "define/define_file.h"
#include "define/sound_lists.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "object/probes.h"
#include "platform/content_problem.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/model.h"
#include "stage/appear_point.h"
#include "stage/camera.h"
#include "stage/light.h"
#include "stage/map_host.h"
#include "stage/model.h"

namespace vq {

bool CMap::IsValidMapName(const std::string& name) {
  if (name.empty()) return false;
  // The length 4 keeps the NUL byte in the set; without it the literal would end before the NUL.
  return name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos;
}

int CMap::StageNumberOf(const std::string& name) {
  // With exactly three characters, substr(2, 2) takes only the third one.
  if (name.size() < 3) return 0;
  const int stage = ParseInt(name.substr(2, 2));
  if (stage < 0) {
    LogWarning("map %s: stage number %d is negative; stage 0 is used", name.c_str(), stage);
    return 0;
  }
  return stage;
}

std::string CMap::FilePath(const std::string& name) { return "data\\map\\" + name + ".srm"; }

void CMap::CameraPoint(float* x, float* y, float* z) { GetCameraTarget(x, y, z); }

CMap::CMap(CMapHost& host, const std::string& name, const jumpRecord* arrival) : host_(host), name_(name) {
  path_ = FilePath(name);
  CDefineFile file;
  if (IsValidMapName(name)) {
    file.Open(path_);
    // Said once here: what an empty map then lacks (scenery, floor) follows from it.
    const std::string& problem = file.OpenProblem();
    // Only these two problems are reported here; any other non-empty problem was already reported
    // by the reader.
    if (problem == "not found" || problem == "could not be read") {
      ReportContentProblem({path_}, problemSeverity::Error, placeJoin::Colons,
                           "the map file %s; an empty map is loaded", problem.c_str());
      empty_ = true;
    } else if (!problem.empty()) {
      empty_ = true;  // refused for its size, and said so by the reader
    } else if (file.Text().find_first_not_of(" \t\r\n\f") == std::string::npos) {
      ReportContentProblem({path_}, problemSeverity::Error, "the map file is empty; an empty map is loaded");
      empty_ = true;
    }
  } else {
    LogError("map name \"%s\" is not a file of data\\map\\; an empty map is loaded", name.c_str());
    empty_ = true;
  }
  // Load runs in every case, also when no file was opened, so the player and camera are still
  // placed.
  Load(file, arrival);
}

CMap::~CMap() {
  if (background_ >= 0) DeleteGraph(background_);
  background_ = -1;
  effects_.reset();
  jumps_.reset();
  scenery_.reset();
  appear_.reset();
  lights_.reset();
}

void CMap::Load(const CDefineFile& file, const jumpRecord* arrival) {
  // The map's own path, also when no file was opened (a name that is no map name).
  auto place = [&](const char* section, const char* key) {
    return contentPlace{path_, file.LineOf(section, key), section, key};
  };

  // Start point and camera point.
  const CFieldList start(file, "setting", "default_point", 4);
  defaultX_ = start.Float(0);
  defaultY_ = start.Float(1);
  defaultZ_ = start.Float(2);
  const int facingField = start.Int(3);
  // Example: field 1 gives facing 0 (right). Field 3 is refused and the facing stays -1, so the
  // player keeps its facing.
  if (!FacingFromField(facingField, &defaultFacing_)) {
    ReportContentProblem(place("setting", "default_point"), problemSeverity::Warning, placeJoin::Colons,
                         "facing %d is not 0, 1 or 2; the facing is kept", facingField);
  }
  const CFieldList camera(file, "setting", "default_camerapoint", 3);
  defaultCameraX_ = camera.Float(0);
  defaultCameraY_ = camera.Float(1);
  defaultCameraZ_ = camera.Float(2);

  // Object definitions of the stage; a jump into another stage chooses weapons first.
  stage_ = StageNumberOf(name_);
  // Only a jump (a non-null arrival) into a non-zero stage other than the one LoadedStageSet
  // reports runs the weapon select, before the stage's object definitions are loaded.
  if (arrival != nullptr && stage_ != 0 && stage_ != LoadedStageSet()) host_.RunWeaponSelect(stage_);
  LoadObjectDefinitions(stage_);

  // Arrangement.
  jumps_ = std::make_shared<CJumpPoint>(file);
  // The host's difficulty chooses the spawn section: normal or hard.
  appear_ = std::make_shared<CAppearPoint>(file, CAppearPoint::SectionFor(host_.Difficulty()));
  effects_ = std::make_shared<CEffectPoint>(file);

  // Background, scenery, lights, camera zones.
  const std::string backgroundName = file.GetString("setting", "map_tex_bg");
  if (!backgroundName.empty()) {
    // Gives the background load's messages the map line that asked for the picture.
    CContentRequester asking(file.Place("setting", "map_tex_bg"));
    background_ = LoadGraph("data\\model\\" + backgroundName);
  }
  // An empty map reads no model, so it gets a model with no frames.
  if (empty_) {
    scenery_ = std::make_shared<CModel>();
  } else {
    CContentRequester asking(file.Place("setting", "map_visible"));
    scenery_ = std::make_shared<CModel>(file);
  }
  sceneryLine_ = file.LineOf("setting", "map_visible");
  // An empty map leaves the sunlight as it was rather than a light without direction.
  lights_ = empty_ ? std::make_shared<CLight>(std::vector<float>{}, std::vector<std::vector<float>>{})
                   : std::make_shared<CLight>(file);
  LoadCameraZones(file);
  ResetCameraEffects();
  ApplyMapFog(file);

  // Player and camera placement.
  float startY = defaultY_;
  // The arrival replaces the default point, and its y becomes the fallback floor height when the
  // scenery has no geometry.
  if (arrival != nullptr) {
    host_.SetPlayerPosition(arrival->arrivalX, arrival->arrivalY, arrival->arrivalZ);
    if (arrival->arrivalFacing != -1) host_.SetPlayerFacing(arrival->arrivalFacing);
    SetCameraPoint(arrival->cameraX, arrival->cameraY, arrival->cameraZ);
    startY = arrival->arrivalY;
  } else {
    host_.SetPlayerPosition(defaultX_, defaultY_, defaultZ_);
    if (defaultFacing_ != -1) host_.SetPlayerFacing(defaultFacing_);
    SetCameraPoint(defaultCameraX_, defaultCameraY_, defaultCameraZ_);
  }

  // Collision frame, or the fallback floor.
  collisionFrame_ = scenery_->CollisionFrame();
  if (collisionFrame_ >= 0) {
    collisionModel_ = scenery_->ModelHandle();
  } else {
    // No report for an empty map, whose missing or empty file was already reported.
    SetUpFallbackFloor(startY, !empty_);
  }

  // Entry scenario.
  const CFieldList scenario(file, "setting", "call_scenario", 2);
  const int scenarioNumber = scenario.Int(0);
  // A negative number only warns; 0 is passed to the host like any other number.
  if (scenarioNumber < 0) {
    ReportContentProblem(place("setting", "call_scenario"), problemSeverity::Warning, placeJoin::Colons,
                         "scenario %d is negative; none is started", scenarioNumber);
  } else {
    CContentRequester asking(file.Place("setting", "call_scenario"));
    host_.CallScenario(scenarioNumber, scenario.Int(1) != 0);
  }

  // Boss map.
  const int bossMap = CFieldList(file, "setting", "boss_map", 1).Int(0);
  // Example: 0 gives index -1 (no boss map) without a warning, 1 gives icon 0, and 17 warns and
  // also gives -1.
  if (bossMap < 0 || bossMap > kMaxBossMap) {
    ReportContentProblem(place("setting", "boss_map"), problemSeverity::Warning, placeJoin::KeyThenText,
                         "%d is outside 0..%d; not a boss map", bossMap, kMaxBossMap);
    bossIndex_ = -1;
  } else {
    bossIndex_ = bossMap - 1;
  }
  if (bossIndex_ == -1) host_.HideBossGauge();
  bossActive_ = false;

  // Music: the level first, so a piece that keeps playing takes the new volume.
  const CFieldList bgm(file, "setting", "playbgm", 2);
  int level = bgm.Int(1);
  // Example: 300 is clamped to 255 and -5 to 0.
  if (level < 0 || level > kMaxBGMLevel) {
    ReportContentProblem(place("setting", "playbgm"), problemSeverity::Warning, placeJoin::Colons,
                         "volume %d is outside 0..%d; clamped", level, kMaxBGMLevel);
    level = std::clamp(level, 0, kMaxBGMLevel);
  }
  SetBGMLevel(level);
  // The new level reaches a piece that is already playing before PlayBGM is asked for the map's
  // piece.
  if (GetCurrentBGMIndex() != -1) ApplyBGMVolume();
  PlayBGM(bgm.Int(0));
}

void CMap::SetUpFallbackFloor(float startY, bool report) {
  VECTOR lo, hi;
  const bool geometry = MV1GetModelBounds(scenery_->ModelHandle(), &lo, &hi);
  // The lowest point of the scenery's bounds, or the start height when the model has no geometry.
  fallbackFloorY_ = geometry ? lo.y : startY;
  if (!report) return;
  ReportContentProblem({path_, sceneryLine_, "setting", "map_visible"}, problemSeverity::Error, placeJoin::Colons,
                       "the scenery has no collision frame \"CA\"; a flat floor at y %g keeps things from falling",
                       static_cast<double>(fallbackFloorY_));
}

floorHit CMap::FloorProbe(float x, float y, float z, float dy) const {
  if (collisionFrame_ >= 0) return vq::FloorProbe(collisionModel_, x, y, z, dy);
  // The tested span runs from 10 above y to 3 past y + dy. Example: y 100, dy -20 gives 110..77,
  // so a floor at 80 hits at 80 and a floor at 70 misses.
  const float a = y + 10.0f, b = y + dy - 3.0f;
  floorHit hit;
  if (std::min(a, b) <= fallbackFloorY_ && fallbackFloorY_ <= std::max(a, b)) {
    hit.hit = true;
    hit.y = fallbackFloorY_;
  }
  return hit;
}

bool CMap::CeilingProbe(float x, float y, float z, float length) const {
  // Without a "CA" frame, ceilings and walls never hit.
  return collisionFrame_ >= 0 && vq::CeilingProbe(collisionModel_, x, y, z, length);
}

bool CMap::SideProbe(float x, float y1, float y2, float z, float reach) const {
  return collisionFrame_ >= 0 && vq::SideProbe(collisionModel_, x, y1, y2, z, reach);
}

CObject* CMap::SlotObject(int k) const { return Resolve(SlotRef(k)); }

const objectRef& CMap::SlotRef(int k) const {
  // The static empty reference lets an out-of-range k still return a reference.
  static const objectRef none;
  return k >= 0 && k < kMapObjectSlots ? slots_[k] : none;
}

void CMap::Update() {
  float px = 0.0f, py = 0.0f, pz = 0.0f;
  host_.PlayerPosition(&px, &py, &pz);
  // FindJump gives the first zone in file order; the request repeats every frame while the player
  // stays in it.
  if (const jumpRecord* jump = jumps_->FindJump(px, py)) host_.RequestMapJump(*jump);
  SelectLights(px, py, *lights_);
  SpawnAppearing(px, py);
  if (bossActive_) UpdateBossGauge();
  host_.SetWater(effects_->FindEffectValue(px, py));
}

void CMap::SpawnAppearing(float px, float py) {
  appearEntry e;
  while (appear_->FindAppearingEntry(px, py, &e)) {
    const objectPreset* preset = LookupPreset(e.name);
    if (preset == nullptr) {
      ReportContentProblem(
          {path_, e.line, CAppearPoint::SectionFor(host_.Difficulty()), "object_" + std::to_string(e.slot)},
          problemSeverity::Warning, placeJoin::Colons, "no object definition \"%s\" is loaded; nothing spawns",
          e.name.c_str());
      continue;
    }
    spawnRecord r;
    r.x = e.x;
    r.y = e.y;
    r.z = e.z;
    r.facing = e.facing;
    r.motion = e.motion;
    r.keepAlive = e.keepAlive;
    CObject* object = host_.Objects().SpawnObject(r, preset);
    // An object whose slot is outside 0..29 still spawns but is not kept in a slot.
    if (object == nullptr || e.slot < 0 || e.slot >= kMapObjectSlots) continue;
    slots_[e.slot] = MakeRef(object);
    // Only slot 0 on a boss map starts the gauge; bossActive_ then makes each Update refresh it.
    if (e.slot == 0 && bossIndex_ != -1) {
      host_.StartBossGauge(bossIndex_, slots_[0]);
      bossActive_ = true;
    }
  }
}

void CMap::UpdateBossGauge() {
  const CObject* boss = Resolve(slots_[0]);
  // A removed boss counts as ended: its storage may already hold another object.
  if (boss == nullptr || boss->Motion().loopstate == 9) {
    host_.SetBossHealth(0);
  } else if (boss->HP > 0) {
    // Positive hit points move the gauge one rolling step; zero or fewer empty it at once.
    host_.RollBossHealth(boss->HP);
  } else {
    host_.SetBossHealth(0);
  }
}

}  // namespace vq
