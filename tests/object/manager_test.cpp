// The object manager: removal by distance and lifetime, time-slowing, the update start,
// score on removal, depth sorting; spawn points and effect zones.
#include <boost/intrusive/slist.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "define/define_file.h"
#include "object/object_ref.h"
#include "stage/appear_point.h"
#include "object_fixture.h"

namespace vq::test {
namespace {

TEST_F(ObjectTest, DespawnBeyond600Units) {
  Define("o", Srb("", {kStill}));
  LoadCommon();
  CObject* kept = Spawn("o", -600.0f, 0);
  Spawn("o", -600.5f, 0);
  Spawn("o", 0, 600.5f);
  CObject* keepAlive = Spawn("o", 5000.0f, 0);
  keepAlive->keepAlive = true;
  Frame();
  EXPECT_EQ(manager_->Count(), 2);
  int found = 0;
  for (const CObject& o : manager_->Objects()) found += (&o == kept) + (&o == keepAlive);
  EXPECT_EQ(found, 2);
}

TEST_F(ObjectTest, LifetimeCountsOnlyWhileNotFrozen) {
  Define("o", Srb("", {kStill}));
  LoadCommon();
  spawnRecord r;
  r.lifetime = 3;
  CObject* o = manager_->SpawnObject(r, LookupPreset("o"));
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(manager_->Count(), 1);
    EXPECT_EQ(o->motionFrame, i + 1);
  }
  o->hitStop = 2;
  Frame();
  EXPECT_EQ(manager_->Count(), 1);  // frozen: the lifetime waits
  Frame();
  EXPECT_EQ(manager_->Count(), 1);
  Frame();
  EXPECT_EQ(manager_->Count(), 0);
}

TEST_F(ObjectTest, SlowPhasesFreezeByResistance) {
  const std::string walk = std::string(kStill) + "move_xyz = 100,0\n";
  Define("r0", Srb("slow_magic_resist = 0", {walk}));
  Define("r2", Srb("slow_magic_resist = 2", {walk}));
  Define("r1", Srb("slow_magic_resist = 1", {walk}));
  LoadCommon();
  CObject* r0 = Spawn("r0", 0, 0);
  CObject* r2 = Spawn("r2", 0, 0);
  CObject* r1 = Spawn("r1", 0, 0);
  manager_->SetSlowLevel(2);
  std::vector<int> phases;
  std::vector<float> r2Moves;
  for (int i = 0; i < 6; ++i) {
    const float before = r2->x;
    Frame();
    phases.push_back(manager_->SlowPhase());
    r2Moves.push_back(r2->x - before);
  }
  EXPECT_EQ(phases, (std::vector<int>{2, 1, 0, 2, 1, 0}));
  EXPECT_EQ(r2Moves, (std::vector<float>{0, 1, 1, 0, 1, 1}));
  EXPECT_FLOAT_EQ(r0->x, 0.0f);
  EXPECT_FLOAT_EQ(r1->x, 6.0f);

  manager_->SetSlowLevel(1);
  manager_->EndSlowing();
  manager_->SetSlowLevel(1);
  std::vector<int> alternate;
  for (int i = 0; i < 4; ++i) {
    Frame();
    alternate.push_back(manager_->SlowPhase());
  }
  EXPECT_EQ(alternate, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(ObjectTest, ObjectsSpawnedDuringTheUpdateWaitForTheNextFrame) {
  Define("child", Srb("", {std::string(kStill) + "move_xyz = 100,0\n"}));
  Define("parent", Srb("", {std::string(kStill) + "callobject_total = 1\ncallobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"}));
  LoadCommon();
  Spawn("parent", 0, 0);
  Frame();
  ASSERT_EQ(CountOf("child"), 1);
  const CObject& child = manager_->Objects().front();
  EXPECT_EQ(child.motionFrame, 0);
  EXPECT_FLOAT_EQ(child.x, 0.0f);
  Frame();
  EXPECT_EQ(child.motionFrame, 1);
  // Without a sort the update starts where the last sort left it.
  Spawn("child", 0, 0);
  manager_->UpdateObjects();
  EXPECT_EQ(manager_->Objects().front().motionFrame, 0);
}

TEST_F(ObjectTest, ScoreIsAwardedOnceWhenAKilledObjectEnds) {
  Define("enemy", Srb("SCORE = 300\nHP = 1\nmotion_dead = 1",
                      {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n",
                       "loopstate = 9\nanime_interval = 2\nanime_total = 1\n"}));
  Define("leaver", Srb("SCORE = 500", {"loopstate = 9\nanime_interval = 2\nanime_total = 1\n"}));
  LoadCommon();
  Spawn("enemy", 0, 0);
  Spawn("leaver", 0, 0);
  player_.attackType = 0;
  player_.attackSerial = 1;
  player_.attackPower = -1;
  player_.attackBox = {-5, 5, 5, -5};
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(manager_->Count(), 0);
  EXPECT_EQ(world_.score, 300);  // an object that ends without being killed scores nothing
  EXPECT_EQ(world_.best, 300);
}

TEST_F(ObjectTest, DepthSortIsStable) {
  Define("o", Srb("", {kStill}));
  LoadCommon();
  const float zs[] = {0, 5, 0, 10, 5, 0};
  std::vector<CObject*> spawned;
  for (float z : zs) {
    spawnRecord r;
    r.z = z;
    spawned.push_back(manager_->SpawnObject(r, LookupPreset("o")));
  }
  // Spawned objects stand in front: the list runs from the last spawned to the first.
  manager_->SortObjectsByDepth();
  std::vector<CObject*> order;
  for (CObject& o : manager_->Objects()) order.push_back(&o);
  const std::vector<CObject*> expected = {spawned[3], spawned[4], spawned[1], spawned[5], spawned[2], spawned[0]};
  EXPECT_EQ(order, expected);
}

// The order a merge sort of the list's links gives (the depth sort's reference): a list
// of plain nodes with these depths in list order, sorted by the same comparison; returns
// the list positions in sorted order.
std::vector<int> MergeSortedPositions(const std::vector<float>& zs) {
  struct node {
    float z = 0.0f;
    int position = 0;
    boost::intrusive::slist_member_hook<> hook;
  };
  using nodeList =
      boost::intrusive::slist<node,
                              boost::intrusive::member_hook<node, boost::intrusive::slist_member_hook<>, &node::hook>>;
  std::vector<node> nodes(zs.size());
  nodeList list;
  for (std::size_t i = zs.size(); i-- > 0;) {
    nodes[i].z = zs[i];
    nodes[i].position = static_cast<int>(i);
    list.push_front(nodes[i]);
  }
  list.sort([](const node& a, const node& b) { return a.z > b.z; });
  std::vector<int> positions;
  for (const node& n : list) positions.push_back(n.position);
  list.clear();
  return positions;
}

// Sorts the manager's list and checks the order against the reference, from the list
// order before the sort (which need not be spawn order after earlier sorts).
void ExpectDepthOrderAsMergeSort(CObjectManager& manager, const std::string& label) {
  std::vector<CObject*> before;
  std::vector<float> zs;
  for (CObject& o : manager.Objects()) {
    before.push_back(&o);
    zs.push_back(o.z);
  }
  manager.SortObjectsByDepth();
  std::vector<CObject*> expected, order;
  for (int position : MergeSortedPositions(zs)) expected.push_back(before[static_cast<std::size_t>(position)]);
  for (CObject& o : manager.Objects()) order.push_back(&o);
  EXPECT_EQ(order, expected) << label;
}

// Ties keep their list order, in every path of the sort: already in order, a few objects
// out of place (repaired by insertion), reversed or shuffled lists too long for that (the
// merge), and depths that compare with nothing (NaN).
TEST_F(ObjectTest, DepthSortGivesTheMergeSortOrderTiesIncluded) {
  Define("o", Srb("", {kStill}));
  LoadCommon();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto ascending = [](int n, int tieEvery) {
    std::vector<float> zs;
    for (int i = 0; i < n; ++i) zs.push_back(static_cast<float>(i / tieEvery));
    return zs;
  };
  auto shuffled = [](int n, int distinct) {
    std::vector<float> zs;
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      zs.push_back(static_cast<float>((state >> 16) % static_cast<unsigned>(distinct)) - 20.0f);
    }
    return zs;
  };
  std::vector<float> descending = ascending(500, 3);
  std::reverse(descending.begin(), descending.end());
  std::vector<float> oneLate = descending;
  oneLate.push_back(1000.0f);  // spawned first: last in the list, first after the sort
  const struct {
    const char* label;
    std::vector<float> spawnZs;  // spawn order; the list holds them last spawned first
  } cases[] = {
      {"empty", {}},
      {"one", {3}},
      {"all equal", {2, 2, 2, 2, 2}},
      {"signed zeros tie", {0.0f, -0.0f, 0.0f, -0.0f}},
      {"small with ties", {0, 5, 0, 10, 5, 0}},
      {"infinities", {-std::numeric_limits<float>::infinity(), 1, std::numeric_limits<float>::infinity(), 1}},
      {"list already in order", ascending(300, 4)},
      {"list reversed, long", descending},
      {"one object far out of place", oneLate},
      {"shuffled, many ties", shuffled(3000, 40)},
      {"shuffled, few ties", shuffled(2000, 100000)},
      {"NaN among others", {1, nan, 3, 2, nan, 3, 0}},
  };
  for (const auto& c : cases) {
    for (CObject& o : manager_->Objects()) o.x = 1e6f;  // removed by distance in the next frame
    Frame();
    ASSERT_EQ(manager_->Count(), 0);
    for (float z : c.spawnZs) {
      spawnRecord r;
      r.z = z;
      manager_->SpawnObject(r, LookupPreset("o"));
    }
    ExpectDepthOrderAsMergeSort(*manager_, std::string(c.label) + ", first sort");
    // Frames that follow: a few objects step in depth, some are spawned in front.
    int i = 0;
    for (CObject& o : manager_->Objects())
      if (i++ % 7 == 3) o.z = o.z - 1.5f;
    ExpectDepthOrderAsMergeSort(*manager_, std::string(c.label) + ", a few moved");
    for (float z : {7.0f, -3.0f, 7.0f}) {
      spawnRecord r;
      r.z = z;
      manager_->SpawnObject(r, LookupPreset("o"));
    }
    ExpectDepthOrderAsMergeSort(*manager_, std::string(c.label) + ", spawned in front");
    ExpectDepthOrderAsMergeSort(*manager_, std::string(c.label) + ", sorted again");
  }
}

TEST_F(ObjectTest, DestroyingAParentUnlinksItsChildren) {
  Define("child", Srb("", {kStill}));
  Define("parent", Srb("", {"loopstate = 9\nanime_interval = 3\nanime_total = 1\ncallobject_total = 1\n"
                            "callobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                            "callobject_state_0 = 1,1,0,0,0,0,1,0,1,0,0\n"}));
  LoadCommon();
  Spawn("parent", 0, 0);
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_EQ(manager_->Count(), 1);
  EXPECT_EQ(manager_->Objects().front().parent, nullptr);
}

// Map slots and the boss gauge hold objects across frames; the storage of a removed
// object is handed to the next spawn at once, and a reference must not follow it there.
TEST_F(ObjectTest, ReferenceToARemovedObjectReadsAsNoneAfterItsStorageIsReused) {
  Define("o", Srb("", {kStill}));
  LoadCommon();
  CObject* first = Spawn("o", 0, 0);
  const objectRef ref = MakeRef(first);
  EXPECT_EQ(Resolve(ref), first);
  first->x = 5000.0f;  // beyond the removal distance
  Frame();
  ASSERT_EQ(manager_->Count(), 0);
  EXPECT_EQ(Resolve(ref), nullptr);
  CObject* second = Spawn("o", 0, 0);
  ASSERT_EQ(second, first);  // the same storage
  EXPECT_EQ(Resolve(ref), nullptr);
  EXPECT_EQ(Resolve(MakeRef(second)), second);
  EXPECT_NE(second->id, ref.id);
  EXPECT_EQ(Resolve(MakeRef(nullptr)), nullptr);
}

struct watchRow {
  bool watch;
  int recordFacing;
  float playerX;
  int facing;      // after the spawn
  float rotation;  // radians: rotation_z 90 shown for that facing (mirrored for facing left)
};

// The start motion of a spawn may turn the object towards the player; the facing it
// ends with is the one its motion's rotation (and everything else) was set up for.
TEST_F(ObjectTest, WatchTargetInTheStartMotionDecidesTheFacing) {
  const float quarter = 3.1415927f / 2.0f;
  const watchRow rows[] = {{true, 0, -100.0f, 1, quarter},
                           {true, 1, 100.0f, 0, -quarter},
                           {false, 0, -100.0f, 0, -quarter},
                           {false, 1, 100.0f, 1, quarter}};
  Define("watcher", Srb("", {std::string(kStill) + "watch_target = 1\nrotation_z = 90,0,0\n"}));
  Define("blind", Srb("", {std::string(kStill) + "rotation_z = 90,0,0\n"}));
  LoadCommon();
  for (const watchRow& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.watch ? "watching" : "not watching") << ", record facing " << r.recordFacing
                                    << ", player x " << r.playerX);
    player_.x = r.playerX;
    CObject* o = Spawn(r.watch ? "watcher" : "blind", 0, 0, 0, r.recordFacing);
    EXPECT_EQ(o->facing, r.facing);
    EXPECT_NEAR(o->rotation, r.rotation, 1e-5);
  }
}

TEST(AppearPointTest, ZonesAreInclusiveAndEntriesSpawnOnce) {
  CDefineFile file;
  file.SetText(
      "[object_normal]\nobject_total = 3\nobject_0 = bat,2,1000,0,5,0,0\n"
      "object_1 = rock,0,0,0,0,2,1\nobject_2 = gone,0,99999,0,0,1,0\n"
      "[object_hard]\nobject_total = 1\nobject_0 = boss,0,0,0,0,1,0\n");
  EXPECT_EQ(CAppearPoint::SectionFor(0), "object_normal");
  EXPECT_EQ(CAppearPoint::SectionFor(1), "object_normal");
  EXPECT_EQ(CAppearPoint::SectionFor(2), "object_hard");
  EXPECT_EQ(CAppearPoint::SectionFor(3), "");
  CAppearPoint points(file, "object_normal");
  ASSERT_EQ(points.Entries().size(), 3u);
  appearEntry e;
  // rock is in range of the origin; bat (x 1000) only from x 600 on.
  ASSERT_TRUE(points.FindAppearingEntry(0, 0, &e));
  EXPECT_EQ(e.name, "rock");
  EXPECT_EQ(e.slot, 1);
  EXPECT_EQ(e.facing, 1);
  EXPECT_FALSE(e.keepAlive);
  EXPECT_FALSE(points.FindAppearingEntry(0, 0, &e));
  EXPECT_FALSE(points.FindAppearingEntry(599.9f, 0, &e));
  ASSERT_TRUE(points.FindAppearingEntry(600, 400, &e));
  EXPECT_EQ(e.name, "bat");
  EXPECT_EQ(e.slot, 0);
  EXPECT_EQ(e.motion, 2);
  EXPECT_FLOAT_EQ(e.z, 5.0f);
  EXPECT_EQ(e.facing, 1);  // -1: faces the player, who is to its left
  EXPECT_TRUE(e.keepAlive);
  EXPECT_FALSE(points.FindAppearingEntry(1000, 0, &e));  // never again this visit
  CAppearPoint none(file, CAppearPoint::SectionFor(7));
  EXPECT_FALSE(none.FindAppearingEntry(0, 0, &e));
}

TEST(EffectPointTest, ZonesTestTheFeetPlus26Inclusively) {
  CDefineFile file;
  file.SetText("[arrangement]\neffect_total = 2\neffect_0 = 0,0,100,100,0\neffect_1 = 0,0,200,200,3\n");
  CEffectPoint zones(file);
  EXPECT_EQ(zones.FindEffectValue(50, 74), 0);
  EXPECT_EQ(zones.FindEffectValue(50, 75), 3);
  EXPECT_EQ(zones.FindEffectValue(0, -26), 0);
  EXPECT_EQ(zones.FindEffectValue(201, 0), -1);
}

}  // namespace
}  // namespace vq::test
