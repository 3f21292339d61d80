// The player's attacks and weapons: swing boxes on their active cells, the dive kick's
// box and power, the special and the shot, the hop attack, each sub-weapon's cost,
// refusal and cool-down, the throw, the summon with its time slowing, and the resource
// rules (easy-mode damage, bounds, deaths).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/input.h"
#include "core/score.h"
#include "player_fixture.h"

namespace vq::test {
namespace {

// A box relative to the truncated player position, facing right.
struct relBox {
  // Offsets from the player's truncated position as if facing right; top is the larger y because y
  // grows upward, so top 45 and bottom 30 is a band 30 to 45 above the feet.
  int left, top, right, bottom;
};

playerBox Expected(const relBox& b, const CPlayer& p) {
  const int x = static_cast<int>(p.X()), y = static_cast<int>(p.Y());
  if (p.Facing() == 0) return playerBox{x + b.left, y + b.top, x + b.right, y + b.bottom};
  return playerBox{x - b.right, y + b.top, x - b.left, y + b.bottom};
}

// Compares edge by edge so that a failure names the edge that differs, not just the whole box.
void ExpectBox(const playerBox& got, const playerBox& want) {
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}

// Each row runs facing right and then facing left, starting at x 10.7 so that the truncation in
// Expected is exercised.
TEST_F(PlayerTest, EachSwingCarriesItsBoxOnlyOnCells3To8) {
  struct row {
    const char* name;
    bool air;
    std::uint32_t pad;
    PlayerMotion motion;
    int type;
    relBox box;
  };
  // pad is held through the whole swing as well as at the press; type is the AttackType expected
  // on the active cells.
  const row rows[] = {
      {"standing swing", false, 0, PlayerMotion::StandingAttack, 0, {12, 45, 85, 30}},
      {"crouching swing", false, kDown, PlayerMotion::CrouchingAttack, 1, {12, 25, 80, 5}},
      {"air swing", true, 0, PlayerMotion::AirAttack, 2, {12, 50, 85, 35}},
      {"air down swing", true, kDown, PlayerMotion::RisingAttack, 5, {12, 40, 70, 5}},
  };
  for (const row& r : rows) {
    for (int facing : {0, 1}) {
      SCOPED_TRACE(std::string(r.name) + (facing ? " facing left" : " facing right"));
      // A full reset for every row and facing, so no attack serial, flag or position carries over
      // from the previous run.
      pl_->Reset(true);
      StandAt(10.7f, 0.0f);
      pl_->SetFacing(facing);
      // Air rows hold jump for eight frames and then release for one, so the attack press comes
      // while airborne.
      if (r.air) {
        Steps(8, kJump);
        Step();
      } else if (r.pad == kDown) {
        Step(kDown);
      }
      Step(r.pad | kAttack);
      ASSERT_EQ(pl_->Motion(), r.motion);
      EXPECT_EQ(pl_->AttackSerial(), 1);
      EXPECT_TRUE(pl_->HasFlag(kPlayerBusy));
      int active = 0;
      // Bounded at 40 frames, and it stops as soon as the motion leaves the swing. Cells 3 to 8
      // must carry the box and power -100; every other cell must report no attack (-1).
      for (int k = 0; k < 40 && pl_->Motion() == r.motion; ++k) {
        const int i = pl_->CellIndex();
        if (i >= 3 && i <= 8) {
          ++active;
          EXPECT_EQ(pl_->AttackType(), r.type) << "cell " << i;
          ExpectBox(pl_->AttackBox(), Expected(r.box, *pl_));
          EXPECT_EQ(pl_->AttackPower(), -100);
        } else {
          EXPECT_EQ(pl_->AttackType(), -1) << "cell " << i;
        }
        Step(r.pad);
      }
      // Exactly six active frames, one for each of cells 3 to 8, so no active cell may be held
      // longer than a frame.
      EXPECT_EQ(active, 6) << "one frame per cell";
      EXPECT_FALSE(pl_->HasFlag(kPlayerBusy));
      EXPECT_EQ(pl_->Motion(),
                r.air ? PlayerMotion::Fall : (r.pad == kDown ? PlayerMotion::Crouch : PlayerMotion::StandSlow));
    }
  }
}

TEST_F(PlayerTest, AttackPowerDependsOnDifficulty) {
  struct row {
    int difficulty;
    int swing, kick;
  };
  // Difficulty 0 gives the stronger hits (-150 swing, -50 kick); difficulties 1 and 2 share -100
  // and -30.
  for (const row& r : {row{0, -150, -50}, row{1, -100, -30}, row{2, -100, -30}}) {
    SCOPED_TRACE(r.difficulty);
    settings.difficulty = r.difficulty;
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    // The press plus four frames lands on an active cell of the standing swing (type 0).
    Step(kAttack);
    Steps(4);
    ASSERT_EQ(pl_->AttackType(), 0);
    EXPECT_EQ(pl_->AttackPower(), r.swing);
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    // Jump held eight frames, released one, then down with jump in the air starts the dive kick,
    // attack type 3.
    Steps(8, kJump);
    Step();
    Step(kDown | kJump);
    ASSERT_EQ(pl_->AttackType(), 3);
    EXPECT_EQ(pl_->AttackPower(), r.kick);
    // The dive kick's box, in the same mirrored relative form as the swings.
    ExpectBox(pl_->AttackBox(), Expected({10, 24, 24, 7}, *pl_));
  }
}

TEST_F(PlayerTest, SpecialNeeds250MagicAndStandsStillOnTheGround) {
  struct row {
    const char* name;
    int magic;
    std::uint32_t pad;
    bool air;
    std::optional<PlayerMotion> motion;  // after the press; none where the shot flies at once
    int shotsAtOnce;
    int magicLeft;
  };
  // At 249 magic the up-attack falls back to a normal swing and spends nothing. At 250 it spends
  // everything: standing still it plays the special, while walking or in the air it fires the shot
  // on the press frame.
  const row rows[] = {
      {"249 magic: a normal swing", 249, kUp, false, PlayerMotion::StandingAttack, 0, 249},
      {"standing: the special", 250, kUp, false, PlayerMotion::Special, 0, 0},
      {"walking: the shot at once", 250, kUp | kRight, false, std::nullopt, 1, 0},
      {"in the air: the shot at once", 250, kUp, true, std::nullopt, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    if (r.air) {
      Steps(8, kJump);
      Step();
    }
    // A new manager after any jump frames, so ObjectsOf sees only what this press spawns.
    manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
    // Sets magic 2 below the target because the press frame's regeneration adds 2. Example: for
    // 250 it sets 248, and the press frame sees 250.
    pl_->AddMagic(r.magic - 2 - pl_->Magic());
    Step(r.pad | kAttack);
    if (r.motion) {
      EXPECT_EQ(pl_->Motion(), *r.motion);
    }
    EXPECT_EQ(pl_->Magic(), r.magicLeft);
    const auto shots = ObjectsOf("ch000s01");
    ASSERT_EQ(static_cast<int>(shots.size()), r.shotsAtOnce);
    if (r.shotsAtOnce == 1) {
      // The shot uses motion 13 and starts 35 above the player's feet.
      EXPECT_EQ(shots[0]->motion, 13);
      EXPECT_FLOAT_EQ(shots[0]->y, pl_->Y() + 35.0f);
      EXPECT_TRUE(shots[0]->friendly);
    }
    // Compares the optional with a motion, which is true only when a motion is present and equal,
    // so this runs for the standing special row alone.
    if (r.motion == PlayerMotion::Special) {
      // The special spawns its shot on its fifth cell, then recovers.
      ASSERT_TRUE(StepUntil([&] { return pl_->CellIndex() >= 4 || pl_->Motion() != PlayerMotion::Special; }, 0, 10));
      EXPECT_EQ(pl_->CellIndex(), 4);
      ASSERT_EQ(ObjectsOf("ch000s01").size(), 1u);
      EXPECT_EQ(ObjectsOf("ch000s01")[0]->motion, 13);
      // 35 absolute, because the player stands at y 0.
      EXPECT_FLOAT_EQ(ObjectsOf("ch000s01")[0]->y, 35.0f);
      ASSERT_TRUE(StepUntil([&] { return !pl_->HasFlag(kPlayerBusy); }, 0, 60));
      EXPECT_EQ(pl_->Motion(), PlayerMotion::Stand);
    }
  }
}

TEST_F(PlayerTest, HopAttackCosts200MagicAndThrowsOnlyWithTwoAmmunition) {
  struct row {
    int ammo;
    int thrown;
  };
  // One ammunition throws nothing but the hop attack still happens; two throw a pair and spend
  // both.
  for (const row& r : {row{1, 0}, row{2, 2}}) {
    SCOPED_TRACE(r.ammo);
    pl_->Reset(true);
    manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
    StandAt(0.0f, 0.0f);
    // AddAmmo takes a difference, so subtracting the current count sets an exact value.
    pl_->AddAmmo(r.ammo - pl_->Ammo());
    // Down with jump on the ground is the back hop, which the attack press then turns into the hop
    // attack.
    Step(kDown | kJump);
    ASSERT_EQ(pl_->Motion(), PlayerMotion::BackHop);
    // 198 plus the frame's regeneration of 2 gives exactly 200, all of which the hop attack
    // spends.
    pl_->AddMagic(200 - 2 - pl_->Magic());
    Step(kAttack);
    EXPECT_EQ(pl_->Motion(), PlayerMotion::HopAttack);
    EXPECT_EQ(pl_->Magic(), 0);
    EXPECT_EQ(pl_->Ammo(), r.ammo - r.thrown);
    // The leap goes backwards at 2.8 and upward at the jump's starting speed 4.866667.
    EXPECT_FLOAT_EQ(pl_->Vx(), -2.8f);
    EXPECT_FLOAT_EQ(pl_->Vy(), 4.866667f);
    const auto thrown = ObjectsOf("ch000s01");
    ASSERT_EQ(static_cast<int>(thrown.size()), r.thrown);
    if (r.thrown == 2) {
      // The sum 15 checks that the two thrown objects use motions 6 and 9, in either order.
      EXPECT_EQ(thrown[0]->motion + thrown[1]->motion, 6 + 9);
    }
    ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::HopAttack; }, 0, 40));
    EXPECT_EQ(pl_->Motion(), PlayerMotion::Fall);
    EXPECT_FLOAT_EQ(pl_->Vx(), -1.3f) << "the hop attack ends drifting back";
  }
}

TEST_F(PlayerTest, FlyingShotCosts200Magic) {
  // Starts just left of the ledge at x 400, walks off, and presses jump on the eighth airborne
  // frame, which is past the grace window and so starts flight.
  StandAt(399.5f, 0.0f);
  Step(kRight);
  ASSERT_TRUE(StepUntil([&] { return pl_->Airborne() >= 7; }, kRight, 20));
  Step(kJump);
  ASSERT_TRUE(pl_->HasFlag(kPlayerFlying));
  // 203 minus the 3 taken in flight leaves 200, which the shot spends to 0.
  pl_->AddMagic(203 - pl_->Magic());  // the next flight frame takes 3
  Step(kAttack);
  EXPECT_EQ(pl_->Magic(), 0);
  ASSERT_EQ(ObjectsOf("ch000s01").size(), 1u);
  EXPECT_EQ(ObjectsOf("ch000s01")[0]->motion, 13);
  EXPECT_FLOAT_EQ(ObjectsOf("ch000s01")[0]->y, pl_->Y() + 35.0f);
}

TEST_F(PlayerTest, SubWeaponsCostAmmunitionAndAreRefusedWhenShort) {
  struct row {
    int type;
    const char* preset;
    int cost, cooldown;
  };
  // Each row gives the weapon type, the preset it spawns, its ammunition cost and the cool-down it
  // sets.
  const row rows[] = {
      {0, "ch07w01", 20, 70},   {4, "ch01w01", 35, 80},  {9, "ch08w01", 25, 60},
      {10, "ch06w01", 35, 400}, {11, "ch05w01", 50, 90},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.preset);
    pl_->Reset(true);
    manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
    // Slot 0 takes the type; the check that follows ties each type to its preset name.
    pl_->SetWeapon(0, r.type);
    EXPECT_EQ(pl_->Weapon(0).preset, r.preset);
    StandAt(0.0f, 0.0f);
    // Facing left, so the spawned object must report facing 1.
    pl_->SetFacing(1);
    // One short of the cost: the press must change nothing, spawn nothing and start no cool-down.
    pl_->AddAmmo(r.cost - 1 - pl_->Ammo());
    Step(kSub);
    EXPECT_EQ(pl_->Ammo(), r.cost - 1) << "short by one: refused";
    EXPECT_TRUE(ObjectsOf(r.preset).empty());
    EXPECT_EQ(pl_->WeaponCooldown(), 0);
    // A released frame, so the next kSub counts as a fresh press.
    Step();
    pl_->AddAmmo(1);
    Step(kSub);
    EXPECT_EQ(pl_->Ammo(), 0);
    const auto spawned = ObjectsOf(r.preset);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]->motion, 0);
    EXPECT_FLOAT_EQ(spawned[0]->x, 0.0f);
    // The weapon spawns at the player's x, 10 above the feet, facing the player's way and
    // friendly.
    EXPECT_FLOAT_EQ(spawned[0]->y, 10.0f);
    EXPECT_EQ(spawned[0]->facing, 1);
    EXPECT_TRUE(spawned[0]->friendly);
    EXPECT_EQ(pl_->WeaponCooldown(), r.cooldown);
    // The next use is possible cool-down + 1 frames later at the earliest.
    pl_->AddAmmo(999);
    // AddAmmo(999) is capped at 999, so the count is read back rather than assumed.
    const int ammo = pl_->Ammo();
    // cool-down - 2 idle frames plus one more make cool-down - 1 frames. Example for 70: 69 frames
    // go by, the 70th frame's press is refused, the 71st holds, the 72nd releases, and the 73rd
    // press succeeds.
    Steps(r.cooldown - 2);
    Step();
    Step(kSub);
    EXPECT_EQ(pl_->Ammo(), ammo) << "frame " << r.cooldown;
    Step(kSub);
    EXPECT_EQ(pl_->Ammo(), ammo) << "held, not pressed";
    Step();
    Step(kSub);
    EXPECT_EQ(pl_->Ammo(), ammo - r.cost) << "a fresh press after the cool-down";
  }
}

TEST_F(PlayerTest, ShieldSlotAndEmptySlotDoNothing) {
  // None of types 8, 13 and 12 may spend ammunition, add an object, start a cool-down or make the
  // player busy.
  for (int type : {8, 13, 12}) {
    SCOPED_TRACE(type);
    pl_->Reset(true);
    pl_->SetWeapon(0, type);
    StandAt(0.0f, 0.0f);
    const int count = manager_->Count();
    Step(kSub);
    // 50 is the ammunition a full reset gives.
    EXPECT_EQ(pl_->Ammo(), 50);
    EXPECT_EQ(manager_->Count(), count);
    EXPECT_EQ(pl_->WeaponCooldown(), 0);
    EXPECT_FALSE(pl_->HasFlag(kPlayerBusy));
  }
}

TEST_F(PlayerTest, ThrowOnTheGroundPlaysItsMotionAndInTheAirRepeatsEverySeventhFrame) {
  pl_->SetWeapon(0, 14);
  StandAt(0.0f, 0.0f);
  // With up held the ground press does nothing; the released frame after it makes the next press
  // fresh.
  Step(kSub | kUp);
  EXPECT_EQ(pl_->Ammo(), 50) << "nothing on the ground while up is held";
  Step();
  Step(kSub);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Throw);
  // A ground throw costs 3, from 50 to 47.
  EXPECT_EQ(pl_->Ammo(), 47);
  EXPECT_TRUE(pl_->HasFlag(kPlayerBusy));
  // The thrown object appears on the throw's cell 2, with motion 12 and 45 above the feet.
  ASSERT_TRUE(StepUntil([&] { return !ObjectsOf("ch000s01").empty(); }, 0, 20));
  EXPECT_EQ(pl_->CellIndex(), 2);
  EXPECT_EQ(ObjectsOf("ch000s01")[0]->motion, 12);
  EXPECT_FLOAT_EQ(ObjectsOf("ch000s01")[0]->y, 45.0f);
  ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::Throw; }, 0, 40));
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Stand);

  // A new manager drops the first throw's object, so the crouching throw's object is found alone.
  manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
  // Crouches first; down with sub then gives the crouching throw, which releases lower, at 30.
  Step(kDown);
  Step(kDown | kSub);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::CrouchingThrow);
  ASSERT_TRUE(StepUntil([&] { return !ObjectsOf("ch000s01").empty(); }, kDown, 20));
  EXPECT_FLOAT_EQ(ObjectsOf("ch000s01")[0]->y, 30.0f) << "thrown low while crouching";

  // In the air, holding the button: one throw every seventh frame, 1 ammunition each.
  pl_->Reset(true);
  StandAt(0.0f, 0.0f);
  Steps(8, kJump);
  std::vector<int> throwFrames;
  // Sub held for 22 frames after a held jump: throws land on frames 0, 7, 14 and 21, and each
  // costs 1. ThrowCooldown reads 7 right after the throw on frame 21.
  for (int k = 0; k < 22; ++k) {
    const int before = pl_->Ammo();
    Step(kSub);
    if (pl_->Ammo() == before - 1) throwFrames.push_back(k);
  }
  EXPECT_EQ(throwFrames, (std::vector<int>{0, 7, 14, 21}));
  EXPECT_EQ(pl_->ThrowCooldown(), 7);
}

TEST_F(PlayerTest, SummonSlowsTimeFollowsThePlayerAndEndsWithItsObject) {
  pl_->SetWeapon(0, 15);
  StandAt(0.0f, 0.0f);
  // 39 ammunition; the summon needs 40, and the released frame that follows makes the next press
  // fresh.
  pl_->AddAmmo(39 - pl_->Ammo());
  Step(kSub);
  EXPECT_FALSE(pl_->SummonOn()) << "39 ammunition is not enough";
  Step();
  pl_->AddAmmo(1);
  Step(kSub);
  ASSERT_TRUE(pl_->SummonOn());
  EXPECT_EQ(pl_->Ammo(), 0);
  EXPECT_TRUE(pl_->SpecialMusic());
  // Slow level 2 while the summon is on; the music flag is set too.
  EXPECT_EQ(manager_->SlowLevel(), 2);
  // Resolve turns the stored handle into the object, or null once it is gone.
  CObject* spirit = Resolve(pl_->Summoned());
  ASSERT_NE(spirit, nullptr);
  EXPECT_EQ(spirit->preset->name, "ch000s05");
  EXPECT_TRUE(spirit->friendly);
  EXPECT_EQ(manager_->SlowPhase(), 2) << "the first slowed update starts the phase at the level";
  // After two frames walking right, the spirit sits 15 behind the player and 64 above the feet.
  Steps(2, kRight);
  EXPECT_FLOAT_EQ(spirit->x, pl_->X() - 15.0f);
  EXPECT_FLOAT_EQ(spirit->y, pl_->Y() + 64.0f);
  pl_->AddAmmo(100);
  // Type 0 costs 20 and there are 100 to spend, so any refusal comes from the summon and not from
  // ammunition.
  pl_->SetWeapon(0, 0);
  Step();
  Step(kSub);
  EXPECT_EQ(pl_->Ammo(), 100) << "no sub-weapon while the summon is on";
  // Zero hit points on the spirit end the summon on the next step, clearing the music and the slow
  // level and leaving the handle unresolvable.
  spirit->HP = 0;
  Step();
  EXPECT_FALSE(pl_->SummonOn());
  EXPECT_FALSE(pl_->SpecialMusic());
  EXPECT_EQ(manager_->SlowLevel(), 0);
  EXPECT_EQ(Resolve(pl_->Summoned()), nullptr);
}

TEST_F(PlayerTest, SummonEndsWithDeathAndRestartAndStopsTheLiftsCarrying) {
  // A lift that carries a standing player sideways; the player drops onto it before the summon is
  // switched on.
  spawnRecord r;
  r.x = 600.0f;
  r.y = -50.0f;
  manager_->SpawnObject(r, LookupPreset("lift"));
  pl_->SetPosition(600.0f, 0.0f, 0.0f);
  ASSERT_TRUE(StepUntil([&] { return pl_->HasFlag(kPlayerGrounded); }, 0, 30));
  pl_->SetSummon(true);
  const float x = pl_->X();
  Step();
  EXPECT_FLOAT_EQ(pl_->X(), x) << "not carried while the summon is on";
  // Restart clears the summon and the slow level. The summon is then set again to show that a
  // death clears it too.
  pl_->Restart();
  EXPECT_FALSE(pl_->SummonOn());
  EXPECT_EQ(manager_->SlowLevel(), 0);
  pl_->SetSummon(true);
  pl_->AddHealth(-100);
  // Losing all health with lives still in stock reports 1 from CheckDeath, and the summon is off
  // afterwards.
  EXPECT_EQ(pl_->CheckDeath(), 1);
  EXPECT_FALSE(pl_->SummonOn());
}

TEST_F(PlayerTest, WeaponChangeTurnsTheWheelAndPicksTheSlot) {
  // Slot 0 holds type 13, which does nothing, and slot 1 holds type 0, which costs 20, so the
  // ammunition shows which slot fired.
  pl_->SetWeapon(0, 13);
  pl_->SetWeapon(1, 0);
  pl_->SetWeapon(2, 9);
  pl_->SetWeaponCooldown(-1);
  pl_->Hud().SetWeaponIcon(-1, 0);
  EXPECT_EQ(pl_->Hud().WheelIcon(0), 0);
  EXPECT_EQ(pl_->Hud().WheelIcon(1), 13);
  StandAt(0.0f, 0.0f);
  Step(kSub);
  EXPECT_EQ(pl_->Ammo(), 50) << "slot 0 is empty";
  // One change press turns the wheel to slot 1; 50 minus type 0's cost of 20 leaves 30.
  Step(kChange);
  EXPECT_EQ(pl_->Hud().SelectedSlot(), 1);
  EXPECT_EQ(pl_->Hud().WheelIcon(1), 0);
  Step(kSub);
  EXPECT_EQ(pl_->Ammo(), 30) << "slot 1 throws the type 0 weapon for 20";
}

TEST_F(PlayerTest, HealthRulesOnEasyAndAtZero) {
  struct row {
    int difficulty, change, taken;
  };
  // Each row is difficulty, change and expected loss. On difficulty 0, -10 costs 7 while both -2
  // and -3 cost 2; difficulty 1 takes the full 10; a +10 heal shows as a loss of -10.
  const row rows[] = {{0, -10, 7}, {0, -2, 2}, {0, -3, 2}, {1, -10, 10}, {0, 10, -10}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.difficulty) + " " + std::to_string(r.change));
    settings.difficulty = r.difficulty;
    pl_->Reset(true);
    // The healing row first drops health to 50, since a heal at full health is capped at 100 and
    // would show no change.
    if (r.change > 0) pl_->AddHealth(-50);
    const int before = pl_->Health();
    EXPECT_TRUE(pl_->AddHealth(r.change));
    EXPECT_EQ(before - pl_->Health(), r.taken);
  }
  settings.difficulty = 1;
  pl_->Reset(true);
  // Landing on exactly 0 still returns true, and the health bar is set to drain to 0 with a delay
  // of 100.
  EXPECT_TRUE(pl_->AddHealth(-100)) << "exactly 0 is still true";
  EXPECT_EQ(pl_->Health(), 0);
  EXPECT_EQ(pl_->HealthBarTarget(), 0);
  EXPECT_EQ(pl_->HealthBarDelay(), 100);
  pl_->Reset(true);
  // Going past 0 returns false, but health still clamps at 0.
  EXPECT_FALSE(pl_->AddHealth(-101));
  EXPECT_EQ(pl_->Health(), 0);
  pl_->Reset(true);
  pl_->AddHealth(50);
  EXPECT_EQ(pl_->Health(), 100);
}

TEST_F(PlayerTest, ResourcesStayInTheirBounds) {
  // Ammunition caps at 999 and floors at 0. A spend larger than the holding fails and leaves it
  // unchanged.
  pl_->AddAmmo(5000);
  EXPECT_EQ(pl_->Ammo(), 999);
  EXPECT_FALSE(pl_->SpendAmmo(1000));
  EXPECT_EQ(pl_->Ammo(), 999);
  pl_->AddAmmo(-5000);
  EXPECT_EQ(pl_->Ammo(), 0);
  // Magic caps at 1000; spending 1001 fails and spending exactly 1000 succeeds, leaving 0.
  pl_->AddMagic(5000);
  EXPECT_EQ(pl_->Magic(), 1000);
  EXPECT_FALSE(pl_->SpendMagic(1001));
  EXPECT_TRUE(pl_->SpendMagic(1000));
  EXPECT_EQ(pl_->Magic(), 0);
  // Adding lives past the cap returns false but still clamps to 99, and the HUD shows the digits 9
  // and 9.
  EXPECT_FALSE(pl_->AddLives(500));
  EXPECT_EQ(pl_->Lives(), 99);
  EXPECT_EQ(pl_->Hud().LivesDigits(), (std::array<int, 2>{9, 9}));
}

TEST_F(PlayerTest, DeathReportsStockAndGameOver) {
  // A stock of 1 starts the map with one life and the no-miss flag set.
  settings.stock = 1;
  pl_->Reset(true);
  EXPECT_EQ(pl_->Lives(), 1);
  EXPECT_TRUE(pl_->NoMiss());
  StandAt(0.0f, 0.0f);
  EXPECT_EQ(checkDeath_, 0);
  // checkDeath_ reads 1 after the step that finds health at 0, the life is taken and the player is
  // put into the hurt motion.
  pl_->AddHealth(-100);
  Step();
  EXPECT_EQ(checkDeath_, 1);
  EXPECT_EQ(pl_->Lives(), 0);
  EXPECT_FALSE(pl_->NoMiss());
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Hurt);
  // The death fade moves the body without collision: up 1.1, then falling by 0.02 more
  // each frame, 0.3 backwards.
  const float x = pl_->X(), y = pl_->Y();
  // Each fade step moves the body directly: 1.1 up and 0.3 back on the first step, then 1.08 up on
  // the second.
  pl_->DeathFadeStep();
  EXPECT_FLOAT_EQ(pl_->Y(), y + 1.1f);
  EXPECT_FLOAT_EQ(pl_->X(), x - 0.3f);
  pl_->DeathFadeStep();
  EXPECT_FLOAT_EQ(pl_->Y(), y + 1.1f + 1.08f);

  // A partial reset keeps 0 lives but refills health and ammunition, so the next death has no
  // stock and reports 2, leaving lives at -1.
  pl_->Reset(false);
  EXPECT_EQ(pl_->Lives(), 0) << "a partial reset keeps the lives";
  EXPECT_EQ(pl_->Health(), 100);
  EXPECT_EQ(pl_->Ammo(), 50);
  pl_->AddHealth(-100);
  EXPECT_EQ(pl_->CheckDeath(), 2) << "no stock left";
  EXPECT_EQ(pl_->Lives(), -1);
}

TEST_F(PlayerTest, ResetAndRestartPrepareForANewMap) {
  // A partial reset only raises ammunition to 50: 150 stays at 150, while 10 goes up to 50.
  pl_->AddAmmo(100);
  pl_->Reset(false);
  EXPECT_EQ(pl_->Ammo(), 150) << "a partial reset only raises ammunition to 50";
  pl_->AddAmmo(-140);
  pl_->Reset(false);
  EXPECT_EQ(pl_->Ammo(), 50);
  // Restart clears the world's HUD-hidden flag and the player's hidden flag, allows flight again
  // and returns the player to standing.
  world2_.hudHidden = true;
  pl_->SetHidden(true);
  pl_->Restart();
  EXPECT_FALSE(world2_.hudHidden);
  EXPECT_FALSE(pl_->HasFlag(kPlayerHidden));
  EXPECT_TRUE(pl_->HasFlag(kPlayerCanFly));
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Stand);
}

// Every move that has a direction, tried facing right and facing left: what it does
// facing left is what it does facing right, mirrored.
TEST_F(PlayerTest, MovesWithADirectionMirrorWithTheFacing) {
  // Shared by the lambdas: fly and the dive kick's next-frame move record their starting x here,
  // and the measures read it back.
  float x0 = 0.0f;
  auto diveKick = [&] {
    Steps(8, kJump);
    Step();
    Step(kDown | kJump);
    ASSERT_EQ(pl_->Motion(), PlayerMotion::DiveKick);
  };
  auto hopAttack = [&] {
    Step(kDown | kJump);
    ASSERT_EQ(pl_->Motion(), PlayerMotion::BackHop);
    Step(kAttack);
    ASSERT_EQ(pl_->Motion(), PlayerMotion::HopAttack);
  };
  // A jump press, nine frames without input, then a second press in the air that must start
  // flight.
  auto fly = [&] {
    Step(kJump);
    Steps(9);
    Step(kJump);
    ASSERT_TRUE(pl_->HasFlag(kPlayerFlying));
    x0 = pl_->X();
  };
  // Evaluated when called, so forward and backward follow the facing that the loop set.
  const auto forward = [&] { return pl_->Facing() == 0 ? kRight : kLeft; };
  const auto backward = [&] { return pl_->Facing() == 0 ? kLeft : kRight; };
  // facingRight and facingLeft are the measure's expected values. Motions are the same both ways,
  // facings are 0 or 1 as floats, and -1 marks a wrong object count so that it never matches.
  struct move {
    const char* name;
    std::function<void()> perform;
    std::function<float()> measure;
    float facingRight, facingLeft;
  };
  const std::vector<move> moves = {
      {"dive kick: speed", diveKick, [&] { return pl_->Vx(); }, 3.5f, -3.5f},
      {"dive kick: the next frame's move",
       [&] {
         diveKick();
         x0 = pl_->X();
         Step();
       },
       [&] { return pl_->X() - x0; }, 3.5f, -3.5f},
      {"back hop", [&] { Step(kDown | kJump); }, [&] { return pl_->Vx(); }, -5.5f, 5.5f},
      {"hop attack: leap", hopAttack, [&] { return pl_->Vx(); }, -2.8f, 2.8f},
      {"hop attack: the two thrown objects face the player", hopAttack,
       [&] {
         float facings = 0.0f;
         for (const CObject* o : ObjectsOf("ch000s01")) facings += static_cast<float>(o->facing);
         // Two objects both facing right sum to 0, and both facing left sum to 2.
         return ObjectsOf("ch000s01").size() == 2 ? facings : -1.0f;
       },
       0.0f, 2.0f},
      {"hop attack: drift at its end",
       [&] {
         hopAttack();
         ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::HopAttack; }, 0, 40));
       },
       [&] { return pl_->Vx(); }, -1.3f, 1.3f},
      {"flight forward: the move",
       [&] {
         fly();
         Step(forward());
       },
       [&] { return pl_->X() - x0; }, 1.3f, -1.3f},
      {"flight forward: the motion",
       [&] {
         fly();
         Step(forward());
       },
       [&] { return static_cast<float>(pl_->Motion()); }, static_cast<float>(PlayerMotion::FlyForward),
       static_cast<float>(PlayerMotion::FlyForward)},
      {"flight backward: the motion",
       [&] {
         fly();
         Step(backward());
       },
       [&] { return static_cast<float>(pl_->Motion()); }, static_cast<float>(PlayerMotion::FlyBackward),
       static_cast<float>(PlayerMotion::FlyBackward)},
      {"sub-weapon: the object faces the player",
       [&] {
         pl_->SetWeapon(0, 0);
         Step(kSub);
       },
       [&] { return ObjectsOf("ch07w01").size() == 1 ? static_cast<float>(ObjectsOf("ch07w01")[0]->facing) : -1.0f; },
       0.0f, 1.0f},
      {"special: the shot faces the player",
       [&] {
         Step(kUp | kAttack);
         ASSERT_TRUE(StepUntil([&] { return !ObjectsOf("ch000s01").empty(); }, 0, 10));
       },
       [&] { return static_cast<float>(ObjectsOf("ch000s01")[0]->facing); }, 0.0f, 1.0f},
  };
  // Every move runs facing right and then facing left from a full reset, an empty weapon slot and
  // a new manager. The sub-weapon move sets type 0 itself.
  for (const move& m : moves) {
    for (int facing : {0, 1}) {
      SCOPED_TRACE(std::string(m.name) + (facing ? ", facing left" : ", facing right"));
      pl_->Reset(true);
      pl_->SetWeapon(0, kWeaponNone);
      manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
      StandAt(0.0f, 0.0f);
      pl_->SetFacing(facing);
      m.perform();
      // An ASSERT inside a lambda returns only from the lambda, so the test checks for a fatal
      // failure here and stops.
      if (HasFatalFailure()) return;
      EXPECT_EQ(pl_->Facing(), facing) << "the move keeps the facing";
      EXPECT_FLOAT_EQ(m.measure(), facing ? m.facingLeft : m.facingRight);
    }
  }
}

TEST_F(PlayerTest, HitBoxFollowsThePose) {
  // At x 10.9, truncated to 10, the box spans x 3 to 17. Its top is 47 standing and 28 crouching,
  // with the bottom at the feet.
  StandAt(10.9f, 0.0f);
  Step();
  ExpectBox(pl_->HitBox(), playerBox{3, 47, 17, 0});
  Step(kDown);
  ExpectBox(pl_->HitBox(), playerBox{3, 28, 17, 0});
  // With this entry of buttonBlocked set, the next frame reports an all-zero hit box; it is
  // cleared before the jump.
  buttonBlocked[kPadRight] = 1;
  Step();
  ExpectBox(pl_->HitBox(), playerBox{0, 0, 0, 0});
  buttonBlocked[kPadRight] = 0;
  Step(kJump);
  const int y = static_cast<int>(pl_->Y());
  // In the air the box is 25 to 39 above the truncated y.
  ExpectBox(pl_->HitBox(), playerBox{3, y + 39, 17, y + 25});
}

}  // namespace
}  // namespace vq::test
