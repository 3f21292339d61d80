// The HUD: figures rolling toward their targets, the delayed health bar, digits, the
// weapon wheel and the boss gauge, and what DrawHUD draws.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/save.h"
#include "core/score.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "player/hud.h"
#include "player_fixture.h"

namespace vq::test {
namespace {

// Health drops from 100 to 60. The shown figure falls by 2 each frame, so it reaches 60 after 20
// frames.
TEST_F(PlayerTest, HealthRollsTwoPerFrameWhileTheDelayedBarWaits100Frames) {
  StandAt(0.0f, 0.0f);
  pl_->AddHealth(-40);
  const CHud& hud = pl_->Hud();
  for (int k = 1; k <= 20; ++k) {
    Step();
    EXPECT_EQ(hud.Shown(kFigureHealth), 100 - 2 * k) << "frame " << k;
  }
  // The bar is 240 pixels at full health, so 60 health gives 60 * 240 / 100 = 144.
  EXPECT_EQ(hud.HealthLength(), 60 * 240 / 100);
  // 20 + 79 = 99 frames have now passed since the loss.
  Steps(79);
  EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 100) << "still waiting after 99 frames";
  Step();
  EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 100) << "the 100th frame ends the wait";
  // After the wait the delayed figure falls by 1 each frame, so the 40-point gap takes 40 frames.
  for (int k = 1; k <= 40; ++k) {
    Step();
    EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 100 - k) << "frame " << k;
  }
  EXPECT_EQ(hud.DelayedLength(), 144);
  // Once the delayed figure reaches 60, it stays there.
  Step();
  EXPECT_EQ(hud.Shown(kFigureDelayedHealth), 60);
}

// Each row sets the shown value to from, then rolls toward to once per expected entry. Steps
// smaller than the usual amount are taken whole; for example, a score of 0 rolling to 19 shows 10,
// then 19.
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
  // One CHud serves every row. SetFigure resets each row's starting value, so no row depends on
  // the one before it.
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
  // Rolling 0 to 1000 at 10 per roll takes exactly 100 rolls. The 200 cap ends the loop if the
  // roll stalls.
  while (hud.Shown(kFigureScore) != 1000 && frames < 200) {
    hud.RollFigure(1000, kFigureScore);
    ++frames;
  }
  EXPECT_EQ(frames, 100);
  // The eight digits run from most significant to least, so 1000 is 00001000.
  EXPECT_EQ(hud.ScoreDigits(), (std::array<int, 8>{0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(PlayerTest, ThePlayerRollsScoreAndHighScoreFromTheGameWideValues) {
  StandAt(0.0f, 0.0f);
  currentScore = 1234;
  highScore = 99999;
  // A single frame moves both shown figures only 10 toward their targets.
  Step();
  EXPECT_EQ(pl_->Hud().Shown(kFigureScore), 10);
  EXPECT_EQ(pl_->Hud().Shown(kFigureHighScore), 10);
  // Restart sets the shown figures directly, with no rolling.
  pl_->Restart();
  EXPECT_EQ(pl_->Hud().Shown(kFigureScore), 1234) << "a map change shows them at once";
  // 99999 is padded with leading zeros to eight digits.
  EXPECT_EQ(pl_->Hud().HighScoreDigits(), (std::array<int, 8>{0, 0, 0, 9, 9, 9, 9, 9}));
  EXPECT_EQ(pl_->Hud().AmmoDigits(), (std::array<int, 3>{0, 5, 0}));
  // Adding the difference sets the lives count to exactly 4 whatever it was.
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
  // Setting slots alone does not refresh the wheel, so its icons are unchanged until the reset on
  // the next line.
  EXPECT_EQ(hud.WheelIcon(1), 13) << "a slot's icon shows after the next reset or turn";
  hud.SetWeaponIcon(-1, 0);
  // Position 1 shows the selected slot, position 0 the next slot and position 2 the one before.
  // For slot 0 that gives weapons 4, 0 and 9.
  EXPECT_EQ(hud.WheelIcon(0), 4);
  EXPECT_EQ(hud.WheelIcon(1), 0);
  EXPECT_EQ(hud.WheelIcon(2), 9);
  StandAt(0.0f, 0.0f);
  Step(kChange);
  EXPECT_EQ(hud.SelectedSlot(), 1);
  EXPECT_EQ(hud.WheelIcon(1), 4);
  EXPECT_EQ(hud.WheelIcon(0), 9);
  EXPECT_EQ(hud.WheelIcon(2), 0);
  // A turn lasts 19 frames and moves every picture 38 degrees, from -31 to 7. That is 2 degrees
  // per frame, so 5 frames bring position 0 to -21.
  EXPECT_EQ(hud.WheelCounter(), 19);
  EXPECT_EQ(hud.WheelAngle(0), -31);
  EXPECT_EQ(hud.WheelAngle(1), 7);
  Steps(5);
  EXPECT_EQ(hud.WheelAngle(0), -21);
  // The angles on the next line are the start of a turn again, 38 degrees behind the resting
  // positions.
  Step(kChange);  // halfway: the first turn snaps to its end, the second starts
  EXPECT_EQ(hud.SelectedSlot(), 2);
  const int expected[4] = {-31, 7, 45, 83};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hud.WheelAngle(i), expected[i]) << i;
  // 19 frames at 2 degrees cover the full 38 degrees and reach the resting angles.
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
  // The boss preset has 500 HP. The gauge starts full, 240 pixels long, and steps by a hundredth
  // of 500, which is 5.
  hud.StartBossGauge(3, MakeRef(boss));
  EXPECT_TRUE(hud.BossVisible());
  EXPECT_EQ(hud.BossIndex(), 3);
  EXPECT_EQ(hud.Shown(kFigureBoss), 500);
  EXPECT_EQ(hud.BossLength(), 240);
  EXPECT_EQ(hud.BossStep(), 5);
  EXPECT_EQ(Resolve(hud.Boss()), boss);
  hud.RollFigure(480, kFigureBoss);
  EXPECT_EQ(hud.Shown(kFigureBoss), 495);
  // The length scales the shown value by 240 / 500: 495 gives 237.6, which truncates to 237.
  EXPECT_EQ(hud.BossLength(), static_cast<int>(495.0f * (240.0f / 500.0f)));
  hud.SetFigure(483, kFigureBoss);
  hud.RollFigure(480, kFigureBoss);
  EXPECT_EQ(hud.Shown(kFigureBoss), 480) << "less than a step is taken whole";
  hud.SetFigure(0, kFigureBoss);
  EXPECT_EQ(hud.BossLength(), 0);

  CObject* imp = manager_->SpawnObject(r, LookupPreset("imp"));
  hud.StartBossGauge(1, MakeRef(imp));
  // The step is 0 for the 80-point imp, so the gauge stays full.
  EXPECT_EQ(hud.BossStep(), 0);
  for (int k = 0; k < 10; ++k) hud.RollFigure(10, kFigureBoss);
  EXPECT_EQ(hud.Shown(kFigureBoss), 80) << "with step 0 the gauge stays full";

  // Restarting the gauge on an object marked dead gives an empty gauge.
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
  // An empty object reference still shows the boss gauge, adding its frame and icon but no bar.
  hud.StartBossGauge(0, objectRef{});
  ClearDrawScreen();
  hud.DrawHUD();
  EXPECT_EQ(platform::HeadlessDrawList().size(), 1u + 2 + 1 + 1 + 5 + 8 + 16 + 2)
      << "boss frame and icon; its bar is empty";
}

// One drawn picture as the HUD's layout places it: the sheet and the rectangle of the
// sheet it shows, where it lands on the screen, and its alpha (255: drawn opaque).
struct hudElement {
  // The label used in the trace and failure messages.
  std::string what;
  bool numbers;  // number.png, else gauge.png
  // The source rectangle, in pixels of the sheet chosen by numbers.
  int srcX, srcY, srcW, srcH;
  float x, y;    // top left, or the centre when scaled
  double scale;  // 0: drawn unscaled from its top left
  // Below 255, the quad is expected to use alpha blending with this value.
  int alpha;
};

TEST_F(PlayerTest, DrawHudPutsEveryElementWhereTheLayoutSays) {
  constexpr int kGaugeSize = 512, kNumbersW = 80, kNumbersH = 44;
  WriteData("data/system/gauge.png", MakeBmp(kGaugeSize, kGaugeSize));
  WriteData("data/system/number.png", MakeBmp(kNumbersW, kNumbersH));
  CHud hud;
  hud.SetFigure(50, kFigureHealth);         // bar 120
  hud.SetFigure(75, kFigureDelayedHealth);  // bar 180
  hud.SetFigure(500, kFigureMagic);         // bar 91
  hud.SetFigure(123, kFigureAmmo);
  hud.SetFigure(7, kFigureLives);
  // Every digit of the two rows differs, so rows drawn in each other's place show.
  hud.SetFigure(12345678, kFigureScore);
  hud.SetFigure(87654321, kFigureHighScore);
  hud.SetWeaponIcon(0, 0);
  hud.SetWeaponIcon(1, 4);
  hud.SetWeaponIcon(2, 9);
  hud.SetWeaponIcon(-1, 0);  // wheel icons 4, 0, 9 at angles 7, 45, 83, 121
  spawnRecord r;
  CObject* boss = manager_->SpawnObject(r, LookupPreset("boss"));  // HP 500
  ASSERT_NE(boss, nullptr);
  hud.StartBossGauge(5, MakeRef(boss));
  hud.SetFigure(250, kFigureBoss);  // bar 120

  // Digit rows A, B and C start at y 0, 16 and 32. Each digit is 8 wide, row C is 12 high and the
  // others 16. For example, digit('C', 3) is {24, 32, 8, 12}.
  auto digit = [](char row, int d) {
    const int rowY = row == 'A' ? 0 : row == 'B' ? 16 : 32, height = row == 'C' ? 12 : 16;
    return std::array<int, 4>{8 * d, rowY, 8, height};
  };
  // Icons are 64-pixel cells, eight to a row, from y 384. For example, icon(9) is {64, 448, 64,
  // 64} and icon(5) is {320, 384, 64, 64}.
  auto icon = [](int k) { return std::array<int, 4>{64 * (k % 8), 384 + 64 * (k / 8), 64, 64}; };
  std::vector<hudElement> want;
  // The defaults mean unscaled and opaque, placed by the top left corner.
  auto add = [&](const std::string& what, bool numbers, std::array<int, 4> src, float x, float y, double scale = 0,
                 int alpha = 255) {
    want.push_back({what, numbers, src[0], src[1], src[2], src[3], x, y, scale, alpha});
  };
  add("frame", false, {0, 0, 512, 95}, 0, 0);
  add("delayed health bar", false, {0, 289, 180, 15}, 155, 26);
  add("health bar", false, {0, 97, 120, 15}, 155, 26);
  add("magic bar", false, {0, 112, 91, 15}, 158, 37);
  add("wheel disc", false, {0, 128, 128, 122}, -55, -55);
  const int ammo[3] = {1, 2, 3};
  for (int k = 0; k < 3; ++k) add("ammunition digit " + std::to_string(k), true, digit('A', ammo[k]), 23 + 8 * k, 8);
  const int lives[2] = {0, 7};
  for (int k = 0; k < 2; ++k) add("lives digit " + std::to_string(k), true, digit('B', lives[k]), 156 + 8 * k, 50);
  struct wheelEntry {
    int angle;
    double backScale;
    int icon;
    double iconScale;
    int alpha;
  };
  // The entry at 45 degrees is the selected slot: background at full scale and an opaque icon. The
  // others are at 0.6 and alpha 77.
  const wheelEntry wheel[4] = {
      {7, 0.6, 4, 0.39, 77}, {45, 1.0, 0, 0.6, 255}, {83, 0.6, 9, 0.44, 77}, {121, 0.6, 4, 0.39, 77}};
  for (int i = 0; i < 4; ++i) {
    // Each picture is centred on a circle of radius 56 around (8, 8). At 45 degrees that centre is
    // about (47.6, 47.6).
    const double a = wheel[i].angle * 3.14159265358979 / 180.0;
    const float x = static_cast<float>(8 + 56 * std::cos(a)), y = static_cast<float>(8 + 56 * std::sin(a));
    add("wheel background " + std::to_string(i), false, {128, 128, 63, 63}, x, y, wheel[i].backScale);
    add("wheel icon " + std::to_string(i), false, icon(wheel[i].icon), x, y, wheel[i].iconScale, wheel[i].alpha);
  }
  const std::string score = "12345678", best = "87654321";
  for (int k = 0; k < 8; ++k) {
    // The score row is drawn at y 12 and the high score row at y 0, both starting at x 225.
    add("score digit " + std::to_string(k), true, digit('C', score[k] - '0'), 225 + 8 * k, 12);
    add("high score digit " + std::to_string(k), true, digit('C', best[k] - '0'), 225 + 8 * k, 0);
  }
  add("boss frame", false, {0, 305, 512, 80}, 288, 405);
  add("boss health bar", false, {0, 97, 120, 15}, 483, 440);
  add("boss icon", false, icon(5), 730, 410);

  ClearDrawScreen();
  hud.DrawHUD();
  const std::vector<platform::Quad2D>& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), want.size()) << "every element once, nothing else";
  // The first quad is the frame, which the check on drawnAt[0] confirms, so its texture stands for
  // gauge.png.
  const std::uint32_t gaugeTexture = quads.front().texture;
  auto lo = [](const float* v) { return *std::min_element(v, v + 4); };
  auto hi = [](const float* v) { return *std::max_element(v, v + 4); };
  std::vector<int> drawnAt;
  for (const hudElement& e : want) {
    SCOPED_TRACE(e.what);
    // A scaled element's x and y are its centre. For example, the 63-pixel background at 45
    // degrees and scale 1.0 has its left edge at about 47.6 - 31.5 = 16.1.
    const float w = e.scale == 0 ? static_cast<float>(e.srcW) : static_cast<float>(e.srcW * e.scale);
    const float h = e.scale == 0 ? static_cast<float>(e.srcH) : static_cast<float>(e.srcH * e.scale);
    const float left = e.scale == 0 ? e.x : e.x - w / 2, top = e.scale == 0 ? e.y : e.y - h / 2;
    int found = -1, matches = 0;
    // Quads are matched by their box to within 0.5 pixel. The two health bars share a corner but
    // differ in width, 120 against 180, so each still matches once.
    for (std::size_t i = 0; i < quads.size(); ++i) {
      const platform::Quad2D& q = quads[i];
      if (std::abs(lo(q.x) - left) < 0.5f && std::abs(lo(q.y) - top) < 0.5f && std::abs(hi(q.x) - lo(q.x) - w) < 0.5f &&
          std::abs(hi(q.y) - lo(q.y) - h) < 0.5f) {
        found = static_cast<int>(i);
        ++matches;
      }
    }
    ASSERT_EQ(matches, 1) << "drawn once at (" << left << ", " << top << "), " << w << " x " << h;
    drawnAt.push_back(found);
    const platform::Quad2D& q = quads[found];
    EXPECT_EQ(q.texture != gaugeTexture, e.numbers) << (e.numbers ? "from number.png" : "from gauge.png");
    const float sheetW = e.numbers ? kNumbersW : kGaugeSize, sheetH = e.numbers ? kNumbersH : kGaugeSize;
    // Texture coordinates multiplied by the sheet size give back the source rectangle in pixels.
    EXPECT_EQ(std::lround(lo(q.u) * sheetW), e.srcX);
    EXPECT_EQ(std::lround(lo(q.v) * sheetH), e.srcY);
    EXPECT_EQ(std::lround((hi(q.u) - lo(q.u)) * sheetW), e.srcW);
    EXPECT_EQ(std::lround((hi(q.v) - lo(q.v)) * sheetH), e.srcH);
    if (e.alpha == 255) {
      EXPECT_EQ(q.blendMode, DX_BLENDMODE_NOBLEND);
    } else {
      EXPECT_EQ(q.blendMode, DX_BLENDMODE_ALPHA);
      EXPECT_EQ(q.blendValue, e.alpha);
    }
  }
  ASSERT_EQ(drawnAt.size(), want.size());
  EXPECT_EQ(drawnAt[0], 0) << "the frame is drawn first, under everything";
  // The delayed bar comes before the health bar in the list, so the health bar is drawn over it.
  EXPECT_LT(drawnAt[1], drawnAt[2]) << "the health bar over the delayed one";

  // Without a boss the gauge's three pictures are not drawn.
  hud.HideBossGauge();
  ClearDrawScreen();
  hud.DrawHUD();
  // Hiding removes the boss frame, bar and icon, which are the last three expected elements.
  EXPECT_EQ(platform::HeadlessDrawList().size(), want.size() - 3);
}

}  // namespace
}  // namespace vq::test
