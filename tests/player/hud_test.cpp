// The HUD: figures rolling toward their targets, the delayed health bar, digits, the
// weapon wheel and the boss gauge, and what DrawHUD draws.
#include "core/save.h"
#include "core/score.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "player/hud.h"
#include "player_fixture.h"

namespace vq::test {
namespace {

TEST_F(PlayerTest, HealthRollsTwoPerFrameWhileTheDelayedBarWaits100Frames) {
  StandAt(0.0f, 0.0f);
  pl_->AddHealth(-40);
  const CHud& hud = pl_->Hud();
  for (int k = 1; k <= 20; ++k) {
    Step();
    EXPECT_EQ(hud.Shown(kFigureHealth), 100 - 2 * k) << "frame " << k;
  }
  EXPECT_EQ(hud.HealthLength(), 60 * 240 / 100);
  Steps(79);
  EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 100) << "still waiting after 99 frames";
  Step();
  EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 100) << "the 100th frame ends the wait";
  for (int k = 1; k <= 40; ++k) {
    Step();
    EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 100 - k) << "frame " << k;
  }
  EXPECT_EQ(hud.DelayedLength(), 144);
  Step();
  EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 60);
}

TEST_F(PlayerTest, CountersRollTowardTheirTargets) {
  struct row {
    const char* name;
    int figure, from, to;
    std::vector<int> shown;  // after each roll
  };
  const std::vector<row> rows = {
      {"score +1000 rolls by 10", kFigureScore, 0, 1000, {10, 20, 30}},
      {"score +5 shows at once", kFigureScore, 0, 5, {5, 5}},
      {"score +19 then the rest", kFigureScore, 0, 19, {10, 19}},
      {"magic down by 10", kFigureMagic, 1000, 975, {990, 980, 975}},
      {"ammunition one per frame", kFigureAmmo, 50, 47, {49, 48, 47, 47}},
      {"health by 2, the last unit at once", kFigureHealth, 100, 95, {98, 96, 95}},
      {"delayed health one per frame up", kFigureDelayedHealth, 10, 12, {11, 12, 12}},
  };
  CHud hud;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    hud.SetFigure(r.from, r.figure);
    std::vector<int> got;
    for (size_t k = 0; k < r.shown.size(); ++k) {
      hud.RollFigure(r.to, r.figure);
      got.push_back(hud.Shown(r.figure));
    }
    EXPECT_EQ(got, r.shown);
  }
  hud.SetFigure(0, kFigureScore);
  int frames = 0;
  while (hud.Shown(kFigureScore) != 1000 && frames < 200) {
    hud.RollFigure(1000, kFigureScore);
    ++frames;
  }
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(hud.ScoreDigits(), (std::array<int, 8>{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(PlayerTest, ThePlayerRollsScoreAndHighScoreFromTheGameWideValues) {
  StandAt(0.0f, 0.0f);
  currentScore = 1234;
  highScore = 99999;
  Step();
  EXPECT_EQ(pl_->Hud().Shown(kFigureScore), 10);
  EXPECT_EQ(pl_->Hud().Shown(kFigureHighScore), 10);
  pl_->Restart();
  EXPECT_EQ(pl_->Hud().Shown(kFigureScore), 1234) << "a map change shows them at once";
  EXPECT_EQ(pl_->Hud().HighScoreDigits(), (std::array<int, 8>{0, 0, 0, 9, 9, 9, 9, 9}));
  EXPECT_EQ(pl_->Hud().AmmoDigits(), (std::array<int, 3>{0, 5, 0}));
  pl_->AddLives(4 - pl_->Lives());
  EXPECT_EQ(pl_->Hud().LivesDigits(), (std::array<int, 2>{0, 4}));
  pl_->AddLives(3);
  EXPECT_EQ(pl_->Hud().LivesDigits(), (std::array<int, 2>{0, 7}));
}

TEST_F(PlayerTest, WheelTurnsInNineteenFramesAndAQuickSecondPressSnapsTheFirst) {
  CHud& hud = pl_->Hud();
  pl_->SetWeapon(0, 0);
  pl_->SetWeapon(1, 4);
  pl_->SetWeapon(2, 9);
  EXPECT_EQ(hud.WheelIcon(1), 13) << "a slot's icon shows after the next reset or turn";
  hud.SetWeaponIcon(-1, 0);
  EXPECT_EQ(hud.WheelIcon(0), 4);
  EXPECT_EQ(hud.WheelIcon(1), 0);
  EXPECT_EQ(hud.WheelIcon(2), 9);
  StandAt(0.0f, 0.0f);
  Step(kChange);
  EXPECT_EQ(hud.SelectedSlot(), 1);
  EXPECT_EQ(hud.WheelIcon(1), 4);
  EXPECT_EQ(hud.WheelIcon(0), 9);
  EXPECT_EQ(hud.WheelIcon(2), 0);
  EXPECT_EQ(hud.WheelCounter(), 19);
  EXPECT_EQ(hud.WheelAngle(0), -31);
  EXPECT_EQ(hud.WheelAngle(1), 7);
  Steps(5);
  EXPECT_EQ(hud.WheelAngle(0), -21);
  Step(kChange);  // halfway: the first turn snaps to its end, the second starts
  EXPECT_EQ(hud.SelectedSlot(), 2);
  const int expected[4] = {-31, 7, 45, 83};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hud.WheelAngle(i), expected[i]) << i;
  Steps(19);
  const int rest[4] = {7, 45, 83, 121};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hud.WheelAngle(i), rest[i]) << i;
  EXPECT_EQ(hud.WheelCounter(), 0);
  Step(kChange);
  EXPECT_EQ(hud.SelectedSlot(), 0) << "three turns come back to slot 0";
  EXPECT_EQ(hud.WheelIcon(1), 0);
}

TEST_F(PlayerTest, BossGaugeScalesToTheBossAndStepsByAHundredth) {
  CHud hud;
  spawnRecord r;
  CObject* boss = manager_->SpawnObject(r, LookupPreset("boss"));
  ASSERT_NE(boss, nullptr);
  hud.StartBossGauge(3, MakeRef(boss));
  EXPECT_TRUE(hud.BossVisible());
  EXPECT_EQ(hud.BossIndex(), 3);
  EXPECT_EQ(hud.Shown(kFigureBoss), 500);
  EXPECT_EQ(hud.BossLength(), 240);
  EXPECT_EQ(hud.BossStep(), 5);
  EXPECT_EQ(Resolve(hud.Boss()), boss);
  hud.RollFigure(480, kFigureBoss);
  EXPECT_EQ(hud.Shown(kFigureBoss), 495);
  EXPECT_EQ(hud.BossLength(), static_cast<int>(495.0f * (240.0f / 500.0f)));
  hud.SetFigure(483, kFigureBoss);
  hud.RollFigure(480, kFigureBoss);
  EXPECT_EQ(hud.Shown(kFigureBoss), 480) << "less than a step is taken whole";
  hud.SetFigure(0, kFigureBoss);
  EXPECT_EQ(hud.BossLength(), 0);

  CObject* imp = manager_->SpawnObject(r, LookupPreset("imp"));
  hud.StartBossGauge(1, MakeRef(imp));
  EXPECT_EQ(hud.BossStep(), 0);
  for (int k = 0; k < 10; ++k) hud.RollFigure(10, kFigureBoss);
  EXPECT_EQ(hud.Shown(kFigureBoss), 80) << "with step 0 the gauge stays full";

  imp->dead = true;
  hud.StartBossGauge(1, MakeRef(imp));
  EXPECT_EQ(hud.Shown(kFigureBoss), 0) << "a boss already dead gives an empty gauge";
  hud.HideBossGauge();
  EXPECT_FALSE(hud.BossVisible());
}

TEST_F(PlayerTest, DrawHudDrawsTheBarsAtTheirLengths) {
  // A gauge picture and digits, so that the cut pictures exist.
  WriteData("data/system/gauge.png", MakeBmp(512, 512));
  WriteData("data/system/number.png", MakeBmp(80, 44));
  CHud hud;
  hud.SetFigure(50, kFigureHealth);
  hud.SetFigure(100, kFigureDelayedHealth);
  hud.SetFigure(500, kFigureMagic);
  ClearDrawScreen();
  hud.DrawHUD();
  const auto& quads = platform::HeadlessDrawList();
  // Frame, two health bars, magic, disc, 3 + 2 digits, 4 x 2 wheel pictures, 16 digits.
  EXPECT_EQ(quads.size(), 1u + 2 + 1 + 1 + 5 + 8 + 16);
  hud.StartBossGauge(0, objectRef{});
  ClearDrawScreen();
  hud.DrawHUD();
  EXPECT_EQ(platform::HeadlessDrawList().size(), 1u + 2 + 1 + 1 + 5 + 8 + 16 + 2)
      << "boss frame and icon; its bar is empty";
}

}  // namespace
}  // namespace vq::test
