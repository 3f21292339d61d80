// The demo's player content: the sheet, sounds, voices, HUD pictures and the object
// definitions the player spawns are all there, and every ability runs on them without
// a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/input.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "player/player.h"
#include "support/null_world.h"
#include "support/test_support.h"

namespace vq::test {
namespace {

// A floor plane at height 0 everywhere.
class FlatStage : public nullStage {
 public:
  floorHit FloorProbe(float, float y, float, float dy) override {
    floorHit h;
    h.hit = 0.0f <= y + 10.0f && 0.0f >= y + dy - 3.0f;
    return h;
  }
};

TEST(DemoPlayerTest, EveryAbilityRunsOnTheDemoContentWithoutAWarning) {
  const std::string game = VQ_DEMO_GAME_DIR;
  if (!StartOnDemoContent(game, 3)) GTEST_SKIP() << "demo content not assembled in " << game;
  // The sink is set before the common definitions load, so "loading" covers them too.
  std::vector<std::string> log;
  SetLogSink([&](LogLevel, const std::string& line) { log.push_back(line); });
  LoadObjectDefinitions(-1);
  ResetInput();
  UpdateInput();
  {
    FlatStage stage;
    auto player = std::make_unique<CPlayer>(stage);
    stage.objects = std::make_unique<CObjectManager>(player.get(), &stage);
    EXPECT_TRUE(log.empty()) << "loading: " << log.front();

    const auto frame = [&](std::uint32_t pad) {
      platform::HeadlessDevices().padBits = pad;
      UpdateInput();
      player->CheckDeath();
      player->Draw();
      player->Animate();
      player->Control();
      player->Act();
      player->UpdateAttackBox();
      player->UpdateHitBox();
      stage.objects->SortObjectsByDepth();
      stage.objects->UpdateObjects();
      player->Hud().DrawHUD();
    };
    const std::uint32_t down = 1, up = 8, right = 4, attack = 16, jump = 32, sub = 64, change = 128;
    const std::vector<std::vector<std::uint32_t>> script = {
        {attack},                                   // swing
        {up | attack},                              // special (its shot at the fifth cell)
        {down | jump, 0, 0, attack},                // back hop and hop attack
        {jump, 0, 0, 0, down | jump},               // dive kick
        {jump, 0, 0, 0, 0, 0, 0, 0, jump, attack},  // flight and its shot
    };
    for (const auto& moves : script) {
      for (std::uint32_t pad : moves) frame(pad);
      for (int k = 0; k < 90; ++k) frame(k % 2 ? right : 0);
      player->AddMagic(1000);
    }
    int spawnedWeapons = 0;
    for (int type : {0, 4, 9, 10, 11, 14, 15}) {
      SCOPED_TRACE(type);
      player->SetWeapon(0, type);
      player->SetWeaponCooldown(-1);
      player->Hud().SetWeaponIcon(-1, 0);
      player->AddAmmo(999);
      const int before = player->Ammo();
      frame(0);
      frame(sub);
      for (int k = 0; k < 60; ++k) frame(0);
      EXPECT_LT(player->Ammo(), before);
      ++spawnedWeapons;
      player->SetSummon(false);
    }
    frame(change);
    EXPECT_EQ(spawnedWeapons, 7);
    EXPECT_TRUE(log.empty()) << "playing: " << log.front();
    stage.objects.reset();
  }
  SetLogSink(nullptr);
  ClearObjectDefinitions();
  PlatformEnd();
}

}  // namespace
}  // namespace vq::test
