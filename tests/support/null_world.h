#pragma once
// No-op doubles of the player, the world and the player's stage, header-only so that the
// benchmarks can use them without linking the test library. Derive and override only
// what a test or benchmark looks at.
#include <memory>

#include "object/object_manager.h"
#include "object/object_world.h"
#include "object/player_link.h"
#include "player/player_host.h"
#include "stage/map.h"
#include "stage/map_host.h"

namespace vq::test {

// A player that stands where it is put and takes nothing: a 14 x 47 pixel hit box, no
// attack, 100 health. The fields set what the queries answer; every effect does nothing.
class nullPlayer : public CPlayerLink {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;
  playerBox hitBox{-7, 47, 7, 0};
  playerBox attackBox{};
  int attackType = -1, attackPower = 0, attackSerial = 0, invincibility = 0, health = 100;
  const objectPreset* effect = nullptr;

  float PlayerX() const override { return x; }
  float PlayerY() const override { return y; }
  float PlayerZ() const override { return z; }
  void SetPlayerPosition(float nx, float ny, float nz) override { x = nx, y = ny, z = nz; }
  playerBox HitBox() const override { return hitBox; }
  playerBox AttackBox() const override { return attackBox; }
  int AttackType() const override { return attackType; }
  int AttackPower() const override { return attackPower; }
  int AttackSerial() const override { return attackSerial; }
  int Invincibility() const override { return invincibility; }
  int Health() const override { return health; }
  const objectPreset* HitEffectPreset() const override { return effect; }
  bool AddHealth(int) override { return true; }
  void Damage(int, int, int, float, float, float, float, bool) override {}
  void PlayVoice(int) override {}
  void Bounce() override {}
  bool AddLives(int) override { return false; }
  void AddMagic(int) override {}
  void AddAmmo(int) override {}
};

// A world without map geometry: no floor, ceiling or wall anywhere, the camera at the
// origin, score, stage clear and scenarios ignored, full volume.
class nullWorld : public CObjectWorld {
 public:
  floorHit FloorProbe(float, float, float, float) override { return {}; }
  bool CeilingProbe(float, float, float, float) override { return false; }
  bool SideProbe(float, float, float, float, float) override { return false; }
  void CameraPoint(float* x, float* y, float* z) const override { *x = *y = *z = 0.0f; }
  void ShakeCamera(int, int, int) override {}
  void AddScore(int) override {}
  void ClearStage() override {}
  void StartScenario(int, bool) override {}
  float SeVolumeFactor() const override { return 1.0f; }
  float VoiceVolumeFactor() const override { return 1.0f; }
};

// The stage around a player: itself as the world, an object manager the test creates
// once the player exists, and the HUD-hidden flag.
class nullStage : public nullWorld, public CPlayerHost {
 public:
  std::unique_ptr<CObjectManager> objects;
  bool hudHidden = false;

  CObjectWorld& World() override { return *this; }
  CObjectManager& Objects() override { return *objects; }
  bool HudHidden() const override { return hudHidden; }
  void SetHudHidden(bool hidden) override { hudHidden = hidden; }
};

// A world without geometry whose camera is the map's.
class nullMapWorld : public nullWorld {
 public:
  void CameraPoint(float* x, float* y, float* z) const override { CMap::CameraPoint(x, y, z); }
};

// What a map needs from the play scene, with its own player, world and object manager:
// the player goes where the map puts it; scenarios, the weapon select, the boss gauge and
// map jumps are ignored; normal difficulty.
template <class Player = nullPlayer, class World = nullMapWorld>
class nullMapHost : public CMapHost {
 public:
  nullMapHost() : manager(&player, &world) {}
  Player player;
  World world;
  CObjectManager manager;

  void PlayerPosition(float* x, float* y, float* z) const override { *x = player.x, *y = player.y, *z = player.z; }
  void SetPlayerPosition(float x, float y, float z) override { player.SetPlayerPosition(x, y, z); }
  void SetPlayerFacing(int) override {}
  void SetWater(int) override {}
  void CallScenario(int, bool) override {}
  void RunWeaponSelect(int) override {}
  void StartBossGauge(int, objectRef) override {}
  void RollBossHealth(int) override {}
  void SetBossHealth(int) override {}
  void HideBossGauge() override {}
  void RequestMapJump(const jumpRecord&) override {}
  CObjectManager& Objects() override { return manager; }
  int Difficulty() const override { return 1; }
};

}  // namespace vq::test
