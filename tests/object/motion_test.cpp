// The motion interpreter: animation end rules, turning, gravity and floors, hit-stop,
// vector movement, linked children with delay rings, refused motion jumps.
#include <cmath>

#include "object_fixture.h"
#include "platform/random.h"

namespace vq::test {
namespace {

// A 2D animation of 2 cells of 2 frames each ends on the 5th update.
const char* kTwoCells = "anime_interval = 2\nanime_total = 2\nanime = 0,1\n";

struct loopRow {
  int loopstate;
  int motionAfter;  // -1: the object is gone
  int cellIndexAfter;
};

TEST_F(ObjectTest, AnimationEndRules) {
  const std::vector<loopRow> rows = {{0, 2, 0}, {1, 0, 0}, {2, 1, 0}, {5, 0, 2}, {9, -1, 0}};
  for (const loopRow& row : rows) {
    const std::string name = "loop" + std::to_string(row.loopstate);
    Define(name,
           Srb("", {std::string(kTwoCells) + "loopstate = " + std::to_string(row.loopstate) + "\nmotionjump = 2\n",
                    kTwoCells, kTwoCells}));
  }
  LoadCommon();
  for (const loopRow& row : rows) {
    SCOPED_TRACE(row.loopstate);
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    CObject* o = Spawn("loop" + std::to_string(row.loopstate), 0, 0);
    for (int i = 0; i < 4; ++i) Frame();
    ASSERT_EQ(manager_->Count(), 1);
    EXPECT_EQ(o->motion, 0);
    EXPECT_EQ(o->cellIndex, 1);
    Frame();
    if (row.motionAfter == -1) {
      EXPECT_EQ(manager_->Count(), 0);
      continue;
    }
    EXPECT_EQ(o->motion, row.motionAfter);
    EXPECT_EQ(o->cellIndex, row.cellIndexAfter);
    if (row.loopstate == 5) {
      // The animation does not restart; the cell index stays past the last cell.
      for (int i = 0; i < 10; ++i) Frame();
      EXPECT_EQ(o->motion, 0);
      EXPECT_EQ(o->cellIndex, 2);
      EXPECT_EQ(o->motionFrame, 15);
    }
  }
}

TEST_F(ObjectTest, LoopRepeatsFrameKeyedEvents) {
  Define("spark", Srb("", {"loopstate = 1\nanime_interval = 100\nanime_total = 1\n"}));
  Define("looper", Srb("", {std::string(kTwoCells) + "loopstate = 1\ncallobject_total = 1\n"
                                                     "callobject_0 = 0,spark,0,1,0,0,0,0,0,0,0\n"}));
  LoadCommon();
  Spawn("looper", 0, 0);
  int counts[12];
  for (int i = 0; i < 12; ++i) {
    Frame();
    counts[i] = CountOf("spark");
  }
  // Frame 0 of the motion comes at updates 1, 6 and 10: a motion's first run lasts one
  // update longer than its loops, because a loop restarts the cell countdown before the
  // update's own countdown step while a motion start does not.
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[4], 1);
  EXPECT_EQ(counts[5], 2);
  EXPECT_EQ(counts[8], 2);
  EXPECT_EQ(counts[9], 3);
}

TEST_F(ObjectTest, TurnWalksBackAndForth) {
  Define("walker", Srb("", {std::string(kTwoCells) + "loopstate = 0\nmotionjump = 0\nturn = 1\nmove_xyz = 100,0\n"}));
  LoadCommon();
  CObject* o = Spawn("walker", 0, 0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FLOAT_EQ(o->x, 5.0f);
  EXPECT_EQ(o->facing, 1);
  // Later walks are one update shorter (the motion restarts before the countdown step).
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(o->x, 1.0f);
  EXPECT_EQ(o->facing, 0);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(o->x, 5.0f);
  EXPECT_EQ(o->facing, 1);
}

TEST_F(ObjectTest, MoveFacingLeftGoesLeft) {
  Define("slow", Srb("", {"loopstate = 1\nanime_interval = 50\nanime_total = 1\nmove_xyz = 2.5,0\n"}));
  LoadCommon();
  CObject* o = Spawn("slow", 10, 0, 0, 1);
  Frame();
  EXPECT_FLOAT_EQ(o->x, 10.0f - 0.025f);
}

TEST_F(ObjectTest, GravityFallsOntoTheFloor) {
  Define("faller", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\ngravity_xyz = 0,-30\n"
                            "collision_bottom = 1\nmotionjump_on_ground = 1,1\n",
                            "loopstate = 1\nanime_interval = 500\nanime_total = 1\ngravity_xyz = 0,-30\n"
                            "collision_bottom = 1\n"}));
  LoadCommon();
  world_.floorY = 0.0f;
  CObject* o = Spawn("faller", 0, 50);
  float lastDrop = 0.0f;
  int frames = 0;
  while (o->motion == 0 && frames < 100) {
    const float before = o->y;
    Frame();
    ++frames;
    if (o->motion == 0) {
      EXPECT_GT(before - o->y, lastDrop);  // faster every frame
      lastDrop = before - o->y;
    }
  }
  EXPECT_LT(frames, 100);
  EXPECT_FLOAT_EQ(o->y, 0.0f);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FLOAT_EQ(o->y, 0.0f);
  EXPECT_FLOAT_EQ(o->gravityVy, 0.0f);  // each frame adds gravity; the floor takes it away again
}

TEST_F(ObjectTest, HitStopFreezesMovementAnimationAndEvents) {
  Define("spark", Srb("", {"loopstate = 1\nanime_interval = 100\nanime_total = 1\n"}));
  Define("target", Srb("HP = 10", {"loopstate = 1\nanime_interval = 1\nanime_total = 4\nmove_xyz = 100,0\n"
                                   "hit_enable = 1\ndamage_enable = 1\nhit_rock_length = 3\n"
                                   "detection_hit = 0,0,10,10\ncallobject_total = 1\n"
                                   "callobject_0 = 0,spark,0,1,0,0,0,0,0,0,0\n"}));
  LoadCommon();
  CObject* o = Spawn("target", 0, 0);
  player_.attackType = 0;
  player_.attackSerial = 1;
  player_.attackPower = -1;
  player_.attackBox = {-5, 5, 5, -5};
  Frame();  // struck: moves this frame, then freezes
  EXPECT_EQ(o->HP, 9);
  EXPECT_EQ(o->hitStop, 3);
  EXPECT_FLOAT_EQ(o->x, 1.0f);
  EXPECT_EQ(o->motionFrame, 0);
  const int cell = o->cellIndex;
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(o->x, 1.0f);
  EXPECT_EQ(o->motionFrame, 0);
  EXPECT_EQ(o->cellIndex, cell);
  EXPECT_EQ(CountOf("spark"), 0);
  Frame();
  EXPECT_FLOAT_EQ(o->x, 2.0f);
  EXPECT_EQ(o->motionFrame, 1);
  EXPECT_EQ(CountOf("spark"), 1);  // the frame-0 event fires once the object thaws
}

TEST_F(ObjectTest, FrozenObjectStruckAgainKeepsItsMotionUntilKilled) {
  Define("target", Srb("HP = 3\nmotion_dead = 2",
                       {"loopstate = 1\nanime_interval = 50\nanime_total = 1\nhit_enable = 1\ndamage_enable = 1\n"
                        "hit_rock_length = 10\ndamage_hitjump = 1,1\ndetection_hit = 0,0,10,10\n",
                        "loopstate = 1\nanime_interval = 50\nanime_total = 1\nhit_enable = 1\ndamage_enable = 1\n"
                        "hit_rock_length = 10\ndamage_hitjump = 1,0\ndetection_hit = 0,0,10,10\n",
                        "loopstate = 1\nanime_interval = 50\nanime_total = 1\n"}));
  LoadCommon();
  player_.attackType = 0;
  player_.attackPower = -1;
  player_.attackBox = {-5, 5, 5, -5};
  player_.attackSerial = 1;
  CObject* free = Spawn("target", 0, 0);
  Frame();
  EXPECT_EQ(free->motion, 1);  // not frozen: the damage jump is taken (and starting it ends the freeze)
  EXPECT_EQ(free->hitStop, 0);

  manager_ = std::make_unique<CObjectManager>(&player_, &world_);
  CObject* o = Spawn("target", 0, 0);
  o->hitStop = 5;
  player_.attackSerial = 2;
  Frame();
  EXPECT_EQ(o->HP, 2);
  EXPECT_EQ(o->motion, 0);  // frozen: the damage jump is not taken
  EXPECT_EQ(o->hitStop, 10);
  player_.attackSerial = 3;
  Frame();
  EXPECT_EQ(o->HP, 1);
  EXPECT_EQ(o->motion, 0);
  player_.attackSerial = 4;
  Frame();
  EXPECT_TRUE(o->dead);
  EXPECT_EQ(o->motion, 2);  // a kill starts motion_dead at once
}

TEST_F(ObjectTest, VectorAimRetargetsEveryFrameOrOnce) {
  const std::string aim = "loopstate = 1\nanime_interval = 500\nanime_total = 1\nmove_vector_target = 1,180,0,";
  Define("homing", Srb("", {aim + "1,100,0,0,0,0,0,0\n"}));
  Define("once", Srb("", {aim + "0,100,0,0,0,0,0,0\n"}));
  LoadCommon();
  player_.x = 100.0f;
  player_.y = -28.0f;  // the aim point is 28 above the player
  CObject* homing = Spawn("homing", 0, 0);
  CObject* once = Spawn("once", 0, 0);
  Frame();
  EXPECT_NEAR(homing->vectorVx, 1.0f, 1e-3);
  EXPECT_NEAR(homing->vectorVy, 0.0f, 1e-3);
  EXPECT_NEAR(once->vectorVx, 1.0f, 1e-3);
  player_.x = homing->x;
  player_.y = 300.0f;
  Frame();
  EXPECT_NEAR(homing->vectorVx, 0.0f, 0.02);
  EXPECT_NEAR(homing->vectorVy, 1.0f, 0.02);
  EXPECT_NEAR(once->vectorVx, 1.0f, 1e-3);  // aimed once at motion start
  EXPECT_NEAR(once->vectorVy, 0.0f, 1e-3);
}

// The turn towards the target is limited per steering step, and goes the right way:
// counter-clockwise (a growing angle, y up) towards a target above, clockwise below.
TEST_F(ObjectTest, VectorTurnIsLimited) {
  Define("up", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"
                        "move_vector_target = 3,10,0,1,100,0,0,0,0,0,500\n"}));
  Define("down", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"
                          "move_vector_target = 3,10,0,1,100,0,0,0,0,0,-500\n"}));
  LoadCommon();
  const float step = 10.0f * 3.1415927f / 180.0f;
  CObject* up = Spawn("up", 0, 0);
  CObject* down = Spawn("down", 0, 0);
  Frame();
  EXPECT_NEAR(up->moveAngle, step, 1e-4);
  EXPECT_NEAR(down->moveAngle, -step, 1e-4);
  EXPECT_GT(up->vectorVy, 0.0f);
  EXPECT_LT(down->vectorVy, 0.0f);
  Frame();
  EXPECT_NEAR(up->moveAngle, 2.0f * step, 1e-4);
  EXPECT_NEAR(down->moveAngle, -2.0f * step, 1e-4);
}

struct steerRow {
  int initialAngle;  // degrees in the file; 1000 = random
  float vx, vy;      // velocity after the first steering towards a point straight right
};

// Steering turns towards the target, then adds the motion's initial angle as an offset;
// the random initial angle (1000, stored as -17.453293) only picks the start direction
// and is not added.
TEST_F(ObjectTest, SteeringAddsTheInitialAngleButNotARandomOne) {
  const float c10 = std::cos(10.0f * 3.1415927f / 180.0f), s10 = std::sin(10.0f * 3.1415927f / 180.0f);
  const steerRow rows[] = {{0, 1.0f, 0.0f}, {10, c10, -s10}, {-10, c10, s10}, {1000, 1.0f, 0.0f}};
  for (const steerRow& r : rows) {
    Define("steer" + std::to_string(r.initialAngle),
           Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\nmove_vector_target = 3,180," +
                    std::to_string(r.initialAngle) + ",1,100,0,0,0,0,500,0\n"}));
  }
  LoadCommon();
  for (const steerRow& r : rows) {
    SCOPED_TRACE(r.initialAngle);
    for (int seed = 1; seed <= 3; ++seed) {  // random start angles
      SRand(seed);
      manager_ = std::make_unique<CObjectManager>(&player_, &world_);
      CObject* o = Spawn("steer" + std::to_string(r.initialAngle), 0, 0);
      Frame();
      EXPECT_NEAR(o->vectorVx, r.vx, 0.01f);
      EXPECT_NEAR(o->vectorVy, r.vy, 0.01f);
    }
  }
}

TEST_F(ObjectTest, VectorSpinFixedPointAndPull) {
  Define("spin", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"
                          "move_vector_target = 2,0,0,1,200,0,0,-90,0,0,0\n"}));
  Define("point", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"
                           "move_vector_target = 3,180,0,1,100,0,0,0,0,3,2\n"}));
  Define("pull", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"
                          "move_vector_target = 6,180,0,1,100,0,0,0,0,0,0\n"}));
  LoadCommon();
  player_.x = 300.0f;
  player_.y = -28.0f;
  CObject* spin = Spawn("spin", 0, 0, 0, 1);
  CObject* point = Spawn("point", 0, 0);
  CObject* pull = Spawn("pull", 0, 0);
  Frame();
  // Spin: the angle turns by 90 degrees (stored negated: -90 gives +pi/2) and the x
  // velocity is mirrored by the facing.
  EXPECT_NEAR(spin->moveAngle, 3.1415927f / 2.0f, 1e-4);
  EXPECT_NEAR(spin->vectorVy, 2.0f, 0.01);
  // Fixed point closer than 5 units: the velocity is the distance itself.
  EXPECT_FLOAT_EQ(point->vectorVx, 3.0f);
  EXPECT_FLOAT_EQ(point->vectorVy, 2.0f);
  // Pull: the velocity grows by one speed step each frame.
  EXPECT_NEAR(pull->vectorVx, 1.0f, 1e-3);
  Frame();
  EXPECT_NEAR(pull->vectorVx, 2.0f, 1e-3);
}

TEST_F(ObjectTest, LinkedChildrenRepeatMovementAfterTheirDelay) {
  Define("child", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"}));
  Define("parent", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\nmove_xyz = 100,0\n"
                            "callobject_total = 2\n"
                            "callobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                            "callobject_state_0 = 1,0,0,0,0,0,1,0,0,0,0\n"
                            "callobject_1 = 0,child,0,1,0,0,0,0,0,0,0\n"
                            "callobject_state_1 = 1,0,0,0,0,0,1,0,0,0,10\n"}));
  LoadCommon();
  CObject* parent = Spawn("parent", 0, 0);
  Frame();
  ASSERT_EQ(parent->links.size(), 2u);
  CObject* near = parent->links[0].child;
  CObject* late = parent->links[1].child;
  EXPECT_EQ(near->parent, parent);
  int firstNear = -1, firstLate = -1;
  for (int frame = 2; frame <= 40; ++frame) {
    const float n0 = near->x, l0 = late->x;
    Frame();
    if (firstNear < 0 && near->x != n0) firstNear = frame;
    if (firstLate < 0 && late->x != l0) firstLate = frame;
    if (firstLate > 0) {
      EXPECT_FLOAT_EQ(late->x - l0, 1.0f);
    }
  }
  ASSERT_GT(firstNear, 0);
  EXPECT_EQ(firstLate - firstNear, 10);
  EXPECT_FLOAT_EQ(near->x - late->x, 10.0f);
}

TEST_F(ObjectTest, ChildFollowsFacingAfterItsDelay) {
  Define("child", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"}));
  Define("parent", Srb("", {std::string(kTwoCells) + "loopstate = 0\nmotionjump = 0\nturn = 1\n"
                                                     "callobject_total = 1\ncallobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                                                     "callobject_state_0 = 1,1,3,0,0,0,0,0,0,0,0\n"}));
  LoadCommon();
  CObject* parent = Spawn("parent", 0, 0);
  Frame();
  CObject* child = parent->links.at(0).child;
  std::vector<int> parentFacing, childFacing;
  for (int i = 0; i < 20; ++i) {
    Frame();
    parentFacing.push_back(parent->facing);
    childFacing.push_back(child->facing);
  }
  // The parent pushes the facing it starts a frame with; the child updates before its
  // parent (it stands in front of it in the list) and reads the oldest of delay + 1
  // entries, so it shows the parent's facing delay + 2 frames late.
  for (int i = 5; i < 20; ++i) EXPECT_EQ(childFacing[i], parentFacing[i - 5]) << i;
  EXPECT_NE(parentFacing[0], parentFacing[5]);
}

TEST_F(ObjectTest, JumpsOutsideTheMotionsAreRefused) {
  Define("bad", Srb("", {std::string(kTwoCells) + "loopstate = 0\nmotionjump = 7\n"}));
  LoadCommon();
  CObject* o = Spawn("bad", 0, 0);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(o->motion, 0);
  int warnings = 0;
  for (const std::string& line : log_) warnings += line.find("bad.srb") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_FALSE(ChangeMotion(*o, -1));
  EXPECT_FALSE(ChangeMotion(*o, 1));
  EXPECT_EQ(o->motion, 0);
}

TEST_F(ObjectTest, SpawnAngleAddsTheSpawnersMovementAngle) {
  Define("shot", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"}));
  Define("gun", Srb("", {"loopstate = 1\nanime_interval = 500\nanime_total = 1\n"
                         "move_vector_target = 2,0,30,1,0,0,0,0,0,0,0\n"
                         "callobject_total = 2\ncallobject_0 = 0,shot,0,1,0,0,0,0,0,0,1000\n"
                         "callobject_1 = 0,shot,0,1,0,0,0,0,0,0,45\n"}));
  LoadCommon();
  CObject* gun = Spawn("gun", 0, 0);
  Frame();
  std::vector<float> angles;
  for (const CObject& o : manager_->Objects())
    if (o.preset->name == "shot") angles.push_back(o.moveAngle);
  ASSERT_EQ(angles.size(), 2u);
  std::sort(angles.begin(), angles.end());
  EXPECT_NEAR(angles[1], gun->moveAngle, 1e-5);  // 1000: the spawner's angle
  EXPECT_NEAR(angles[0], DefinitionAngle(45.0f), 1e-5);
}

}  // namespace
}  // namespace vq::test
