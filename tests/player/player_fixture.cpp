#include "player_fixture.h"

#include <algorithm>

#include "core/config.h"
#include "core/input.h"
#include "core/score.h"
#include "core/save.h"
#include "platform/headless/headless_backend.h"

namespace vq::test {

floorHit PlayerWorld::FloorProbe(float x, float y, float, float dy) {
  // The crossing nearest to the segment's start (y + 10) is the highest floor crossed.
  floorHit best;
  for (const segment& s : floors) {
    if (x < s.from || x > s.to) continue;
    if (s.y <= y + 10.0f && s.y >= y + dy - 3.0f && (!best.hit || s.y > best.y)) {
      best.hit = true;
      best.y = s.y;
    }
  }
  return best;
}

bool PlayerWorld::CeilingProbe(float x, float y, float, float length) {
  return std::any_of(ceilings.begin(), ceilings.end(), [&](const segment& s) {
    return x >= s.from && x <= s.to && s.y >= y + 0.1f && s.y <= y + length;
  });
}

bool PlayerWorld::SideProbe(float x, float y1, float y2, float, float reach) {
  const float a = std::min(x, x + reach), b = std::max(x, x + reach);
  const float low = std::min(y1, y2), high = std::max(y1, y2);
  return std::any_of(walls.begin(), walls.end(),
                     [&](const wall& w) { return w.x >= a && w.x <= b && high >= w.bottom && low <= w.top; });
}

namespace {
std::vector<std::string> StillMotions(int n) { return std::vector<std::string>(n, kStill); }
}  // namespace

void PlayerTest::SetUp() {
  ObjectTest::SetUp();
  session.Reset();
  Define("ch000s01", Srb("", StillMotions(14)));
  Define("ch000s05", Srb("HP = 10", StillMotions(1)));
  Define("ef99990", Srb("", StillMotions(8)));
  for (const char* w : {"ch07w01", "ch01w01", "ch04w01", "ch08w01", "ch06w01", "ch05w01"})
    Define(w, Srb("", StillMotions(1)));
  Define("boss", Srb("HP = 500", StillMotions(1)));  // boss gauges
  Define("imp", Srb("HP = 80", StillMotions(1)));
  // A training dummy: hit box x 40..80 and y 0..40 around its position.
  Define("dummy", Srb("HP = 1000", {kStill + "hit_enable = 1\ndamage_enable = 1\ndetection_hit = 60,20,20,20\n"}));
  // A spike: attack box x -10..10, y 0..20, 10 damage, the standard knock-back.
  Define("spike", Srb("", {kStill + "detection_atk = 0,10,10,10,10,0,0,0\ndetection_atk_state = 0,0,0,0,0,0,0,0\n"}));
  WriteBoxModel(dir_.path(), "data/model/object/lift", {{"lift"}}, 50, 10, 50);
  Define("lift",
         Srb("collision = lift.gltf\ncollisionstate = 0,0,0", {kStill + "slide_on_collision = 0,150\n", kStill}));
  LoadCommon();

  ResetInput();
  platform::HeadlessDevices().padBits = 0;
  UpdateInput();  // a first poll with nothing down, so the next press reads as new

  world2_.objects = &manager_;
  pl_ = std::make_unique<CPlayer>(world2_);
  manager_ = std::make_unique<CObjectManager>(pl_.get(), &world2_);
  // The play area: a floor at 0 up to x 400 (the ledge), a lower floor at -300 beyond it.
  world2_.floors = {{-1000.0f, 400.0f, 0.0f}, {400.01f, 3000.0f, -300.0f}};
}

void PlayerTest::TearDown() {
  manager_.reset();
  pl_.reset();
  session.Reset();  // a test may leave pad bits blocked
  ObjectTest::TearDown();
}

void PlayerTest::Step(std::uint32_t pad) {
  platform::HeadlessDevices().padBits = pad;
  UpdateInput();
  checkDeath_ = pl_->CheckDeath();
  pl_->Draw();
  pl_->Animate();
  pl_->Control();
  pl_->Act();
  pl_->UpdateAttackBox();
  pl_->UpdateHitBox();
  manager_->SortObjectsByDepth();
  manager_->UpdateObjects();
}

void PlayerTest::Steps(int n, std::uint32_t pad) {
  for (int i = 0; i < n; ++i) Step(pad);
}

void PlayerTest::StandAt(float x, float y) {
  pl_->SetPosition(x, y, 0.0f);
  Step();
  ASSERT_TRUE(pl_->HasFlag(kPlayerGrounded));
  ASSERT_FLOAT_EQ(pl_->Y(), y);
}

std::vector<CObject*> PlayerTest::ObjectsOf(const std::string& name) {
  std::vector<CObject*> found;
  for (CObject& o : manager_->Objects())
    if (o.preset->name == name) found.push_back(&o);
  return found;
}

}  // namespace vq::test
