// The demo's stage 0 end to end, headless: the autopilot (it reads the stage and presses
// the pad: walks to the exit, answers the scenarios, attacks what is ahead, jumps over what
// blocks it) plays the stage scene by itself, from the first map to the stage goal and the
// result screen. The whole game through the executable is tests/game/autoplay_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "core/score.h"
#include "core/sintable.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "app/autopilot.h"
#include "game/game.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "core/scene_links.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "support/marker_scene.h"
#include "support/test_support.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

TEST(DemoStageTest, AutopilotClearsStage0AndReachesTheResult) {
  const fs::path game = VQ_DEMO_GAME_DIR;
  if (!fs::exists(game / "data" / "define" / "obj_common.txt")) GTEST_SKIP() << "demo content not assembled";
  // A data root of links into the demo, so the save file lands in the temporary folder.
  test::TempDir dir;
  fs::create_directories(dir.path() / "data");
  for (const fs::directory_entry& e : fs::directory_iterator(game / "data")) {
    if (e.path().filename() != "savedata.dat") fs::create_symlink(e.path(), dir.path() / "data" / e.path().filename());
  }
  SetDataRoot(dir.path().string());
  test::StartHeadlessPlatform();
  session.Reset();
  BuildSinTable();
  SRand(3);
  LoadObjectDefinitions(-1);
  LoadCameraTypes("data\\define\\camtype.prs");
  ApplyCameraType(0);
  LoadBGMList();
  LoadMacros();
  ResetInput();
  test::RegisterMarkers({SceneId::Title, SceneId::GameOver, SceneId::Ending});
  std::vector<int> weaponSelects;
  CGame::SetWeaponSelectRunner([&](CPlayer&, int stage) { weaponSelects.push_back(stage); });

  CAutopilot pilot;
  int frame = 0, deaths = 0, lastLives = -1, resultFrames = 0;
  bool reachedSecondMap = false;
  std::string lastMap;
  float furthest = 0;
  CGame::SetFrameObserver([&](CGame& g) {
    ++frame;
    if (g.InResultScreen()) {
      ++resultFrames;
      platform::HeadlessDevices().padBits = pilot.NextInGame(g);
      return;
    }
    if (g.Map().Name() == "mp00002") reachedSecondMap = true;
    if (lastLives >= 0 && g.Player().Lives() < lastLives) ++deaths;
    lastLives = g.Player().Lives();
    if (g.Map().Name() != lastMap) furthest = 0;
    lastMap = g.Map().Name();
    furthest = std::max(furthest, g.Player().X());
    // Stage 1 has begun: the run is over.
    if (g.StageNumber() == 1 && g.MapLoads() > 1 && !g.Leaving()) g.LeaveToTitle();
    if (frame > 20000 && !g.Leaving()) {
      ADD_FAILURE() << "no stage result after 20000 frames; map " << lastMap << ", furthest x " << furthest;
      g.LeaveToTitle();
    }
    platform::HeadlessDevices().padBits = pilot.NextInGame(g);
  });

  std::unique_ptr<CScene> next;
  {
    CGame stage(0);
    next = stage.Run();
  }
  CGame::SetFrameObserver(nullptr);
  CGame::SetWeaponSelectRunner(nullptr);
  const test::CMarkerScene* marker = test::Marker(next);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->id, SceneId::Title);
  EXPECT_TRUE(reachedSecondMap) << "the village gate's scenario jumps to mp00002";
  EXPECT_EQ(resultFrames, 550 + 87) << "the stage result was shown in full";
  EXPECT_EQ(weaponSelects, std::vector<int>({1})) << "the result leads to stage 1's weapon select";
  EXPECT_GT(currentScore, 30000) << "the bonuses were added";
  EXPECT_EQ(stageReached, 1) << "the save holds stage 1";
  std::printf("stage 0 cleared in %d frames with %d deaths\n", frame, deaths);
  SetDataRoot(".");
}

}  // namespace
}  // namespace vq
