#pragma once
// No-op doubles of the world and of the player's stage, header-only so that the
// benchmarks can use them without linking the test library. Derive and override only
// what a test or benchmark looks at.
#include <memory>

#include "object/object_manager.h"
#include "object/object_world.h"
#include "player/player_host.h"

namespace vq::test {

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

}  // namespace vq::test
