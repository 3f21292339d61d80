// The player's movement, frame by frame with scripted pad words: the jump and its hold,
// ceilings, the ledge grace window, flight, the back hop, the dive kick, water, knock-back
// and solid objects. Expected values follow the controller's constants in single precision.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/config.h"
#include "player_fixture.h"

namespace vq::test {
namespace {

constexpr float kJumpVy = 4.866667f, kGravity = 0.24f;

// The first frame (0-based) of `frames` showing the motion, -1 when none does.
int FirstFrameOf(const std::vector<PlayerMotion>& frames, PlayerMotion motion) {
  const auto found = std::find(frames.begin(), frames.end(), motion);
  return found == frames.end() ? -1 : static_cast<int>(found - frames.begin());
}

// Frames are counted from the press (frame 0), which sets vy to 4.866667; every airborne
// frame then moves by vy and takes 0.24 off it, and a hold seven frames after the press adds
// 2.433333 to vy before frame 7 moves. Worked out from those rules:
// - No boost: frame k moves by 4.866667 - 0.24 k. vy ends below 2.8 (the apex motion 11)
//   after frame 8 (2.706667); the last rise is frame 20 (0.066667), to
//   21 x 4.866667 - 0.24 x 210 = 51.8, after which vy is negative (the fall motion 12). The
//   floor probe reaches down to y + vy - 3 and first meets the floor at 0 on frame 40 (from
//   y 7.466667 with vy -4.733333).
// - Boost: frame k >= 7 moves by 7.3 - 0.24 k. vy ends below 2.8 after frame 18 (2.74); the
//   last rise is frame 30 (0.1), to 29.026667 + 68.64 = 97.666667. The fall limit caps
//   frame 58's move (-6.62) at -6.4, leaving y 3.246667, and frame 59 lands (vy -6.64).
TEST_F(PlayerTest, JumpHeightDependsOnHoldingTheButtonSevenFrames) {
  struct row {
    const char* name;
    int heldFrames;  // frames with the jump button down, the press included
    int apexMotionFrame;
    int apexFrame;  // the highest y, and the first frame of the fall motion
    float apexHeight;
    int landingFrame;  // grounded again at y 0
  };
  const row rows[] = {
      {"a tap", 1, 8, 20, 51.8f, 40},
      {"released on the seventh frame after the press", 7, 8, 20, 51.8f, 40},
      {"still held seven frames later", 8, 18, 30, 97.666667f, 59},
      {"held throughout", 30, 18, 30, 97.666667f, 59},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    Step(kJump);
    EXPECT_FLOAT_EQ(pl_->Y(), kJumpVy);
    EXPECT_FLOAT_EQ(pl_->Vy(), kJumpVy - kGravity);
    EXPECT_EQ(pl_->Motion(), PlayerMotion::JumpUp);
    EXPECT_EQ(pl_->JumpHold(), 6);
    EXPECT_FALSE(pl_->HasFlag(kPlayerGrounded));
    std::vector<float> heights{pl_->Y()};  // y at the end of each frame
    std::vector<PlayerMotion> motions{pl_->Motion()};
    for (int k = 1; !pl_->HasFlag(kPlayerGrounded) && k < 200; ++k) {
      Step(k < r.heldFrames ? kJump : 0);
      EXPECT_EQ(pl_->JumpHold(), std::max(6 - k, -1)) << "frame " << k;
      heights.push_back(pl_->Y());
      motions.push_back(pl_->Motion());
    }
    const int apex = static_cast<int>(std::max_element(heights.begin(), heights.end()) - heights.begin());
    EXPECT_EQ(apex, r.apexFrame);
    EXPECT_NEAR(heights[apex], r.apexHeight, 1e-3f);
    EXPECT_EQ(FirstFrameOf(motions, PlayerMotion::JumpApex), r.apexMotionFrame)
        << "the apex motion starts once vy is below 2.8";
    EXPECT_EQ(FirstFrameOf(motions, PlayerMotion::Fall), r.apexFrame) << "the fall motion starts once vy is below 0";
    EXPECT_EQ(static_cast<int>(heights.size()) - 1, r.landingFrame);
    EXPECT_TRUE(pl_->HasFlag(kPlayerGrounded));
    EXPECT_FLOAT_EQ(pl_->Y(), 0.0f);
    EXPECT_EQ(pl_->Motion(), PlayerMotion::Landing) << "the landing";
  }
}

TEST_F(PlayerTest, ACeilingStopsTheRiseAndCancelsTheHold) {
  world2_.ceilings = {{-150.0f, -100.0f, 60.0f}};
  StandAt(-125.0f, 0.0f);
  Step(kJump);
  // The probe reaches from y + 30.1 to y + 30 + vy + 10: 18.03 + 30 + 3.91 + 10 >= 60 on
  // the fourth frame after the press.
  for (int k = 1; k <= 3; ++k) Step(kJump);
  EXPECT_EQ(pl_->JumpHold(), 3);
  const float y = pl_->Y();
  Step(kJump);
  EXPECT_FLOAT_EQ(pl_->Y(), y + 0.015f);
  EXPECT_FLOAT_EQ(pl_->Vy(), 0.015f - kGravity);
  EXPECT_EQ(pl_->JumpHold(), -1);
  // Still holding: the boost that would have come on the seventh frame never does.
  float vy = pl_->Vy();
  for (int k = 5; k <= 9; ++k) {
    Step(kJump);
    EXPECT_FLOAT_EQ(pl_->Vy(), vy - kGravity) << "frame " << k;
    vy = pl_->Vy();
  }
}

// Walks right off the ledge at x 400 until the given airborne frame, then presses jump.
struct graceRow {
  const char* name;
  int pressFrame;  // 1 = the first frame without floor
  int magic;       // at the press (after the frame's regeneration)
  bool jumps, flies;
};

TEST_F(PlayerTest, LedgeGraceWindowJumpsForSevenFramesThenStartsFlight) {
  const graceRow rows[] = {
      {"first airborne frame", 1, 1000, true, false},
      {"last frame of the window", 7, 1000, true, false},
      {"one frame late: flight", 8, 1000, false, true},
      {"one frame late without magic for flight", 8, 2, false, false},
  };
  for (const graceRow& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    StandAt(399.5f, 0.0f);
    Step(kRight);  // still on the floor: moves to 402.4
    EXPECT_EQ(pl_->Airborne(), 0);
    ASSERT_TRUE(StepUntil([&] { return pl_->Airborne() >= r.pressFrame - 1; }, kRight, 20));
    pl_->AddMagic(r.magic - 2 - pl_->Magic());
    EXPECT_EQ(pl_->Airborne(), r.pressFrame - 1);
    Step(kRight | kJump);
    if (r.jumps) {
      EXPECT_FLOAT_EQ(pl_->Vy(), kJumpVy - kGravity);
      EXPECT_EQ(pl_->Motion(), PlayerMotion::JumpForward) << "a jump with a direction held";
      EXPECT_TRUE(pl_->HasFlag(kPlayerMovingJump));
    } else {
      EXPECT_LT(pl_->Vy(), 0.0f);
    }
    EXPECT_EQ(pl_->HasFlag(kPlayerFlying), r.flies);
    if (r.flies) {
      EXPECT_EQ(pl_->Motion(), PlayerMotion::Hover);
      EXPECT_EQ(pl_->Magic(), 997);
      EXPECT_FLOAT_EQ(pl_->Vx(), 0.0f);
      EXPECT_FALSE(pl_->HasFlag(kPlayerCanFly));
    }
    if (!r.jumps && !r.flies) {
      EXPECT_EQ(pl_->Magic(), 2);
    }
  }
}

// Starts flight one frame after the grace window over the pit.
void StartFlight(PlayerTest& t, CPlayer& p, const std::function<void(std::uint32_t)>& step) {
  (void)t;
  step(kRight);
  for (int k = 0; k < 20 && p.Airborne() < 7; ++k) step(kRight);
  step(kJump);
  ASSERT_TRUE(p.HasFlag(kPlayerFlying));
}

TEST_F(PlayerTest, FlightEndsOnItsFrame333OrWhenTheGaugeIsEmpty) {
  struct row {
    const char* name;
    int magicAfterStart;
    int flyingFrames;
  };
  const row rows[] = {{"a full gauge", 997, 332}, {"4 magic left", 4, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    StandAt(399.5f, 0.0f);
    StartFlight(*this, *pl_, [this](std::uint32_t pad) { Step(pad); });
    pl_->AddMagic(r.magicAfterStart - pl_->Magic());
    const float y = pl_->Y();
    for (int k = 1; k <= r.flyingFrames; ++k) {
      Step();
      ASSERT_TRUE(pl_->HasFlag(kPlayerFlying)) << "frame " << k;
      EXPECT_EQ(pl_->Magic(), r.magicAfterStart - 3 * k) << "no regeneration while flying";
    }
    EXPECT_FLOAT_EQ(pl_->Y(), y) << "hovering without input";
    Step();
    EXPECT_FALSE(pl_->HasFlag(kPlayerFlying));
    EXPECT_EQ(pl_->Motion(), PlayerMotion::Fall);
    EXPECT_EQ(pl_->Magic(), 1);
    // Once per airborne phase: another press in the air neither flies nor jumps.
    pl_->AddMagic(500);
    Step(kJump);
    EXPECT_FALSE(pl_->HasFlag(kPlayerFlying));
    EXPECT_LT(pl_->Vy(), 0.0f);
    ASSERT_TRUE(StepUntil([&] { return pl_->HasFlag(kPlayerGrounded); }));
    EXPECT_FLOAT_EQ(pl_->Y(), -300.0f);
    EXPECT_TRUE(pl_->HasFlag(kPlayerCanFly)) << "landing allows the next flight";
  }
}

TEST_F(PlayerTest, FlightMovesAtFixedSpeedsAndJumpEndsIt) {
  StandAt(399.5f, 0.0f);
  StartFlight(*this, *pl_, [this](std::uint32_t pad) { Step(pad); });
  const float x = pl_->X(), y = pl_->Y();
  Step(kRight | kUp);
  EXPECT_FLOAT_EQ(pl_->X(), x + 1.3f);
  EXPECT_FLOAT_EQ(pl_->Y(), y + 1.3f);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::FlyForward);
  Step(kLeft | kDown);
  EXPECT_FLOAT_EQ(pl_->X(), x);
  EXPECT_FLOAT_EQ(pl_->Y(), y);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::FlyBackward) << "flying backwards keeps the facing";
  EXPECT_EQ(pl_->Facing(), 0);
  Step();
  EXPECT_EQ(pl_->Motion(), PlayerMotion::StopFlyingBackward);
  Step(kJump);
  EXPECT_FALSE(pl_->HasFlag(kPlayerFlying));
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Fall);
}

TEST_F(PlayerTest, BackHopLeapsBackwardAndLandsBusy) {
  struct row {
    int facing;
    float vx;
  };
  for (const row& r : {row{0, -5.5f}, row{1, 5.5f}}) {
    SCOPED_TRACE(r.facing);
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    pl_->SetFacing(r.facing);
    Step(kDown | kJump);
    EXPECT_EQ(pl_->Motion(), PlayerMotion::BackHop);
    EXPECT_TRUE(pl_->HasFlag(kPlayerBusy));
    EXPECT_FLOAT_EQ(pl_->Vx(), r.vx);
    EXPECT_FLOAT_EQ(pl_->Y(), 2.5f);
    EXPECT_FLOAT_EQ(pl_->Vy(), 2.5f - kGravity);
    EXPECT_FLOAT_EQ(pl_->X(), 0.0f) << "the hop moves from the next frame on";
    EXPECT_EQ(pl_->HitBox().left, 0) << "no hit box in the first cells of the hop";
    EXPECT_EQ(pl_->HitBox().top, 0);
    Step(kDown);
    EXPECT_FLOAT_EQ(pl_->X(), r.vx);
    ASSERT_TRUE(StepUntil([&] { return pl_->HasFlag(kPlayerGrounded); }));
    EXPECT_EQ(pl_->Motion(), PlayerMotion::BackHopLanding);
    EXPECT_TRUE(pl_->HasFlag(kPlayerBusy));
    EXPECT_FLOAT_EQ(pl_->Vx(), 0.0f);
    ASSERT_TRUE(StepUntil([&] { return pl_->Motion() != PlayerMotion::BackHopLanding; }));
    EXPECT_EQ(pl_->Motion(), PlayerMotion::Stand);
    EXPECT_FALSE(pl_->HasFlag(kPlayerBusy));
  }
}

TEST_F(PlayerTest, BackHopCancelsASwingFromItsFifthCell) {
  struct row {
    const char* name;
    std::uint32_t swing;
    int lastIndex;  // the cell index the swing shows before the hop frame's step
    bool hops;
  };
  const row rows[] = {
      {"standing swing at index 3", 0, 2, false},
      {"standing swing at index 4", 0, 3, true},
      {"crouching swing at index 4", kDown, 3, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    if (r.swing == kDown) Step(kDown);
    Step(r.swing | kAttack);
    ASSERT_EQ(pl_->Motion(), r.swing == kDown ? PlayerMotion::CrouchingAttack : PlayerMotion::StandingAttack);
    ASSERT_TRUE(StepUntil([&] { return pl_->CellIndex() == r.lastIndex && pl_->Wait() == 0; }, r.swing, 40));
    Step(kDown | kJump);  // Animate advances to lastIndex + 1 first
    EXPECT_EQ(pl_->Motion() == PlayerMotion::BackHop, r.hops);
  }
}

TEST_F(PlayerTest, DiveKickFallsAtItsSpeedInAndOutOfWater) {
  struct row {
    const char* name;
    bool water;
    float dy, dx, vyAfter;
  };
  const row rows[] = {
      {"out of water", false, -8.0f, 3.5f, -8.0f - 0.24f},
      {"in water", true, -5.333333f * 2.0f / 3.0f, 3.5f * 2.0f / 3.0f, -5.333333f - 0.12f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    world2_.floors.push_back({-1000.0f, 400.0f, 100.0f});
    StandAt(0.0f, 100.0f);
    if (r.water) pl_->SetWater(0);
    Steps(8, kJump);  // a held jump, high enough for a frame of the kick in the air
    Step();
    Step(kDown | kJump);
    EXPECT_EQ(pl_->Motion(), PlayerMotion::DiveKick);
    EXPECT_EQ(pl_->AttackType(), 3);
    EXPECT_FLOAT_EQ(pl_->Vx(), 3.5f);
    EXPECT_FLOAT_EQ(pl_->Vy(), -8.0f);
    EXPECT_EQ(pl_->Magic(), 850);
    EXPECT_EQ(pl_->AttackSerial(), 1);
    const float x = pl_->X(), y = pl_->Y();
    Step();
    EXPECT_FLOAT_EQ(pl_->Y(), y + r.dy);
    EXPECT_FLOAT_EQ(pl_->X(), x + r.dx);
    EXPECT_FLOAT_EQ(pl_->Vy(), r.vyAfter);
    ASSERT_TRUE(StepUntil([&] { return pl_->HasFlag(kPlayerGrounded); }));
    EXPECT_EQ(pl_->Motion(), PlayerMotion::DiveKickLanding);
    EXPECT_TRUE(pl_->HasFlag(kPlayerBusy));
    EXPECT_EQ(pl_->AttackType(), -1);
    EXPECT_FLOAT_EQ(pl_->Y(), 100.0f);
    // The dive-kick landing can be cancelled by the back hop.
    Step(kDown | kJump);
    EXPECT_EQ(pl_->Motion(), PlayerMotion::BackHop);
    world2_.floors.pop_back();
  }
}

TEST_F(PlayerTest, DiveKickNeedsAirNoBusyNoFlightAnd150Magic) {
  StandAt(0.0f, 0.0f);
  Step(kDown | kJump);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::BackHop) << "on the ground the same input is the back hop";
  pl_->Reset(true);
  StandAt(0.0f, 0.0f);
  Step(kJump);
  Step();
  pl_->AddMagic(147 - pl_->Magic());  // 149 once the frame's regeneration is added
  Step(kDown | kJump);
  EXPECT_NE(pl_->Motion(), PlayerMotion::DiveKick);
  EXPECT_EQ(pl_->Magic(), 149);
  EXPECT_EQ(pl_->AttackType(), -1);
}

TEST_F(PlayerTest, WaterSlowsWalkingGravityAndTheFallLimit) {
  // The fall from rest: frame k (from 0) moves by -0.24 k dry and by two thirds of -0.12 k
  // in water, until vy passes the limit: frame 27 dry (-6.48 raised to -6.4, from
  // 500 - 0.24 x 351 = 415.76) and frame 36 in water (-4.32 raised to -4.266667, moving
  // -2.844444, from 500 - 0.08 x 630 = 449.6). Every later frame moves by the limit, and the
  // floor probe (down to y + vy - 3) meets -300 on frame 138 dry (from -294.64) and frame 297
  // in water (from -292.8).
  struct row {
    const char* name;
    bool water;
    float walk;
    int cappedFrame;  // the first frame moving at the fall limit
    float yBeforeCap, limitMove;
    int landingFrame;
  };
  const row rows[] = {{"dry", false, 2.9f, 27, 415.76f, -6.4f, 138},
                      {"water", true, 2.9f * 2.0f / 3.0f, 36, 449.6f, -4.266667f * 2.0f / 3.0f, 297}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pl_->Reset(true);
    StandAt(0.0f, 0.0f);
    if (r.water) pl_->SetWater(0);
    Step(kRight);
    EXPECT_FLOAT_EQ(pl_->X(), r.walk);
    Step(kRight);
    EXPECT_FLOAT_EQ(pl_->X(), 2.0f * r.walk);
    if (r.water) {
      EXPECT_NEAR(pl_->X() / 2.0f, 1.933333f, 1e-5);
    }

    // A fall from rest at y 500 onto the floor at -300.
    pl_->SetPosition(1000.0f, 500.0f, 0.0f);
    std::vector<float> heights, speeds;  // y and vy at the end of each frame, from 0
    do {
      Step();
      heights.push_back(pl_->Y());
      speeds.push_back(pl_->Vy());
    } while (!pl_->HasFlag(kPlayerGrounded) && heights.size() < 600);
    const int capped = r.cappedFrame;
    EXPECT_NEAR(heights[capped - 1], r.yBeforeCap, 1e-3) << "the free fall up to the limit";
    EXPECT_NEAR(heights[capped] - heights[capped - 1], r.limitMove, 1e-4) << "falling at the limit";
    EXPECT_FLOAT_EQ(speeds[capped], r.water ? -4.266667f - 0.12f : -6.4f - kGravity);
    EXPECT_NEAR(heights[capped + 1] - heights[capped], r.limitMove, 1e-4) << "and staying at it";
    EXPECT_EQ(static_cast<int>(heights.size()) - 1, r.landingFrame);
    EXPECT_FLOAT_EQ(pl_->Y(), -300.0f);
    pl_->SetWater(-1);
  }
}

TEST_F(PlayerTest, WaterEntryAndExitSplash) {
  StandAt(0.0f, 0.0f);
  pl_->SetWater(0);
  pl_->SetWater(0);
  pl_->SetWater(-1);
  const auto splashes = ObjectsOf("ef99990");
  ASSERT_EQ(splashes.size(), 2u) << "one splash per change, none while staying";
  // Newest first.
  EXPECT_EQ(splashes[0]->motion, 7);
  EXPECT_EQ(splashes[1]->motion, 6);
  EXPECT_FLOAT_EQ(splashes[1]->y, 26.0f);
  EXPECT_FALSE(splashes[1]->friendly);
}

TEST_F(PlayerTest, KnockBackMovesByItsVelocityAndAcceleration) {
  StandAt(0.0f, 0.0f);
  pl_->Damage(60, -1, 65, -6.8f, 5.2f, 0.18f, -0.24f, true);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Hurt);
  EXPECT_EQ(pl_->Stun(), 60);
  EXPECT_EQ(pl_->Invincibility(), 65);
  EXPECT_EQ(pl_->Flash(), 15);
  EXPECT_EQ(pl_->Airborne(), 8);
  EXPECT_TRUE(pl_->HasFlag(kPlayerBusy));
  Step();
  EXPECT_FLOAT_EQ(pl_->X(), -6.8f) << "facing right the knock-back pushes left";
  EXPECT_FLOAT_EQ(pl_->Y(), 5.2f);
  Step();
  EXPECT_FLOAT_EQ(pl_->X(), -6.8f + (-6.8f + 0.18f));
  EXPECT_FLOAT_EQ(pl_->Y(), 5.2f + (5.2f - 0.24f));
  EXPECT_EQ(pl_->Stun(), 58);
  ASSERT_TRUE(StepUntil([&] { return pl_->Motion() == PlayerMotion::KnockBackLanding; }));
  EXPECT_FLOAT_EQ(pl_->Y(), 0.0f);
  EXPECT_EQ(pl_->Stun(), 0);
  EXPECT_TRUE(pl_->HasFlag(kPlayerGrounded));
  EXPECT_EQ(pl_->Airborne(), 0) << "landing from a knock-back ends the airborne phase";
  ASSERT_TRUE(StepUntil([&] { return !pl_->HasFlag(kPlayerBusy); }));
  EXPECT_EQ(pl_->Motion(), PlayerMotion::RiseFromCrouch)
      << "the landing ends crouched, and without down held the player rises";
  Step();
  Step(kJump);
  EXPECT_FLOAT_EQ(pl_->Vy(), kJumpVy - kGravity) << "a normal jump, not a flight, after the landing";
  EXPECT_FALSE(pl_->HasFlag(kPlayerFlying));
}

TEST_F(PlayerTest, NoGraceJumpAfterAKnockBackAndAHitEndsFlight) {
  StandAt(0.0f, 0.0f);
  pl_->Damage(3, -1, 65, -1.0f, 5.2f, 0.0f, -0.24f, false);
  Steps(3);
  EXPECT_EQ(pl_->Stun(), 0);
  EXPECT_EQ(pl_->Motion(), PlayerMotion::Fall) << "the stun ran out in the air";
  EXPECT_FALSE(pl_->HasFlag(kPlayerBusy));
  EXPECT_GT(pl_->Y(), 0.0f);
  Step(kJump);
  EXPECT_NE(pl_->Vy(), kJumpVy - kGravity) << "no grace-window jump";
  EXPECT_TRUE(pl_->HasFlag(kPlayerFlying)) << "the press starts flight instead";
  pl_->Damage(20, 1, 65, -6.8f, 5.2f, 0.18f, -0.24f, true);
  EXPECT_FALSE(pl_->HasFlag(kPlayerFlying));
  EXPECT_EQ(pl_->Facing(), 1);
  const float x = pl_->X();
  Step();
  EXPECT_FLOAT_EQ(pl_->X(), x + 6.8f) << "facing left the knock-back pushes right";
}

TEST_F(PlayerTest, SolidObjectsCarryBlockAndCapThePlayer) {
  // A lift whose top is at y -40, sliding 1.5 per frame.
  spawnRecord r;
  r.x = 600.0f;
  r.y = -50.0f;
  manager_->SpawnObject(r, LookupPreset("lift"));
  pl_->SetPosition(600.0f, 0.0f, 0.0f);
  for (int k = 0; k < 30 && !pl_->HasFlag(kPlayerGrounded); ++k) Step();
  ASSERT_TRUE(pl_->HasFlag(kPlayerGrounded));
  EXPECT_NEAR(pl_->Y(), -40.0f, 1e-3);
  const float x = pl_->X();
  Step();
  EXPECT_FLOAT_EQ(pl_->X(), x + 1.5f) << "carried by the lift";

  // A lift hanging above the head caps the jump: its bottom is at 50.
  pl_->Reset(true);
  r.x = 0.0f;
  r.y = 60.0f;
  manager_->SpawnObject(r, LookupPreset("lift"));
  StandAt(0.0f, 0.0f);
  Step(kJump);
  Step(kJump);
  EXPECT_EQ(pl_->JumpHold(), 5);
  Step(kJump);  // y 9.49 + 30 + 4.39 + 10 reaches 50
  EXPECT_EQ(pl_->JumpHold(), -1);
  EXPECT_FLOAT_EQ(pl_->Vy(), 0.015f - kGravity);

  // A lift standing in the way is a wall.
  pl_->Reset(true);
  StandAt(-300.0f, 0.0f);
  r.x = -200.0f;
  r.y = 20.0f;  // left face at x -250, from y 10 to 30
  manager_->SpawnObject(r, LookupPreset("lift"));
  Steps(40, kRight);
  EXPECT_LT(pl_->X(), -250.0f);
  const float stopped = pl_->X();
  Step(kRight);
  EXPECT_FLOAT_EQ(pl_->X(), stopped);
}

TEST_F(PlayerTest, MapWallsStopWalking) {
  world2_.walls = {{100.0f, -1000.0f, 1000.0f}};
  StandAt(0.0f, 0.0f);
  Steps(60, kRight);
  // The probe reaches 1.2 x 2.9 ahead: the last step ends within 3.48 of the wall.
  EXPECT_LT(pl_->X(), 100.0f);
  EXPECT_GE(pl_->X(), 100.0f - 2.9f * 1.2f - 2.9f);
  const float x = pl_->X();
  Step(kRight);
  EXPECT_FLOAT_EQ(pl_->X(), x);
}

}  // namespace
}  // namespace vq::test
