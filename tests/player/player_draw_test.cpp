// Drawing the player: a 64-unit billboard standing on the position, mirrored facing
// left, two cells wide in the swings, blinking while invincible, the damage flash and
// the after-images of the hop and the kick.
#include "platform/graphics.h"
#include "platform/headless/headless_renderer3d.h"
#include "platform/platform.h"
#include "player_fixture.h"

namespace vq::test {
namespace {

class PlayerDrawTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    WriteData("data/tex/pl00000.png", MakeBmp(512, 2240));
    manager_.reset();
    pl_ = std::make_unique<CPlayer>(world2_);
    manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
  }
  // The billboards of one Draw.
  std::vector<platform::RecordedBillboard> DrawOnce() {
    ClearDrawScreen();
    pl_->Draw();
    return platform::HeadlessBillboards();
  }
};

TEST_F(PlayerDrawTest, StandsOnItsPositionAndMirrorsFacingLeft) {
  world2_.floors.push_back({50.0f, 150.0f, 20.0f});
  StandAt(100.0f, 20.0f);
  auto b = DrawOnce();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(b[0].draw.image, -1);
  EXPECT_NEAR(b[0].draw.corners[3].y, 20.0f, 1e-3) << "bottom edge on the position";
  EXPECT_NEAR(b[0].draw.corners[0].y, 84.0f, 1e-3);
  EXPECT_NEAR((b[0].draw.corners[0].x + b[0].draw.corners[1].x) / 2, 100.0f, 1e-3);
  EXPECT_NEAR(b[0].draw.corners[1].x - b[0].draw.corners[0].x, 64.0f, 1e-3);
  const float uLeft = b[0].draw.uv[0].x, uRight = b[0].draw.uv[1].x;
  EXPECT_LT(uLeft, uRight);
  pl_->SetFacing(1);
  b = DrawOnce();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FLOAT_EQ(b[0].draw.uv[0].x, uRight) << "mirrored";
}

TEST_F(PlayerDrawTest, SwingsAreTwoCellsWide) {
  StandAt(0.0f, 0.0f);
  pl_->SetFacing(1);
  Step(kAttack);
  auto b = DrawOnce();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_NE(b[0].draw.image, b[1].draw.image);
  EXPECT_NEAR((b[1].draw.corners[0].x + b[1].draw.corners[1].x) / 2, -64.0f, 1e-3) << "the second cell ahead";
}

TEST_F(PlayerDrawTest, BlinksWhileInvincibleAndFlashesAfterAHit) {
  StandAt(0.0f, 0.0f);
  pl_->Damage(1, -1, 3, 0.0f, 0.0f, 0.0f, 0.0f, false);
  EXPECT_EQ(DrawOnce().size(), 0u) << "invincibility 3: a blink frame";
  Step();  // invincibility 2
  auto b = DrawOnce();
  ASSERT_EQ(b.size(), 2u) << "the picture and its additive flash";
  EXPECT_EQ(b[1].draw.blendMode, DX_BLENDMODE_ADD);
  EXPECT_EQ(b[1].draw.image, b[0].draw.image);
  pl_->SetHidden(true);
  EXPECT_EQ(DrawOnce().size(), 0u);
}

TEST_F(PlayerDrawTest, HopDrawsFadingAfterImagesOfTheLastSixFrames) {
  StandAt(0.0f, 0.0f);
  Steps(8);
  Step(kDown | kJump);
  for (int k = 0; k < 8; ++k) {
    Step();
    pl_->Draw();
  }
  ASSERT_EQ(pl_->Motion(), PlayerMotion::BackHop);
  const auto b = DrawOnce();
  ASSERT_EQ(b.size(), 7u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(b[k].draw.blendMode, DX_BLENDMODE_ALPHA);
    EXPECT_EQ(b[k].draw.blendValue, 100 - 15 * k);
  }
  // Newest first: the hop moves left, so each older record stands further right.
  EXPECT_LT(b[0].draw.corners[0].x, b[5].draw.corners[0].x);
}

}  // namespace
}  // namespace vq::test
