// The demo's stage 0 end to end, headless: a scripted player (it reads the stage and
// presses the pad: walks right, answers the scenarios, attacks what is ahead, jumps over
// what blocks it) plays from the first map to the stage goal and the result screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "core/score.h"
#include "core/sintable.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "game/game.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "scenes/scene_links.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "support/test_support.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRight = 1u << 2, kAttack = 1u << 4, kJump = 1u << 5;

class CMarker final : public CScene {
 public:
  explicit CMarker(SceneId id) : id(id) {}
  std::unique_ptr<CScene> Run() override { return nullptr; }
  SceneId id;
};

// Reads the stage each frame and chooses the pad word of the next.
class CStageBot {
 public:
  std::uint32_t Next(CGame& game, int frame) {
    const CPlayer& p = game.Player();
    std::uint32_t word = 0;
    if (CScenario* s = game.Scenarios().Scenario(); s != nullptr && s->ControlsOff()) {
      // Answer the script's pauses: a fresh attack press every other frame.
      return frame % 2 == 0 ? kAttack : 0;
    }
    word |= kRight;
    // Attack whatever hostile stands close ahead.
    for (const CObject& o : game.Objects().Objects()) {
      if (o.friendly || o.dead || o.preset == nullptr) continue;
      if (o.preset->name.rfind("en_", 0) != 0 && o.preset->name.rfind("boss", 0) != 0) continue;
      const float dx = o.x - p.X(), dy = o.y - p.Y();
      if (dx > -20 && dx < 110 && std::fabs(dy) < 90) {
        if (frame % 8 == 0) word |= kAttack;
      }
    }
    // Stuck: jump (a fresh press, held for a while for the full height).
    xs_.push_back(p.X());
    if (xs_.size() > 20) xs_.pop_front();
    if (jumpHold_ > 0) {
      --jumpHold_;
      word |= kJump;
    } else if (xs_.size() == 20 && std::fabs(xs_.back() - xs_.front()) < 4.0f && cooldown_ == 0) {
      jumpHold_ = 14;
      cooldown_ = 30;
    }
    if (cooldown_ > 0) --cooldown_;
    return word;
  }

 private:
  std::deque<float> xs_;
  int jumpHold_ = 0;
  int cooldown_ = 0;
};

TEST(DemoStageTest, ScriptedRunClearsStage0AndReachesTheResult) {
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
  settings = gameSettings{};
  highScore = 0;
  stageReached = 0;
  gameCleared = false;
  BuildSinTable();
  SRand(3);
  LoadObjectDefinitions(-1);
  LoadCameraTypes("data\\define\\camtype.prs");
  ApplyCameraType(0);
  LoadBGMList();
  LoadMacros();
  ResetInput();
  for (SceneId id : {SceneId::Title, SceneId::GameOver, SceneId::Ending}) {
    RegisterScene(id, [id](int) -> std::unique_ptr<CScene> { return std::make_unique<CMarker>(id); });
  }
  std::vector<int> weaponSelects;
  CGame::SetWeaponSelectRunner([&](CPlayer&, int stage) { weaponSelects.push_back(stage); });

  CStageBot bot;
  int frame = 0, deaths = 0, lastLives = -1, resultFrames = 0;
  bool reachedSecondMap = false;
  std::string lastMap;
  float furthest = 0;
  CGame::SetFrameObserver([&](CGame& g) {
    ++frame;
    if (g.InResultScreen()) {
      ++resultFrames;
      platform::HeadlessDevices().padBits = 0;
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
    platform::HeadlessDevices().padBits = bot.Next(g, frame);
  });

  std::unique_ptr<CScene> next;
  {
    CGame stage(0);
    next = stage.Run();
  }
  CGame::SetFrameObserver(nullptr);
  CGame::SetWeaponSelectRunner(nullptr);
  auto* marker = dynamic_cast<CMarker*>(next.get());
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
