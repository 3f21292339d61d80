// The weapon select on the headless backend: the offers of each stage, choosing and
// refusing, cancelling, the OK button, the slide-in that keeps input out for 210 frames,
// and what the frames draw.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "platform/file.h"
#include "object/object_manager.h"
#include "platform/graphics.h"
#include "player/player.h"
#include "scene_test_support.h"
#include "scenes/weapon_select.h"
#include "support/null_world.h"
#include "support/test_support.h"

namespace vq {
namespace {

using test::kCancel;
using test::kDecide;
using test::kLeft;
using test::kRight;
using Slots = std::array<int, CWeaponSelect::kSlots>;

constexpr int kEmpty = CWeaponSelect::kNoWeapon;
constexpr std::uint32_t D = kDecide, C = kCancel, L = kLeft, R = kRight;

class WeaponSelectTest : public test::SceneTest {
 protected:
  // Plays the screen for stage with these pad words from frame 211 on (the first frame that
  // takes input); gives the slots handed over.
  Slots Choose(int stage, std::vector<std::uint32_t> input) {
    return ChooseFrom(CWeaponSelect::kSlideFrames, stage, std::move(input));
  }
  // The same with the input starting after `idle` frames.
  Slots ChooseFrom(int idle, int stage, std::vector<std::uint32_t> input) {
    test::ReplayWords(dir_.path(), test::After(idle, input));
    test::Watchdog watchdog;
    CWeaponSelect select(nullptr, stage);
    EXPECT_EQ(select.Run(), nullptr) << "the weapon select leads nowhere; the play scene goes on";
    return select.Chosen();
  }
};

TEST_F(WeaponSelectTest, EachStageOffersItsWeaponsInOrder) {
  const std::vector<std::vector<int>> byStage = {
      {},                            // stage 0 has no weapon select
      {14, 15},                      // 1
      {14, 15, 9},                   // 2
      {14, 15, 9},                   // 3
      {14, 15, 9},                   // 4
      {14, 15, 9, 10, 0},            // 5
      {14, 15, 9, 10, 0, 4},         // 6
      {14, 15, 9, 10, 0, 4, 11},     // 7
      {14, 15, 9, 10, 0, 4, 11},     // 8
      {8, 14, 15, 9, 10, 0, 4, 11},  // 9
      {},                            // 10: outside the game
  };
  for (int stage = 0; stage < static_cast<int>(byStage.size()); ++stage) {
    CWeaponSelect select(nullptr, stage);
    std::vector<int> offered;
    for (int j = 0; j < select.OfferCount(); ++j) offered.push_back(select.OfferedWeapon(j));
    EXPECT_EQ(offered, byStage[stage]) << "stage " << stage;
    EXPECT_EQ(select.Chosen(), (Slots{kEmpty, kEmpty, kEmpty})) << "stage " << stage;
  }
  CWeaponSelect negative(nullptr, -1);
  EXPECT_EQ(negative.OfferCount(), 0);
}

TEST_F(WeaponSelectTest, ChoosingAndRefusing) {
  struct Case {
    const char* what;
    int stage;
    std::vector<std::uint32_t> input;
    Slots slots;
  };
  const std::vector<Case> cases = {
      {"OK with nothing chosen hands over three empty slots", 5, {L, 0, D}, {kEmpty, kEmpty, kEmpty}},
      {"decide takes the offer under the cursor", 5, {D, 0, L, 0, D}, {14, kEmpty, kEmpty}},
      {"a taken offer is refused", 5, {D, 0, D, 0, L, 0, D}, {14, kEmpty, kEmpty}},
      {"slots fill in the order chosen", 5, {R, 0, R, 0, D, 0, L, 0, D, 0, L, 0, L, 0, D}, {9, 15, kEmpty}},
      {"a third choice moves the cursor to OK", 5, {D, 0, R, 0, D, 0, R, 0, D, 0, D}, {14, 15, 9}},
      {"with three chosen left and right do nothing", 5, {D, 0, R, 0, D, 0, R, 0, D, 0, L, 0, R, 0, D}, {14, 15, 9}},
      {"left on the first offer goes to OK", 5, {L, 0, D}, {kEmpty, kEmpty, kEmpty}},
      {"right on OK goes to the first offer", 5, {L, 0, R, 0, D, 0, L, 0, D}, {14, kEmpty, kEmpty}},
      {"right from the last offer reaches OK", 1, {R, 0, R, 0, D}, {kEmpty, kEmpty, kEmpty}},
      {"a held right moves once", 5, {R, R, R, 0, D, 0, L, 0, L, 0, D}, {15, kEmpty, kEmpty}},
      // Cancel: the latest slot empties first, and its offer can be chosen again.
      {"cancel empties the latest slot", 5, {D, 0, R, 0, D, 0, C, 0, R, 0, D, 0, L, 0, L, 0, L, 0, D}, {14, 9, kEmpty}},
      {"a cancelled offer can be chosen again",
       5,
       {D, 0, R, 0, D, 0, C, 0, C, 0, D, 0, L, 0, D, 0, L, 0, D},
       {15, 14, kEmpty}},
      {"cancel after three choices reopens the list",
       5,
       {D, 0, R, 0, D, 0, R, 0, D, 0, C, 0, L, 0, D, 0, L, 0, D},
       {14, 15, 0}},
      {"cancel with nothing chosen does nothing", 5, {C, 0, C, 0, L, 0, D}, {kEmpty, kEmpty, kEmpty}},
      {"the last stage offers the shield first", 9, {D, 0, L, 0, D}, {8, kEmpty, kEmpty}},
      {"a stage without offers has only OK", 12, {D}, {kEmpty, kEmpty, kEmpty}},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.stage, c.input), c.slots) << c.what;
}

// The stage's script (105 for stage 5) holds the cursor until it ends or hands the controls
// back; input starts on frame 211, while each script still waits at its first blocking line.
TEST_F(WeaponSelectTest, ItsScriptLocksTheCursorUntilItEndsOrHandsTheControlsBack) {
  const char* kTakeBack = "player_control_on\nwait,230\nplayer_control_off\npause\nend\n";
  // Input from frame 211, then from frame 241.
  auto Then = [](std::vector<std::uint32_t> first, const std::vector<std::uint32_t>& later) {
    first.resize(30, 0);
    first.insert(first.end(), later.begin(), later.end());
    return first;
  };
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::uint32_t> input;
    Slots slots;
  };
  const std::vector<Case> cases = {
      {"the press that ends the script's pause takes no weapon",
       "m,Choose@wisely\npause\nend\n",
       {D, 0, L, 0, D},
       {kEmpty, kEmpty, kEmpty}},
      {"the cursor does not move while the script holds it",
       "m,Choose\npause\nend\n",
       {R, 0, R, 0, D, 0, D, 0, L, 0, D, 0, L, 0, L, 0, D},  // the tail ends the screen whatever went wrong
       {14, kEmpty, kEmpty}},
      {"player_control_on after the pause frees the cursor while the script goes on",
       "pause\nplayer_control_on\nm,go\nwait,36000\nend\n",
       {D, 0, R, 0, D, 0, L, 0, L, 0, D},
       {15, kEmpty, kEmpty}},
      {"a script that hands the controls back at once never locks (the demo's scripts)",
       "player_control_on\nm,Choose@wisely\nwait,36000\nend\n",
       {R, 0, D, 0, L, 0, L, 0, D},
       {15, kEmpty, kEmpty}},
      // Script frame 1 starts the wait; the pause holds the controls from frame 233 on, and the
      // input after the idle words comes on frame 241.
      {"player_control_off takes the cursor again until its pause is passed",
       kTakeBack,
       Then({R, 0, D}, {R, 0, D, 0, L, 0, D, 0, L, 0, D, 0, D}),
       {15, 14, kEmpty}},
      {"cancel (the jump button) that passes the pause gives nothing back",
       kTakeBack,
       Then({D}, {C, 0, L, 0, D}),
       {14, kEmpty, kEmpty}},
  };
  for (const Case& c : cases) {
    test::WriteFile(dir_.path() / "data" / "scenario" / "105.sce", c.script);
    EXPECT_EQ(Choose(5, c.input), c.slots) << c.what;
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(buttonBlocked[bit], 0) << c.what << ": bit " << bit << " left blocked";
  }
}

// The screen slides in for 210 frames; a press on frame 210 is lost, one on 211 is taken.
TEST_F(WeaponSelectTest, InputIsTakenFromFrame211) {
  EXPECT_EQ(ChooseFrom(CWeaponSelect::kSlideFrames - 1, 5, {D, 0, L, 0, D}), (Slots{kEmpty, kEmpty, kEmpty}))
      << "decide on frame 210";
  EXPECT_EQ(ChooseFrom(CWeaponSelect::kSlideFrames, 5, {D, 0, L, 0, D}), (Slots{14, kEmpty, kEmpty}))
      << "decide on frame 211";
  // Presses in the middle of the slide (frames 101..111), then OK from frame 211 on.
  std::vector<std::uint32_t> early = {R, 0, R, 0, D, 0, L, 0, R, 0, D};
  early.resize(CWeaponSelect::kSlideFrames - 100, 0);
  early.insert(early.end(), {L, 0, D});
  EXPECT_EQ(ChooseFrom(100, 5, early), (Slots{kEmpty, kEmpty, kEmpty})) << "presses in the middle of the slide";
  // A decide held from frame 200 on reads as held, not newly pressed, at frame 211.
  std::vector<std::uint32_t> held(20, D);
  held.insert(held.end(), {0, L, 0, D});
  EXPECT_EQ(ChooseFrom(CWeaponSelect::kSlideFrames - 10, 5, held), (Slots{kEmpty, kEmpty, kEmpty}));
}

TEST_F(WeaponSelectTest, FramesAndFadeOut) {
  const std::uint64_t flipsBefore = platform::HeadlessFlipCount();
  Choose(5, {L, 0, D});
  // 210 frames of slide, input on 211..213 (OK decided on 213), then 29 frames of fade-out,
  // the last of which is flipped without ending the frame.
  EXPECT_EQ(platform::HeadlessFlipCount() - flipsBefore, 212u + 29u);
  EXPECT_EQ(screenFade, 255);
}

TEST_F(WeaponSelectTest, HandsTheSlotsToThePlayer) {
  test::nullStage stage;  // the player only receives weapons: no map, nothing to stand on
  CPlayer player(stage);
  stage.objects = std::make_unique<CObjectManager>(&player, &stage);
  // Weapons of an earlier stage, a cool-down running and the wheel turned to slot 1.
  for (int k = 0; k < 3; ++k) player.SetWeapon(k, 0);
  player.SetWeaponCooldown(200);
  player.Hud().SetWeaponIcon(-1, 0);
  player.Hud().SetFigure(0, kFigureTurnWheel);
  ASSERT_NE(player.Hud().SelectedSlot(), 0) << "the wheel turned";

  // Stage 5: take 15 (offer 1) and 10 (offer 3), leave slot 2 empty.
  test::ReplayWords(dir_.path(),
                    test::After(CWeaponSelect::kSlideFrames, {R, 0, D, 0, R, 0, R, 0, D, 0, R, 0, R, 0, D}));
  {
    test::Watchdog watchdog;
    CWeaponSelect select(&player, 5);
    select.Run();
  }
  const int expected[3] = {15, 10, kEmpty};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(player.Weapon(k).type, expected[k]) << "slot " << k;
    EXPECT_EQ(player.Hud().SlotIcon(k), expected[k]) << "slot " << k;
  }
  EXPECT_EQ(player.WeaponCooldown(), -1) << "the sub-weapon is ready at once";
  EXPECT_EQ(player.Hud().SelectedSlot(), 0) << "the wheel starts again on slot 0";
  EXPECT_EQ(player.Hud().WheelIcon(1), 15) << "the wheel shows the new icons";
}

class WeaponSelectDrawTest : public WeaponSelectTest {
 protected:
  void SetUp() override {
    test::WritePicture(dir_.path(), "data/system/select01.png", 1024, 288);
    test::WritePicture(dir_.path(), "data/system/gauge.png", 512, 512);
    WeaponSelectTest::SetUp();
  }
  // Quads drawn scaled around their centre (slot icons and the slot frame).
  static std::vector<platform::Quad2D> Centred(const std::vector<platform::Quad2D>& frame) {
    std::vector<platform::Quad2D> found;
    for (const platform::Quad2D& quad : frame) {
      if (quad.op == platform::DrawOp::RotaGraph) found.push_back(quad);
    }
    return found;
  }
};

TEST_F(WeaponSelectDrawTest, LastFrameShowsSlotsOffersAndCursor) {
  // Stage 2: 14, 15, 9. Take 15 (offer 1), then go to OK.
  Choose(2, {R, 0, D, 0, L, 0, L, 0, D});
  const auto& frame = platform::HeadlessLastFrame();

  // Offers not taken, their icons in two staggered rows; the taken one is gone.
  EXPECT_EQ(test::QuadsAt(frame, 128, 335).size(), 1u) << "offer 0";
  EXPECT_EQ(test::QuadsAt(frame, 208, 369).size(), 0u) << "offer 1 was taken";
  EXPECT_EQ(test::QuadsAt(frame, 288, 335).size(), 1u) << "offer 2";
  // Cursor on OK: the frame and the bobbing arrow; the OK help text.
  EXPECT_EQ(test::QuadsAt(frame, 656, 337).size(), 1u) << "the cursor frame on OK";
  EXPECT_EQ(test::QuadsAt(frame, 672, 273).size(), 1u) << "the OK button";
  EXPECT_EQ(test::QuadsAt(frame, 97, 337).size(), 1u) << "the panel";
  EXPECT_EQ(test::QuadsAt(frame, 0, 0).size(), 2u) << "the portrait and the top band";
  int helpTexts = 0;
  for (const platform::Quad2D& quad : frame) {
    if (quad.y[0] == 448.0f && quad.op == platform::DrawOp::Graph) {
      ++helpTexts;
      EXPECT_FLOAT_EQ(quad.v[0], 32.0f / 288.0f) << "text 1 while the cursor is on OK";
      EXPECT_GE(quad.x[0], 640.0f);
      EXPECT_LT(quad.x[0], 672.0f) << "it has been sliding left";
    }
  }
  EXPECT_EQ(helpTexts, 1);

  // Three slot icons (scale 0.65) and the frame on the next free slot (scale 0.75).
  const auto centred = Centred(frame);
  ASSERT_EQ(centred.size(), 4u);
  const float centres[3][2] = {{113, 29}, {89, 83}, {37, 113}};
  for (int k = 0; k < 3; ++k) {
    const platform::Quad2D& icon = centred[k];
    EXPECT_FLOAT_EQ((icon.x[0] + icon.x[2]) / 2, centres[k][0]) << "slot " << k;
    EXPECT_FLOAT_EQ((icon.y[0] + icon.y[2]) / 2, centres[k][1]) << "slot " << k;
    EXPECT_NEAR(icon.x[1] - icon.x[0], 64 * 0.65, 1e-3) << "slot " << k;
  }
  // Slot 0 holds weapon 15: icon 15 at (448, 448) of the gauge; slot 1 is empty: icon 13.
  EXPECT_FLOAT_EQ(centred[0].u[0], 448.0f / 512.0f);
  EXPECT_FLOAT_EQ(centred[0].v[0], 448.0f / 512.0f);
  EXPECT_FLOAT_EQ(centred[1].u[0], 320.0f / 512.0f);
  EXPECT_FLOAT_EQ(centred[1].v[0], 448.0f / 512.0f);
  const platform::Quad2D& slotFrame = centred[3];
  EXPECT_FLOAT_EQ((slotFrame.x[0] + slotFrame.x[2]) / 2, 89.0f) << "the frame marks slot 1";
  EXPECT_NEAR(slotFrame.x[1] - slotFrame.x[0], 128 * 0.75, 1e-3);
}

TEST_F(WeaponSelectDrawTest, TakenOffersAreNotDrawn) {
  // Stage 5: take offers 0 and 1 (the cursor passes offer 2 on the way), then OK.
  Choose(5, {D, 0, R, 0, R, 0, L, 0, D, 0, L, 0, L, 0, D});
  const auto& frame = platform::HeadlessLastFrame();
  EXPECT_EQ(test::QuadsAt(frame, 128, 335).size(), 0u) << "offer 0 taken";
  EXPECT_EQ(test::QuadsAt(frame, 208, 369).size(), 0u) << "offer 1 taken";
  EXPECT_EQ(test::QuadsAt(frame, 288, 335).size(), 1u);
  EXPECT_EQ(test::QuadsAt(frame, 368, 369).size(), 1u);
  EXPECT_EQ(test::QuadsAt(frame, 448, 335).size(), 1u);
}

}  // namespace
}  // namespace vq
