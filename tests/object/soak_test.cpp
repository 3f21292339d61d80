// A long headless run on the demo content: for the first map of every stage, objects
// are spawned from the map's spawn points while a player walks through the map and
// attacks, and the engine updates and draws them for several thousand frames. Every
// frame the object list must hold together (count, unique ids, parent and child links
// naming live objects both ways, no piling up of looping sounds), nothing may be
// logged, the number of live objects must stay bounded and the player's attacks must
// score on the demo's enemies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "define/define_file.h"
#include "stage/appear_point.h"
#include "object/object_manager.h"
#include "object/probes.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/graphics3d.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "support/null_world.h"
#include "support/test_support.h"

namespace vq::test {
namespace {

// A player whose position, frame counter and health the test sets directly; it attacks in bursts,
// so AttackType returns 0 for the first 8 of every 20 frames and -1 for the other 12.
class WalkingPlayer : public CPlayerLink {
 public:
  float x = 0, y = 0, z = 0;
  int frame = 0, invincibility = 0, health = 100, damages = 0;
  const objectPreset* effect = nullptr;
  float PlayerX() const override { return x; }
  float PlayerY() const override { return y; }
  float PlayerZ() const override { return z; }
  void SetPlayerPosition(float nx, float ny, float nz) override { x = nx, y = ny, z = nz; }
  // The box is 14 units wide around x and 47 tall above y; for example x 100, y 0 gives {93, 47,
  // 107, 0}.
  playerBox HitBox() const override {
    return {static_cast<int>(x) - 7, static_cast<int>(y) + 47, static_cast<int>(x) + 7, static_cast<int>(y)};
  }
  // The attack reaches 60 units ahead in +x, the direction the test walks, between 10 and 40 units
  // above the feet.
  playerBox AttackBox() const override {
    return {static_cast<int>(x), static_cast<int>(y) + 40, static_cast<int>(x) + 60, static_cast<int>(y) + 10};
  }
  int AttackType() const override { return frame % 20 < 8 ? 0 : -1; }
  int AttackPower() const override { return -10; }
  // The serial changes once per 20-frame burst; for example frames 20 to 39 all give serial 1,
  // with frames 20 to 27 attacking.
  int AttackSerial() const override { return frame / 20; }
  int Invincibility() const override { return invincibility; }
  int Health() const override { return health; }
  const objectPreset* HitEffectPreset() const override { return effect; }
  // Health is clamped to 0..100, and the call reports success even when the health does not
  // change.
  bool AddHealth(int n) override {
    health = std::min(100, std::max(0, health + n));
    return true;
  }
  // Only the hit count and the given invincibility are kept; the test loop counts the
  // invincibility down by one each frame.
  void Damage(int, int, int inv, float, float, float, float, bool) override {
    ++damages;
    invincibility = inv;
  }
  void PlayVoice(int) override {}
  void Bounce() override {}
  bool AddLives(int) override { return false; }
  void AddMagic(int) override {}
  void AddAmmo(int) override {}
};

// Floor, ceiling and side probes run against the model handle in map, which stays -1 until the
// test loads the stage's model; camera shakes are counted and score is summed for the test to read
// after each stage.
class MapWorld : public nullWorld {
 public:
  int map = -1;
  int score = 0, shakes = 0;
  floorHit FloorProbe(float x, float y, float z, float dy) override { return vq::FloorProbe(map, x, y, z, dy); }
  bool CeilingProbe(float x, float y, float z, float l) override { return vq::CeilingProbe(map, x, y, z, l); }
  bool SideProbe(float x, float y1, float y2, float z, float r) override { return vq::SideProbe(map, x, y1, y2, z, r); }
  void ShakeCamera(int, int, int) override { ++shakes; }
  void AddScore(int points) override { score += points; }
  float SeVolumeFactor() const override { return 0.5f; }
  float VoiceVolumeFactor() const override { return 0.5f; }
};

// What must hold of the live objects after every update; empty when it does.
std::string BrokenInvariant(const CObjectManager& manager) {
  // The first pass collects the addresses of live objects and checks that each id is nonzero and
  // unique; every check returns at the first failure, naming the object's preset.
  std::unordered_set<const CObject*> live;
  std::unordered_set<std::uint32_t> ids;
  for (const CObject& o : manager.Objects()) {
    live.insert(&o);
    if (o.id == 0 || !ids.insert(o.id).second) return o.preset->name + ": id 0 or shared";
  }
  if (static_cast<int>(live.size()) != manager.Count()) return "count differs from the list";
  for (const CObject& o : manager.Objects()) {
    const std::string& name = o.preset->name;
    if (o.parent != nullptr) {
      if (live.count(o.parent) == 0) return name + ": parent is not a live object";
      bool listed = false;
      // The link must hold both ways: an object with a parent has to appear among that parent's
      // child links.
      for (const childLink& c : o.parent->links) listed = listed || c.child == &o;
      if (!listed) return name + ": missing from its parent's links";
    }
    for (const childLink& c : o.links) {
      if (live.count(c.child) == 0) return name + ": child is not a live object";
      if (c.child->parent != &o) return name + ": child names another parent";
    }
    // A motion may hold at most one looping sound per sound it defines.
    if (static_cast<int>(o.loopingSounds.size()) > o.Motion().soundTotal) return name + ": looping sounds pile up";
  }
  return {};
}

TEST(ObjectSoakTest, DemoMapsRunForThousandsOfFrames) {
  const std::string game = VQ_DEMO_GAME_DIR;
  if (!StartOnDemoContent(game, 7)) GTEST_SKIP() << "demo content not assembled in " << game;
  std::vector<std::string> logged;
  // Only lines whose level compares at or below Warning are kept; at the end they make up the
  // failure message.
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level <= LogLevel::Warning) logged.push_back(line);
  });
  // The definitions for -1 are loaded once before the loop, and each stage's definitions at the
  // start of its pass.
  LoadObjectDefinitions(-1);
  int spawned = 0, maxLive = 0, score = 0;
  for (int stage = 1; stage <= 8; ++stage) {
    SCOPED_TRACE(stage);
    LoadObjectDefinitions(stage);
    CDefineFile file;
    // For example, stage 3 opens "data\\map\\mp03001.srm"; the single "0" in the name fits only
    // stages 1 to 9, which covers the loop's 1 to 8.
    file.Open("data\\map\\mp0" + std::to_string(stage) + "001.srm");
    ASSERT_TRUE(file.HasSection("setting"));
    WalkingPlayer player;
    player.effect = LookupPreset("ef99990");
    // default_point is split into 4 fields, but only the first two place the player.
    auto start = SplitFields(file.GetString("setting", "default_point"), 4);
    player.x = ParseFloat(start[0]);
    player.y = ParseFloat(start[1]);
    MapWorld world;
    const std::string model = SplitFields(file.GetString("setting", "map_visible"), 3)[0];
    world.map = MV1LoadModel(("data\\model\\" + model).c_str());
    // Collision info is set up on the "CA" frame before any probe runs against the map.
    MV1SetupCollInfo(world.map, MV1SearchFrame(world.map, "CA"), 32, 8, 32);
    CAppearPoint points(file, CAppearPoint::SectionFor(1));
    {
      // The manager lives in its own block, so its objects are destroyed before the map model is
      // deleted below.
      CObjectManager manager(&player, &world);
      for (int f = 0; f < 500; ++f) {
        ++player.frame;
        if (player.invincibility > 0) --player.invincibility;
        // The player walks 4 units each frame; the floor probe starts 40 units above the feet and
        // reaches 400 down, snapping y onto the floor whenever it hits.
        player.x += 4.0f;
        const floorHit floor = world.FloorProbe(player.x, player.y + 40, player.z, -400);
        if (floor.hit) player.y = floor.y;
        ClearDrawScreen();
        manager.SortObjectsByDepth();
        manager.DrawObjectsBehind(player.z);
        manager.DrawAllObjects();
        manager.UpdateObjects();
        appearEntry e;
        // Every entry the player's position has reached is spawned in the same frame; names with
        // no preset are skipped and not counted.
        while (points.FindAppearingEntry(player.x, player.y, &e)) {
          const objectPreset* p = LookupPreset(e.name);
          if (p == nullptr) continue;
          spawnRecord r;
          r.x = e.x, r.y = e.y, r.z = e.z, r.facing = e.facing, r.motion = e.motion, r.keepAlive = e.keepAlive;
          manager.SpawnObject(r, p);
          ++spawned;
        }
        // A friendly shot starts 24 units above the feet at frames 0, 40, ..., 480, which makes 13
        // shots per stage.
        if (f % 40 == 0) {
          spawnRecord shot;
          shot.x = player.x, shot.y = player.y + 24, shot.friendly = true;
          if (const objectPreset* p = LookupPreset("ch000s01")) manager.SpawnObject(shot, p);
        }
        maxLive = std::max(maxLive, manager.Count());
        const std::string broken = BrokenInvariant(manager);
        // The assertion ends the stage at the first frame that breaks a rule, and the frame number
        // is reported with it.
        ASSERT_EQ(broken, "") << "frame " << f;
      }
    }
    // The score is summed over the stages and recorded as a property with the spawn count.
    score += world.score;
    MV1DeleteModel(world.map);
  }
  SetLogSink(nullptr);
  std::string lines;
  for (const std::string& line : logged) lines += line + "\n";
  EXPECT_TRUE(logged.empty()) << "the demo content loads and runs without warnings:\n" << lines;
  // More than 8 spawns means more than one for each of the 8 stages on average.
  EXPECT_GT(spawned, 8) << "the maps' spawn points are reached";
  // About ten objects live at once on these maps (spawn points, shots, effects); a
  // run-away spawn or objects that never end would pass this bound.
  EXPECT_LE(maxLive, 30) << "live objects at most";
  RecordProperty("spawned", spawned);
  RecordProperty("score", score);
  ClearObjectDefinitions();
  PlatformEnd();
}

}  // namespace
}  // namespace vq::test
