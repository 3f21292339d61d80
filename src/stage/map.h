#pragma once
// A loaded map (area) of a stage: "data\map\<name>.srm" with its scenery, lights, fog,
// background picture, music, spawn points, effect zones, jump zones and camera zones,
// and the per-frame zone checks (map jumps, point lights, spawning into the 30 object
// slots, the boss gauge, effect zones). Constructing a CMap loads everything and places
// the player and the camera; the stage play scene owns one at a time and calls Update
// once per frame after the camera update.
//
// Collision: the scenery frame named "CA" is the collision mesh the floor, ceiling and
// side probes test (segments as in object/probes.h). A map without a "CA" frame (also a
// map whose model or file is missing) logs an error naming the map file and gets a
// fallback floor: a flat plane at the lowest point of the scenery's geometry, or, when
// the scenery has no geometry, at the height where the map placed the player. Floor
// probes that cross that height hit it; ceiling and side probes miss. So nothing falls
// without end, and no fall-out rule is needed by the play scene. Maps with "CA" have no
// such plane: what falls past their mesh is left to the object and player rules.
//
// Camera point (spawn position mode 2 of objects): see CameraPoint below.
//
// Every count, slot and index read from the file is bounded where it comes in (named
// limits below); a value outside them is cut or refused with a warning naming the file,
// section and key.
#include <array>
#include <memory>
#include <string>

#include "object/object_ref.h"
#include "object/object_world.h"
#include "stage/jump_point.h"

namespace vq {

class CAppearPoint;
class CDefineFile;
class CEffectPoint;
class CLight;
class CMapHost;
class CModel;

// Object slots of a map: spawn point k (k below this) keeps its object in slot k; slot 0
// is the boss on a boss map.
inline constexpr int kMapObjectSlots = 30;
// `boss_map` k (1..kMaxBossMap) selects boss icon k - 1 of the HUD (16 icons).
inline constexpr int kMaxBossMap = 16;
// Music level of `playbgm` (0..255).
inline constexpr int kMaxBGMLevel = 255;

class CMap {
 public:
  // Loads map `name`. `arrival` is the jump record the player crossed in the previous
  // map (it must stay alive during the construction), or null at a stage start, after a
  // death and after a restart. A name that is empty or holds a path separator or ':'
  // is refused with an error and loads as an empty map.
  CMap(CMapHost& host, const std::string& name, const jumpRecord* arrival);
  ~CMap();
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  // Once per frame: map-jump check, point-light selection, spawning, boss gauge, effect zone.
  void Update();

  // True for a name that stays one file inside "data\map\": not empty, no "\", "/", ":"
  // or NUL byte.
  static bool IsValidMapName(const std::string& name);
  // The content path of a map's file: data\map\<name>.srm.
  static std::string FilePath(const std::string& name);
  // The decimal number of characters 3 and 4 of the name (counting from 1): mp02001 is 2.
  // Not digits gives 0; a negative number is refused (0).
  static int StageNumberOf(const std::string& name);
  // The camera point objects spawn at (position mode 2): the point the camera looks at
  // on the play plane, that is the camera focus plus the camera type's offset, with z 0.
  static void CameraPoint(float* x, float* y, float* z);

  // Collision probes against the "CA" frame (or the fallback floor), for the object
  // engine's world and the player. Segments as in object/probes.h.
  floorHit FloorProbe(float x, float y, float z, float dy) const;
  bool CeilingProbe(float x, float y, float z, float length) const;
  bool SideProbe(float x, float y1, float y2, float z, float reach) const;
  bool HasCollisionFrame() const { return collisionFrame_ >= 0; }
  // Height of the fallback floor (meaningful only without a collision frame).
  float FallbackFloorY() const { return fallbackFloorY_; }

  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  int StageNumber() const { return stage_; }
  // Background picture drawn full-screen behind everything; -1 when none.
  int BackgroundImage() const { return background_; }
  CModel& Scenery() { return *scenery_; }
  CLight& Lights() { return *lights_; }
  CAppearPoint& AppearPoints() { return *appear_; }
  const CJumpPoint& JumpPoints() const { return *jumps_; }
  const CEffectPoint& EffectPoints() const { return *effects_; }

  // The live object of slot k, or null (empty slot, removed object, k out of range).
  CObject* SlotObject(int k) const;
  const objectRef& SlotRef(int k) const;
  // boss_map - 1; -1 when this is not a boss map.
  int BossIndex() const { return bossIndex_; }
  bool BossActive() const { return bossActive_; }

  // Start data of the file's [setting] (default_point, default_camerapoint).
  float DefaultX() const { return defaultX_; }
  float DefaultY() const { return defaultY_; }
  float DefaultZ() const { return defaultZ_; }
  int DefaultFacing() const { return defaultFacing_; }  // -1 keeps
  float DefaultCameraX() const { return defaultCameraX_; }
  float DefaultCameraY() const { return defaultCameraY_; }
  float DefaultCameraZ() const { return defaultCameraZ_; }

 private:
  void Load(const CDefineFile& file, const jumpRecord* arrival);
  void SpawnAppearing(float px, float py);
  void UpdateBossGauge();
  void SetUpFallbackFloor(float startY, bool report);  // report: say that the scenery lacks "CA"

  CMapHost& host_;
  std::string name_;
  std::string path_;
  int sceneryLine_ = 0;  // line of map_visible, for messages
  bool empty_ = false;   // the map file is missing, empty, unreadable or refused (said once)
  int stage_ = 0;
  int background_ = -1;
  int bossIndex_ = -1;
  bool bossActive_ = false;
  std::array<objectRef, kMapObjectSlots> slots_{};
  float defaultX_ = 0, defaultY_ = 0, defaultZ_ = 0;
  int defaultFacing_ = -1;
  float defaultCameraX_ = 0, defaultCameraY_ = 0, defaultCameraZ_ = 0;
  int collisionModel_ = -1;  // the scenery model when it has a "CA" frame
  int collisionFrame_ = -1;
  float fallbackFloorY_ = 0.0f;

  std::shared_ptr<CLight> lights_;
  std::shared_ptr<CAppearPoint> appear_;
  std::shared_ptr<CModel> scenery_;
  std::shared_ptr<CJumpPoint> jumps_;
  std::shared_ptr<CEffectPoint> effects_;
};

}  // namespace vq
