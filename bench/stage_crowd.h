// The stage benchmarks' world: a player the objects cannot hurt, a silent map host, and the
// crowd of enemies and glowing items spread over the screen around the player.
#pragma once

#include <cstdio>

#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/random.h"
#include "support/null_world.h"

namespace vq::bench {

class BenchPlayer : public vq::test::nullPlayer {
 public:
  BenchPlayer() { invincibility = 1; }
};

// The map's camera and silence; everything else does nothing.
class BenchWorld : public vq::test::nullMapWorld {
 public:
  float SeVolumeFactor() const override { return 0.0f; }
  float VoiceVolumeFactor() const override { return 0.0f; }
};

using BenchHost = vq::test::nullMapHost<BenchPlayer, BenchWorld>;

// `count` objects of the definition `name`, kept alive, within 380 units left and right of
// the player and `spreadY` units from 40 above it, drawn from the seeded generator.
inline void Spawn(vq::CObjectManager& objects, float playerX, float playerY, const char* name, int count,
                  float spreadY) {
  const vq::objectPreset* preset = vq::LookupPreset(name);
  if (preset == nullptr) {
    std::printf("(no object definition %s in the demo content)\n", name);
    return;
  }
  for (int i = 0; i < count; ++i) {
    vq::spawnRecord r;
    r.x = playerX - 380.0f + static_cast<float>(vq::GetRand(760));
    r.y = playerY - 40.0f + static_cast<float>(vq::GetRand(static_cast<int>(spreadY)));
    r.z = static_cast<float>(vq::GetRand(60) - 30);
    r.facing = vq::GetRand(1);
    r.keepAlive = true;
    objects.SpawnObject(r, preset);
  }
}

// 100 enemies and 200 additive glows around the player.
inline void SpawnCrowd(vq::CObjectManager& objects, float playerX, float playerY) {
  Spawn(objects, playerX, playerY, "en_goblin", 50, 20.0f);
  Spawn(objects, playerX, playerY, "en_bat", 25, 200.0f);
  Spawn(objects, playerX, playerY, "en_mage", 25, 20.0f);
  for (const char* glow : {"it_heal_s", "it_magic_s", "it_ammo_m", "it_life"})
    Spawn(objects, playerX, playerY, glow, 50, 300.0f);
}

}  // namespace vq::bench
