// Hit detection and damage: rectangle rules, attack serials, armour, damage to the
// player, items, teleports, links sharing death, multi-hit intervals.
#include <functional>

#include "object_fixture.h"

namespace vq::test {
namespace {

struct overlapRow {
  int l1, b1, r1, t1, l2, b2, r2, t2;
  bool overlap;
};

TEST(RectsOverlapTest, StrictComparisons) {
  const overlapRow rows[] = {
      {0, 0, 100, 10, 100, 0, 200, 10, false},                                        // touching right/left edges
      {0, 0, 101, 10, 100, 0, 200, 10, true},  {0, 0, 10, 10, 0, 10, 10, 20, false},  // touching upper/lower edges
      {0, 0, 10, 11, 0, 10, 10, 20, true},     {0, 0, 10, 10, 2, 2, 8, 8, true},      // containment
      {0, 0, 10, 10, 20, 20, 30, 30, false},
  };
  for (const overlapRow& r : rows) {
    EXPECT_EQ(RectsOverlap(r.l1, r.b1, r.r1, r.t1, r.l2, r.b2, r.r2, r.t2), r.overlap);
    EXPECT_EQ(RectsOverlap(r.l2, r.b2, r.r2, r.t2, r.l1, r.b1, r.r1, r.t1), r.overlap);
  }
}

TEST(SegmentHitsRectTest, EndsInsideOrCrossingADiagonal) {
  EXPECT_TRUE(SegmentHitsRect(5, 5, 50, 50, 0, 0, 10, 10));      // one end inside
  EXPECT_TRUE(SegmentHitsRect(-10, 5, 20, 5, 0, 0, 10, 10));     // straight through
  EXPECT_FALSE(SegmentHitsRect(-10, 15, 20, 15, 0, 0, 10, 10));  // passes above
  EXPECT_FALSE(SegmentHitsRect(-10, -10, -1, 30, 0, 0, 10, 10));
}

class HitTest : public ObjectTest {
 protected:
  void StrikeWith(int serial, int type = 0, int power = -1) {
    player_.attackType = type;
    player_.attackSerial = serial;
    player_.attackPower = power;
  }
};

TEST_F(HitTest, PlayerAttackEdgeRules) {
  Define("t",
         Srb("HP = 10", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 150,10,50,10\n"}));
  LoadCommon();
  CObject* o = Spawn("t", 0, 0);  // hit box x 100..200
  player_.attackBox = {0, 20, 100, 0};
  StrikeWith(1);
  Frame();
  EXPECT_EQ(o->HP, 10);
  player_.attackBox = {0, 20, 101, 0};
  StrikeWith(2);
  Frame();
  EXPECT_EQ(o->HP, 9);
}

TEST_F(HitTest, OneHitPerAttackSerial) {
  Define("spark", Srb("", {kStill}));
  Define("t", Srb("HP = 10", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n"}));
  LoadCommon();
  player_.effect = LookupPreset("spark");
  CObject* o = Spawn("t", 0, 0);
  player_.attackBox = {-5, 5, 5, -5};
  StrikeWith(7, 0, -2);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(o->HP, 8);
  EXPECT_EQ(CountOf("spark"), 1);
  StrikeWith(8, 0, -2);
  Frame();
  EXPECT_EQ(o->HP, 6);
  EXPECT_EQ(o->damageFlash, 5);
}

TEST_F(HitTest, ArmouredObjectsSparkAndKeepTheirHP) {
  Define("spark", Srb("", {kStill, kStill, kStill, kStill}));
  Define("shield",
         Srb("HP = 10", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 0\ndetection_hit = 0,0,10,10\n"}));
  Define("soft",
         Srb("HP = 10", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 2\ndetection_hit = 0,0,10,10\n"}));
  LoadCommon();
  player_.effect = LookupPreset("spark");
  CObject* shield = Spawn("shield", 0, 0);
  player_.attackBox = {-5, 5, 5, -5};
  StrikeWith(1, 3, -5);  // a dive kick
  Frame();
  EXPECT_EQ(shield->HP, 10);
  EXPECT_EQ(player_.bounces, 1);
  ASSERT_EQ(CountOf("spark"), 1);
  EXPECT_EQ(manager_->Objects().front().motion, 3);
  // The hit point lies halfway across the overlap.
  EXPECT_FLOAT_EQ(manager_->Objects().front().x, 0.0f);

  manager_ = std::make_unique<CObjectManager>(&player_, &world_);
  CObject* soft = Spawn("soft", 0, 0);
  StrikeWith(2, 3, -5);
  Frame();
  EXPECT_EQ(soft->HP, 10);
  EXPECT_EQ(soft->damageFlash, 5);                   // it reacts
  EXPECT_EQ(manager_->Objects().front().motion, 2);  // dive-kick spark
}

struct damageRow {
  int damage;
  int invincibility;
  bool hits;
  std::vector<int> voices;
  int shakeRange, shakeFrames;  // 0: no shake
};

TEST_F(HitTest, DamageToThePlayerShakesAndSpeaks) {
  const std::vector<damageRow> rows = {
      {29, 0, true, {4}, 0, 0},  {30, 0, true, {14}, 6, 5},   {40, 0, true, {14}, 8, 14},
      {39, 10, false, {}, 0, 0}, {1000, 10, true, {}, 8, 14},
  };
  for (const damageRow& row : rows) {
    Define("e" + std::to_string(row.damage) + "_" + std::to_string(row.invincibility),
           Srb("", {std::string(kStill) + "detection_atk = 0,10,10,10," + std::to_string(row.damage) +
                    ",0,0,0\n"
                    "detection_atk_state = 0,0,0,0,0,0,0,0\n"}));
  }
  LoadCommon();
  for (const damageRow& row : rows) {
    SCOPED_TRACE(row.damage);
    player_ = FakePlayer{};
    player_.invincibility = row.invincibility;
    world_.shakes.clear();
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    Spawn("e" + std::to_string(row.damage) + "_" + std::to_string(row.invincibility), 0, 0);
    Frame();
    if (!row.hits) {
      EXPECT_TRUE(player_.healthChanges.empty());
      continue;
    }
    ASSERT_EQ(player_.healthChanges.size(), 1u);
    EXPECT_EQ(player_.healthChanges[0], -row.damage);
    ASSERT_EQ(player_.damages.size(), 1u);
    EXPECT_EQ(player_.damages[0].stun, 20);  // mode 0: the standard knock-back
    EXPECT_EQ(player_.damages[0].invincible, 65);
    EXPECT_FLOAT_EQ(player_.damages[0].vx, -6.8f);
    // Heavy damage speaks only while the player still has health.
    EXPECT_EQ(player_.voices, row.voices);
    if (row.shakeRange == 0) {
      EXPECT_TRUE(world_.shakes.empty());
    } else {
      ASSERT_EQ(world_.shakes.size(), 1u);
      EXPECT_EQ(world_.shakes[0].range, row.shakeRange);
      EXPECT_EQ(world_.shakes[0].base, row.shakeRange);
      EXPECT_EQ(world_.shakes[0].frames, row.shakeFrames);
    }
  }
}

TEST_F(HitTest, AttackStateModesSetTheKnockBack) {
  Define("left", Srb("", {std::string(kStill) + "detection_atk = 0,10,10,10,5,0,0,0\n"
                                                "detection_atk_state = 2,12,40,-100,200,10,-20,1\n"}));
  LoadCommon();
  Spawn("left", 0, 0, 0, 1);
  Frame();
  ASSERT_EQ(player_.damages.size(), 1u);
  const FakePlayer::damageCall& d = player_.damages[0];
  EXPECT_EQ(d.stun, 12);
  EXPECT_EQ(d.facing, 0);  // the object faces left
  EXPECT_EQ(d.invincible, 40);
  EXPECT_FLOAT_EQ(d.vx, -1.0f);
  EXPECT_FLOAT_EQ(d.ay, -0.2f);
  EXPECT_FALSE(d.sound);
}

struct itemRow {
  int kind, p1, p2, p3;
  std::function<void(const FakePlayer&, const FakeWorld&, const CObject&)> check;
};

TEST_F(HitTest, ItemKinds) {
  // Kinds and parameters as the content writes them (ItemKind, ItemSupply, TeleportMode
  // name them in the engine): the rows pin the content's numbers.
  const std::vector<itemRow> rows = {
      {1, 0, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) { EXPECT_EQ(p.ammo, std::vector<int>{1}); }},
      {1, 3, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) { EXPECT_EQ(p.ammo, std::vector<int>{100}); }},
      {1, 5, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) { EXPECT_EQ(p.healthChanges, std::vector<int>{25}); }},
      {1, 7, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) {
         EXPECT_EQ(p.healthChanges, std::vector<int>{100});
       }},
      {1, 4, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) {
         EXPECT_TRUE(p.healthChanges.empty());
         EXPECT_TRUE(p.ammo.empty());
         EXPECT_TRUE(p.magic.empty());
       }},
      {1, 10, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) { EXPECT_EQ(p.magic, std::vector<int>{500}); }},
      {1, 97, 0, 0,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) { EXPECT_EQ(p.lives, std::vector<int>{1}); }},
      {1, 96, 0, 0, [](const FakePlayer&, const FakeWorld&, const CObject& o) { EXPECT_EQ(o.HP, 10); }},
      {1, 99, 0, 0,
       [](const FakePlayer&, const FakeWorld& w, const CObject& o) {
         EXPECT_EQ(w.clears, 1);
         EXPECT_EQ(o.manager->SlowLevel(), 0);
       }},
      {2, 0, 300, 40,
       [](const FakePlayer& p, const FakeWorld&, const CObject&) {
         EXPECT_FLOAT_EQ(p.x, 300.0f);
         EXPECT_FLOAT_EQ(p.y, 40.0f);
       }},
      {10, 5, 0, 0,
       [](const FakePlayer&, const FakeWorld& w, const CObject&) {
         ASSERT_EQ(w.scenarios.size(), 1u);
         EXPECT_EQ(w.scenarios[0].first, 5);
         EXPECT_TRUE(w.scenarios[0].second);
       }},
      {12, 7, 9, 0,
       [](const FakePlayer&, const FakeWorld& w, const CObject&) {
         ASSERT_EQ(w.shakes.size(), 1u);
         EXPECT_EQ(w.shakes[0].range, 3);
         EXPECT_EQ(w.shakes[0].frames, 9);
       }},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const itemRow& r = rows[i];
    Define("item" + std::to_string(i),
           Srb("HP = 10", {std::string(kStill) + "detection_itemget = 0,10,10,10," + std::to_string(r.kind) +
                           "\ndetection_itemget_state = " + std::to_string(r.p1) + "," + std::to_string(r.p2) + "," +
                           std::to_string(r.p3) + "\n"}));
  }
  LoadCommon();
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    player_ = FakePlayer{};
    world_ = FakeWorld{};
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    manager_->SetSlowLevel(1);
    CObject* o = Spawn("item" + std::to_string(i), 0, 0);
    o->HP = 5;
    Frame();
    rows[i].check(player_, world_, *o);
  }
}

TEST_F(HitTest, TeleportIsRefusedByAWallOrInvincibility) {
  const std::string item =
      std::string(kStill) + "detection_itemget = 0,10,10,10,2\nitem_hitjump = 1,1\ndetection_itemget_state = 1,200,5\n";
  Define("door", Srb("", {item, kStill}));
  LoadCommon();
  struct row {
    std::optional<float> wall;
    int invincibility;
    bool moves;
  };
  for (const row& r : {row{100.0f, 0, false}, row{std::nullopt, 5, false}, row{std::nullopt, 0, true}}) {
    player_ = FakePlayer{};
    player_.invincibility = r.invincibility;
    world_.wallX = r.wall;
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    CObject* o = Spawn("door", 0, 10);
    Frame();
    EXPECT_EQ(o->motion, r.moves ? 1 : 0);  // the item jump is cancelled with the teleport
    EXPECT_FLOAT_EQ(player_.x, r.moves ? 200.0f : 0.0f);
    EXPECT_FLOAT_EQ(player_.y, r.moves ? 15.0f : 0.0f);
  }
}

TEST_F(HitTest, DeathIsSharedThroughLinks) {
  const std::string body = std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n";
  Define("child", Srb("HP = 50\nmotion_dead = 1", {kStill, kStill}));
  Define("parent",
         Srb("HP = 1\nmotion_dead = 1", {body + "callobject_total = 1\ncallobject_0 = 0,child,0,1,300,0,0,0,0,0,0\n"
                                                "callobject_state_0 = 1,0,0,0,0,1,0,0,0,0,0\n",
                                         kStill}));
  LoadCommon();
  CObject* parent = Spawn("parent", 0, 0);
  Frame();
  ASSERT_EQ(parent->links.size(), 1u);
  CObject* child = parent->links[0].child;
  player_.attackBox = {-5, 5, 5, -5};
  StrikeWith(1, 0, -1);
  Frame();
  EXPECT_TRUE(parent->dead);
  EXPECT_EQ(parent->motion, 1);
  EXPECT_TRUE(child->dead);
  EXPECT_EQ(child->motion, 1);  // in the same frame
  EXPECT_EQ(child->HP, 50);     // death, not damage, is shared
}

TEST_F(HitTest, DamageIsSharedFromChildToParent) {
  const std::string body = std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n";
  Define("child", Srb("HP = 50", {body}));
  Define("parent", Srb("HP = 50", {std::string(kStill) + "callobject_total = 1\n"
                                                         "callobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                                                         "callobject_state_0 = 1,0,0,0,2,0,0,0,0,0,0\n"}));
  LoadCommon();
  CObject* parent = Spawn("parent", 1000, 0);
  parent->keepAlive = true;
  Frame();
  CObject* child = parent->links.at(0).child;
  child->x = 0.0f;
  player_.attackBox = {-5, 5, 5, -5};
  StrikeWith(1, 0, -7);
  Frame();
  EXPECT_EQ(child->HP, 43);
  EXPECT_EQ(parent->HP, 43);
}

TEST_F(HitTest, FriendlyMultiHitStrikesEveryIntervalPlusOne) {
  Define("enemy",
         Srb("HP = 1000", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n"}));
  Define("beam", Srb("", {std::string(kStill) + "detection_atk = 0,0,10,10,1,0,0,0\n"
                                                "detection_atk_state = 1,0,10,0,0,0,0,0\n"}));
  LoadCommon();
  CObject* enemy = Spawn("enemy", 0, 0);
  spawnRecord r;
  r.friendly = true;
  manager_->SpawnObject(r, LookupPreset("beam"));
  std::vector<int> hitFrames;
  for (int frame = 1; frame <= 40; ++frame) {
    const int before = enemy->HP;
    Frame();
    if (enemy->HP != before) hitFrames.push_back(frame);
  }
  ASSERT_GE(hitFrames.size(), 3u);
  for (size_t i = 1; i < hitFrames.size(); ++i) EXPECT_EQ(hitFrames[i] - hitFrames[i - 1], 11);
  EXPECT_TRUE(player_.damages.empty());  // a friendly attack never strikes the player
}

// A crowd: friendly attacks strike the other objects in list order (depth order after
// the frame's sort, greatest z first), skipping friendly, dead, hit-disabled and removed
// objects, and not reaching objects spawned since the sort until the next frame.
TEST_F(HitTest, FriendlyAttacksStrikeACrowdInListOrder) {
  const std::string hit = "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n";
  Define("enemy", Srb("HP = 1000", {std::string(kStill) + hit}));
  Define("dying", Srb("HP = 1\nmotion_dead = 1",
                      {std::string(kStill) + hit, "loopstate = 9\nanime_interval = 1\nanime_total = 1\n"}));
  Define("ghost", Srb("HP = 1000", {kStill}));  // hit_enable 0
  Define("beam", Srb("", {std::string(kStill) + "detection_atk = 0,0,10,10,1,0,0,0\n"}));
  LoadCommon();
  auto spawnAt = [&](const char* name, float z, bool friendly) { return SpawnForHits(name, 0, z, friendly); };
  // Spawned in a scrambled depth order, friendly and untouchable objects among them.
  CObject* e30 = spawnAt("enemy", 30, false);
  spawnAt("beam", 25, true);
  CObject* e10 = spawnAt("enemy", 10, false);
  spawnAt("ghost", 35, false);
  CObject* dying = spawnAt("dying", 40, false);
  CObject* e20 = spawnAt("enemy", 20, false);
  spawnAt("beam", 5, true);
  CObject* e50 = spawnAt("enemy", 50, false);
  // List order after the sort: e50, dying, ghost, e30, beam, e20, e10, beam.
  Frame();
  std::vector<const CObject*> beams;
  for (const CObject& o : manager_->Objects())
    if (o.friendly) beams.push_back(&o);
  ASSERT_EQ(beams.size(), 2u);
  using ids = std::vector<std::uint32_t>;
  EXPECT_EQ(ids(beams[0]->hitList.begin(), beams[0]->hitList.end()),
            ids({e50->id, dying->id, e30->id, e20->id, e10->id}));
  EXPECT_EQ(ids(beams[1]->hitList.begin(), beams[1]->hitList.end()), ids({e50->id, e30->id, e20->id, e10->id}))
      << "the first beam killed the dying object";
  EXPECT_EQ(e50->HP, 998) << "struck once by each beam";
  EXPECT_EQ(dying->HP, 0);

  // Once removed, the dying object's storage goes to a newcomer spawned after the
  // frame's sort: at the list head, it is the first object the beams reach.
  for (int i = 0; i < 5 && CountOf("dying") > 0; ++i) Frame();
  ASSERT_EQ(CountOf("dying"), 0);
  manager_->SortObjectsByDepth();
  CObject* late = Spawn("enemy", 0, 0);
  EXPECT_EQ(late, dying) << "the same storage";
  manager_->UpdateObjects();
  // The lists hold the last 5 ids: the first beam's forgot e50 when the newcomer came
  // in, so the walk that goes on to e50 strikes it again.
  EXPECT_EQ(ids(beams[0]->hitList.begin(), beams[0]->hitList.end()),
            ids({e30->id, e20->id, e10->id, late->id, e50->id}));
  EXPECT_EQ(ids(beams[1]->hitList.begin(), beams[1]->hitList.end()),
            ids({e50->id, e30->id, e20->id, e10->id, late->id}));
  EXPECT_EQ(late->HP, 998);
  EXPECT_EQ(e50->HP, 997);
}

// One frame in which everything a friendly attack's walk depends on changes while the
// pass runs: targets move in their own steps before or after the attacker's turn, a
// strike switches a target to a motion whose hit box lies elsewhere, a strike kills
// another, a removed object's storage goes to an object spawned by a strike, and objects
// spawned during one attacker's walk meet the next attacker first. The hit lists record
// the order in which each attacker struck.
TEST_F(HitTest, FriendlyAttacksFollowTheChangesOfTheSamePass) {
  const std::string hit = "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n";
  Define("enemy", Srb("HP = 1000", {std::string(kStill) + hit}));
  Define("mover", Srb("HP = 1000", {std::string(kStill) + hit + "move_xyz = 3000,0\n"}));
  Define("jumper", Srb("HP = 1000", {std::string(kStill) + hit + "damage_hitjump = 1,1\n",
                                     std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\n"
                                                           "detection_hit = 500,0,10,10\n"}));
  Define("frail", Srb("HP = 1\nmotion_dead = 1", {std::string(kStill) + hit, std::string(kStill) + hit}));
  Define("caller", Srb("HP = 1000", {std::string(kStill) + hit + "damage_hit_call = 1,newcomer,0,1,0,0,0,0,0,0,0\n"}));
  Define("newcomer", Srb("HP = 1000", {std::string(kStill) + hit}));
  // Active from its second frame: 40 units wide around its position.
  Define("beam", Srb("", {std::string(kStill) + "detection_atk = 0,0,20,20,1,1,0,0\n"}));
  LoadCommon();
  auto spawnAt = [&](const char* name, float x, float z, bool friendly, int lifetime = 0) {
    return SpawnForHits(name, x, z, friendly, lifetime);
  };
  // List order (greatest z first): mover, expiring, beam 1, late mover, jumper, frail,
  // moved, caller, beam 2. The movers reach the beams' box in their second step.
  CObject* mover = spawnAt("mover", -70, 90, false);
  CObject* expiring = spawnAt("enemy", 0, 85, false, 1);  // removed at its turn in frame 2
  CObject* beam1 = spawnAt("beam", 0, 80, true);
  CObject* lateMover = spawnAt("mover", -70, 70, false);
  CObject* jumper = spawnAt("jumper", 0, 60, false);
  CObject* frail = spawnAt("frail", 0, 50, false);
  CObject* moved = spawnAt("enemy", 300, 45, false);  // put in place between the frames
  CObject* caller = spawnAt("caller", 0, 40, false);
  CObject* beam2 = spawnAt("beam", 0, 10, true);
  Frame();
  ASSERT_TRUE(beam1->hitList.empty() && beam2->hitList.empty()) << "the beams start in their second frame";
  const std::uint32_t expiringId = expiring->id;
  moved->x = 0.0f;
  Frame();

  std::vector<CObject*> newcomers;  // list order: the latest spawn first
  for (CObject& o : manager_->Objects())
    if (o.preset->name == "newcomer") newcomers.push_back(&o);
  ASSERT_EQ(newcomers.size(), 2u) << "one per strike of the caller";
  CObject* first = newcomers[1];
  EXPECT_EQ(first, expiring) << "the first newcomer took the storage of the removed object";
  EXPECT_NE(first->id, expiringId);

  using ids = std::vector<std::uint32_t>;
  // Beam 1: the mover has moved in (its turn came first), the late mover not yet; the
  // removed object is gone; the newcomer spawned by its own strike waits.
  EXPECT_EQ(ids(beam1->hitList.begin(), beam1->hitList.end()),
            ids({mover->id, jumper->id, frail->id, moved->id, caller->id}));
  // Beam 2: the newcomer first (it stands at the list head), both movers, not the jumper
  // (its new motion's box lies 500 units away) nor the frail one (dead); the second
  // newcomer, spawned by this walk, is not reached.
  EXPECT_EQ(ids(beam2->hitList.begin(), beam2->hitList.end()),
            ids({first->id, mover->id, lateMover->id, moved->id, caller->id}));
  EXPECT_EQ(mover->HP, 998);
  EXPECT_EQ(lateMover->HP, 999);
  EXPECT_EQ(jumper->HP, 999);
  EXPECT_EQ(jumper->motion, 1);
  EXPECT_TRUE(frail->dead);
  EXPECT_EQ(caller->HP, 998);
  EXPECT_EQ(first->HP, 999);
  EXPECT_EQ(newcomers[0]->HP, 1000);
}

// A crowd spread over the map, in a list order unlike its order in x, with every kind of
// target a friendly attack must not miss: boxes left and right of the attack's position
// (negative x too), a box far wider than the others whose left edge lies far from the
// attack, an object out of reach, and a parent that a strike on its child moves into
// reach (shared damage jumps it to a motion whose box lies at the attack) although it
// comes later in the list. Each attack shape strikes in list order, the parent included,
// whatever the shape or width of the attack.
struct crowdAttackRow {
  const char* name;
  const char* attack;     // detection_atk of the friendly object at x = 0
  std::vector<int> hits;  // indices into the crowd below (list order), the last 5 struck
  bool farStruck;
};

TEST_F(HitTest, FriendlyAttacksStrikeASpreadCrowdInListOrder) {
  const std::vector<crowdAttackRow> rows = {
      {"box 120 units wide", "0,0,60,20,1,1,0,0", {0, 2, 3, 4, 5}, false},
      {"horizontal line from -60 to 60", "1000,-60,0,120,0,0,1,1", {0, 2, 3, 4, 5}, false},
      {"box wider than the map", "0,0,5000,20,1,1,0,0", {1, 2, 3, 4, 5}, true},
  };
  for (const crowdAttackRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh manager and definition set for each row.
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    ClearObjectDefinitions();
    names_.clear();
    const std::string hit = "hit_enable = 1\ndamage_enable = 1\n";
    Define("enemy", Srb("HP = 1000", {std::string(kStill) + hit + "detection_hit = 0,0,10,10\n"}));
    Define("broad", Srb("HP = 1000", {std::string(kStill) + hit + "detection_hit = 0,0,100,10\n"}));
    Define("child", Srb("HP = 1000", {std::string(kStill) + hit + "detection_hit = 0,0,10,10\n"}));
    // Motion 0 spawns the child, which shares damage (and with it the hit jump) with the
    // parent; motion 1's box lies 1,160 units left of the parent.
    Define("parent", Srb("HP = 1000", {std::string(kStill) + hit +
                                           "damage_hitjump = 1,1\ndetection_hit = 0,0,10,10\n"
                                           "callobject_total = 1\ncallobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                                           "callobject_state_0 = 1,0,0,2,2,0,0,0,0,0,0\n",
                                       std::string(kStill) + hit + "detection_hit = -1160,0,10,10\n"}));
    Define("beam", Srb("", {std::string(kStill) + "detection_atk = " + row.attack + "\n"}));
    LoadCommon();
    auto spawnAt = [&](const char* name, float x, float z, bool friendly = false) {
      return SpawnForHits(name, x, z, friendly, 0, true);
    };
    CObject* parent = spawnAt("parent", 1160, 50);
    spawnAt("beam", 0, 95, true);
    Frame();  // the parent spawns its child; the beam is active from its second frame
    ASSERT_EQ(parent->links.size(), 1u);
    CObject* child = parent->links[0].child;
    child->x = 5.0f;
    child->z = 60.0f;
    // List order (greatest z first) against x: 50, 400, -55, -230..-30, 5, 1160.
    const std::vector<CObject*> crowd = {spawnAt("enemy", 50, 90),
                                         spawnAt("enemy", 400, 85),
                                         spawnAt("enemy", -55, 80),
                                         spawnAt("broad", -130, 70),
                                         child,
                                         parent};
    const CObject* beam = nullptr;
    for (const CObject& o : manager_->Objects())
      if (o.friendly) beam = &o;
    ASSERT_NE(beam, nullptr);
    Frame();

    std::vector<std::uint32_t> expected;
    for (int i : row.hits) expected.push_back(crowd[static_cast<std::size_t>(i)]->id);
    EXPECT_EQ(std::vector<std::uint32_t>(beam->hitList.begin(), beam->hitList.end()), expected);
    EXPECT_EQ(crowd[0]->HP, 999);
    EXPECT_EQ(crowd[1]->HP, row.farStruck ? 999 : 1000);
    EXPECT_EQ(crowd[3]->HP, 999) << "the broad box reaches the attack from far left";
    EXPECT_EQ(parent->motion, 1);
    EXPECT_EQ(parent->HP, 998) << "once through its child, once by the beam after the child";
  }
}

// The manager hands a removed object's storage to the next spawn at once; the hit list
// remembers the objects struck, not their storage, so the newcomer is not immune.
TEST_F(HitTest, FriendlyHitListDoesNotCarryOverToAnObjectInReusedStorage) {
  Define("enemy", Srb("HP = 1\nmotion_dead = 1",
                      {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n",
                       "loopstate = 9\nanime_interval = 1\nanime_total = 1\n"}));
  Define("beam", Srb("", {std::string(kStill) + "detection_atk = 0,0,10,10,5,0,0,0\n"}));
  LoadCommon();
  CObject* first = Spawn("enemy", 0, 0);
  spawnRecord r;
  r.friendly = true;
  CObject* beam = manager_->SpawnObject(r, LookupPreset("beam"));
  for (int i = 0; i < 5 && CountOf("enemy") > 0; ++i) Frame();
  ASSERT_EQ(CountOf("enemy"), 0) << "the first enemy is killed and removed";
  ASSERT_EQ(beam->hitList.size(), 1u);
  CObject* second = Spawn("enemy", 0, 0);
  ASSERT_EQ(second, first) << "the same storage";
  Frame();
  EXPECT_TRUE(second->dead) << "the beam strikes the new object";
  EXPECT_EQ(second->HP, -4);
}

// A friendly attack strikes each object once per run of its motion: starting a motion
// (here the same one again) clears the hit list, looping the animation does not.
TEST_F(HitTest, FriendlyHitListIsClearedWhenAMotionStarts) {
  Define("enemy",
         Srb("HP = 1000", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,10,10\n"}));
  const std::string beam = "anime_interval = 5\nanime_total = 1\ndetection_atk = 0,0,10,10,1,0,0,0\n";
  Define("restarting", Srb("", {beam + "loopstate = 0\nmotionjump = 0\n"}));
  Define("looping", Srb("", {beam + "loopstate = 1\n"}));
  LoadCommon();
  for (const char* name : {"restarting", "looping"}) {
    SCOPED_TRACE(name);
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    CObject* enemy = Spawn("enemy", 0, 0);
    spawnRecord r;
    r.friendly = true;
    manager_->SpawnObject(r, LookupPreset(name));
    for (int i = 0; i < 30; ++i) Frame();
    const bool restarts = std::string(name) == "restarting";
    if (restarts) {
      EXPECT_GE(1000 - enemy->HP, 5) << "struck again in every run of the motion";
    } else {
      EXPECT_EQ(enemy->HP, 999) << "a loop is the same run";
    }
  }
}

struct hitStopRow {
  bool struckChild;  // the player strikes the child (else the parent)
  int hitStopRule;   // callobject_state hit-stop rule: 1 parent to child, 2 child to parent, 3 both
  bool otherFrozen;  // the other side of the link is frozen by the hit too
};

// Damage shared through a link freezes the other side only when the link also shares
// hit-stop in that direction.
TEST_F(HitTest, HitStopIsSharedOnlyWhereTheLinkSaysSo) {
  const std::string body =
      std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\nhit_rock_length = 7\ndetection_hit = 0,0,10,10\n";
  const hitStopRow rows[] = {{true, 0, false},  {true, 1, false}, {true, 2, true},   {true, 3, true},
                             {false, 0, false}, {false, 1, true}, {false, 2, false}, {false, 3, true}};
  Define("child", Srb("HP = 50", {body}));
  for (int rule = 0; rule <= 3; ++rule) {
    Define("parent" + std::to_string(rule),
           Srb("HP = 50", {body +
                           "callobject_total = 1\ncallobject_0 = 0,child,0,1,300,0,0,0,0,0,0\n"
                           "callobject_state_0 = 1,0,0," +
                           std::to_string(rule) + ",3,0,0,0,0,0,0\n"}));
  }
  LoadCommon();
  int serial = 0;
  for (const hitStopRow& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.struckChild ? "child" : "parent") << " struck, rule " << r.hitStopRule);
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    CObject* parent = Spawn("parent" + std::to_string(r.hitStopRule), 0, 0);
    player_.attackType = -1;
    Frame();
    ASSERT_EQ(parent->links.size(), 1u);
    CObject* child = parent->links[0].child;
    ASSERT_FLOAT_EQ(child->x, 300.0f);
    const float x = r.struckChild ? 300.0f : 0.0f;
    player_.attackBox = {static_cast<int>(x) - 5, 5, static_cast<int>(x) + 5, -5};
    StrikeWith(++serial, 0, -1);
    manager_->SortObjectsByDepth();
    CObject& struck = r.struckChild ? *child : *parent;
    CObject& other = r.struckChild ? *parent : *child;
    CheckObjectHits(struck);
    EXPECT_EQ(struck.HP, 49);
    EXPECT_EQ(other.HP, 49) << "the damage is shared both ways";
    EXPECT_EQ(struck.hitStop, 7);
    EXPECT_EQ(other.hitStop, r.otherFrozen ? 7 : 0);
  }
}

TEST_F(HitTest, FriendlyLineAttackTurns) {
  Define("enemy",
         Srb("HP = 1000", {std::string(kStill) + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 0,0,5,5\n"}));
  // A 100-unit line from the origin starting at 0 degrees, turning -90 degrees a frame.
  Define("sweep", Srb("", {std::string(kStill) + "detection_atk = 1000,0,0,100,0,-90,3,0\n"}));
  LoadCommon();
  CObject* enemy = Spawn("enemy", 0, 80);  // straight above the line's origin
  enemy->keepAlive = true;
  spawnRecord r;
  r.friendly = true;
  CObject* sweep = manager_->SpawnObject(r, LookupPreset("sweep"));
  Frame();
  EXPECT_EQ(enemy->HP, 1000);  // the line still points right
  EXPECT_NEAR(sweep->lineAngle, 3.1415927f / 2.0f, 1e-4);
  Frame();
  EXPECT_EQ(enemy->HP, 997);
}

}  // namespace
}  // namespace vq::test
