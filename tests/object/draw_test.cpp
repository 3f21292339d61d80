// Drawing: billboards anchored by the fulcrum, mirroring, the scale transform, the
// drawing effect, the damage flash and the two passes around the player.
#include "object_fixture.h"
#include "platform/graphics.h"
#include "platform/headless/headless_renderer3d.h"
#include "platform/platform.h"

namespace vq::test {
namespace {

using platform::HeadlessBillboards;

class DrawTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    WriteData("data/define/tex_common.txt", "sheet.bmp\r\n");
    WriteData("data/tex/sheet.bmp", MakeBmp(128, 96));
  }
  void NewFrame() { ClearDrawScreen(); }
  float MinY(const platform::RecordedBillboard& b) const {
    return std::min(std::min(b.draw.corners[0].y, b.draw.corners[1].y),
                    std::min(b.draw.corners[2].y, b.draw.corners[3].y));
  }
  float MaxY(const platform::RecordedBillboard& b) const {
    return std::max(std::max(b.draw.corners[0].y, b.draw.corners[1].y),
                    std::max(b.draw.corners[2].y, b.draw.corners[3].y));
  }
};

const char* kStill = "loopstate = 1\nanime_interval = 500\nanime_total = 1\nanime = 1\n";

TEST_F(DrawTest, FulcrumOneStandsOnTheFloorAndFulcrumZeroIsCentred) {
  Define("foot", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {kStill}));
  Define("mid", Srb("fulcrum = 0\ntex = sheet.bmp,2,1,64,96", {kStill}));
  Define("footScaled", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {std::string(kStill) + "scale_x = 100,0,0\n"}));
  LoadCommon();
  for (const char* name : {"foot", "mid", "footScaled"}) {
    SCOPED_TRACE(name);
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    CObject* o = Spawn(name, 10, 0);
    NewFrame();
    DrawObject(*o);
    ASSERT_EQ(HeadlessBillboards().size(), 1u);
    const platform::RecordedBillboard& b = HeadlessBillboards()[0];
    EXPECT_EQ(b.draw.image, Preset(name).cells[1]);
    const bool foot = std::string(name) != "mid";
    EXPECT_NEAR(MinY(b), foot ? 0.0f : -48.0f, 1e-3);
    EXPECT_NEAR(MaxY(b), foot ? 96.0f : 48.0f, 1e-3);
    EXPECT_NEAR(b.draw.corners[0].x, 10.0f - 32.0f, 1e-3);
    EXPECT_NEAR(b.draw.corners[1].x, 10.0f + 32.0f, 1e-3);
  }
}

TEST_F(DrawTest, FacingLeftMirrors) {
  Define("plain", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {kStill}));
  Define("scaled", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {std::string(kStill) + "scale_x = 100,0,0\n"}));
  LoadCommon();
  for (const char* name : {"plain", "scaled"}) {
    SCOPED_TRACE(name);
    CObject* right = Spawn(name, 0, 0, 0, 0);
    CObject* left = Spawn(name, 0, 0, 0, 1);
    NewFrame();
    DrawObject(*right);
    DrawObject(*left);
    ASSERT_EQ(HeadlessBillboards().size(), 2u);
    const auto& r = HeadlessBillboards()[0].draw;
    const auto& l = HeadlessBillboards()[1].draw;
    // The texture's left edge lies on the left for facing right and on the right for facing left.
    const float rightLeftEdge = (r.uv[0].x < r.uv[1].x) ? r.corners[0].x : r.corners[1].x;
    const float leftLeftEdge = (l.uv[0].x < l.uv[1].x) ? l.corners[0].x : l.corners[1].x;
    EXPECT_LT(rightLeftEdge, 0.0f);
    EXPECT_GT(leftLeftEdge, 0.0f);
  }
}

TEST_F(DrawTest, DamageFlashDrawsTwiceForFiveFrames) {
  Define("o", Srb("tex = sheet.bmp,2,1,64,96", {kStill}));
  LoadCommon();
  CObject* o = Spawn("o", 0, 0);
  o->damageFlash = 5;
  std::vector<size_t> draws;
  for (int i = 0; i < 7; ++i) {
    NewFrame();
    DrawObject(*o);
    draws.push_back(HeadlessBillboards().size());
    if (HeadlessBillboards().size() == 2) {
      EXPECT_EQ(HeadlessBillboards()[1].draw.blendMode, DX_BLENDMODE_ADD);
    }
  }
  EXPECT_EQ(draws, (std::vector<size_t>{2, 2, 2, 2, 2, 1, 1}));
  int mode = -1, value = -1;
  GetDrawBlendMode(&mode, &value);
  EXPECT_EQ(mode, DX_BLENDMODE_NOBLEND);
  EXPECT_EQ(value, 255);
}

TEST_F(DrawTest, DrawingEffectBlendsWithoutDepthWrites) {
  Define("glow", Srb("tex = sheet.bmp,2,1,64,96", {std::string(kStill) + "ieffect_enable = 1\nieffect = 1,0,5\n"}));
  LoadCommon();
  CObject* o = Spawn("glow", 0, 0);
  Frame();
  Frame();
  NewFrame();
  DrawObject(*o);
  ASSERT_EQ(HeadlessBillboards().size(), 1u);
  EXPECT_EQ(HeadlessBillboards()[0].draw.blendMode, DX_BLENDMODE_ADD);
  EXPECT_EQ(HeadlessBillboards()[0].draw.blendValue, 10);
  EXPECT_FALSE(HeadlessBillboards()[0].zWrite);
}

TEST_F(DrawTest, TwoPassesAroundThePlayer) {
  Define("o", Srb("tex = sheet.bmp,2,1,64,96", {kStill}));
  LoadCommon();
  for (float z : {-10.0f, 0.0f, 20.0f, 30.0f}) {
    spawnRecord r;
    r.z = z;
    manager_->SpawnObject(r, LookupPreset("o"));
  }
  manager_->SortObjectsByDepth();
  NewFrame();
  manager_->DrawObjectsBehind(0.0f);
  EXPECT_EQ(HeadlessBillboards().size(), 2u);  // z 30 and 20; z 0 equals the player's
  manager_->DrawAllObjects();
  ASSERT_EQ(HeadlessBillboards().size(), 6u);
  EXPECT_FLOAT_EQ(HeadlessBillboards()[0].draw.corners[0].z, 30.0f);
  EXPECT_FLOAT_EQ(HeadlessBillboards()[5].draw.corners[0].z, -10.0f);
}

}  // namespace
}  // namespace vq::test
