// The player and the object engine together: a swing strikes an object once per attack
// serial, the dive kick bounces off what it strikes, and an enemy's attack knocks the
// player back and leaves it invincible.
#include "player_fixture.h"

namespace vq::test {
namespace {

// Builds a spawn record with only x and y set and spawns the named definition through the manager,
// returning the manager's pointer to the new object.
CObject* SpawnAt(CObjectManager& m, const char* name, float x, float y) {
  spawnRecord r;
  r.x = x;
  r.y = y;
  return m.SpawnObject(r, LookupPreset(name));
}

// The dummy's hit box sits 40..80 to the right of its position, so a dummy at x 0 is struck only
// while the swing's box reaches right; each strike takes 100, 1000 → 900 → 800.
TEST_F(PlayerTest, ASwingStrikesOncePerAttack) {
  StandAt(0.0f, 0.0f);
  CObject* dummy = SpawnAt(*manager_, "dummy", 0.0f, 0.0f);
  Step(kAttack);
  // StepUntil fails the assertion when the swing still runs after 40 frames, so an endless attack
  // motion cannot hang the test.
  ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::StandingAttack; }, 0, 40));
  EXPECT_EQ(dummy->HP, 900) << "six active frames, one hit";
  Step(kAttack);
  ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::StandingAttack; }, 0, 40));
  EXPECT_EQ(dummy->HP, 800) << "a new swing strikes again";
  pl_->SetFacing(1);
  Step(kAttack);
  ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::StandingAttack; }, 0, 40));
  EXPECT_EQ(dummy->HP, 800) << "facing away, the box is on the other side";
}

TEST_F(PlayerTest, DiveKickBouncesOffWhatItStrikes) {
  world2_.floors.push_back({-1000.0f, 400.0f, 100.0f});
  StandAt(0.0f, 100.0f);
  Steps(8, kJump);
  Step();
  // At x -40 the dummy's hit box (x 40..80, y 0..40 from its position) covers x 0..40 and the 40
  // units just under the player.
  CObject* dummy = SpawnAt(*manager_, "dummy", -40.0f, pl_->Y() - 40.0f);
  Step(kDown | kJump);
  ASSERT_EQ(pl_->Motion(), PlayerMotion::DiveKick);
  ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::DiveKick; }, 0, 20));
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Bounce);
  // The kick takes 30: 1000 → 970.
  EXPECT_EQ(dummy->HP, 970);
  EXPECT_EQ(pl_->AttackType(), -1);
  EXPECT_TRUE(pl_->HasFlag(kPlayerCanFly));
  EXPECT_GT(pl_->Vy(), 0.0f) << "bounced up";
}

TEST_F(PlayerTest, AnEnemyAttackKnocksThePlayerBackAndLeavesItInvincible) {
  StandAt(0.0f, 0.0f);
  // The spike's attack box (x -10..10, y 0..20) overlaps the standing player, so the next frame
  // hits it for 10 damage.
  SpawnAt(*manager_, "spike", 0.0f, 0.0f);
  Step();
  EXPECT_EQ(pl_->Health(), 90);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Hurt);
  EXPECT_EQ(pl_->Stun(), 20);
  EXPECT_EQ(pl_->Invincibility(), 65);
  // Thirty frames stay well inside the 65-frame invincibility while the spike still overlaps, so
  // no second hit lands.
  Steps(30);
  EXPECT_EQ(pl_->Health(), 90) << "invincible while the counter runs";
  EXPECT_LT(pl_->X(), -20.0f) << "knocked back away from its facing";
  EXPECT_EQ(pl_->Hud().Shown(kFigureHealth), 90);
}

}  // namespace
}  // namespace vq::test
