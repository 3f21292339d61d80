// Drawing: billboards anchored by the fulcrum, mirroring, the scale transform, the
// drawing effect, the damage flash and the two passes around the player.
#include <glm/glm.hpp>

#include <cmath>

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

// Cell 1 of the two-cell sheet, so that a draw of cell 0 (the default) is told apart.
const std::string kStillOnCell1 = StillMotion(1);

TEST_F(DrawTest, FulcrumOneStandsOnTheFloorAndFulcrumZeroIsCentred) {
  Define("foot", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {kStillOnCell1}));
  Define("mid", Srb("fulcrum = 0\ntex = sheet.bmp,2,1,64,96", {kStillOnCell1}));
  Define("footScaled", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {kStillOnCell1 + "scale_x = 100,0,0\n"}));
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
  Define("plain", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {kStillOnCell1}));
  Define("scaled", Srb("fulcrum = 1\ntex = sheet.bmp,2,1,64,96", {kStillOnCell1 + "scale_x = 100,0,0\n"}));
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

// Where the picture's own right edge points in the drawn quad: the nose of a rocket
// drawn facing right (facing left shows it mirrored, nose to the left).
glm::vec2 NoseDirection(const BillboardDraw& d) {
  const bool flipped = d.uv[1].x < d.uv[0].x;
  const glm::vec3 right = flipped ? d.corners[0] + d.corners[3] : d.corners[1] + d.corners[2];
  const glm::vec3 left = flipped ? d.corners[1] + d.corners[2] : d.corners[0] + d.corners[3];
  return glm::normalize(glm::vec2(right.x - left.x, right.y - left.y));
}

struct noseRow {
  int facing;
  bool scaled;
  const char* rotation;  // rotation_z
  bool rotatePicture;
  bool spin;
  int targetX, targetY;  // fixed point the object flies towards from the origin (0, 0: no movement)
                         // or, with spin set, the spin of the vector movement (60 degrees after two frames)
  float noseX, noseY;    // expected drawn direction of the picture's right edge
};

// File angles turn the picture counter-clockwise on screen (mirrored for facing left);
// a picture turned with its movement points along the direction it flies.
TEST_F(DrawTest, PicturesPointAlongTheirRotationAndMovement) {
  const float c30 = std::cos(3.1415927f / 6.0f), s45 = std::sqrt(0.5f);
  const noseRow rows[] = {
      {0, false, "90,0,0", false, false, 0, 0, 0.0f, 1.0f},
      {0, true, "90,0,0", false, false, 0, 0, 0.0f, 1.0f},
      {1, false, "90,0,0", false, false, 0, 0, 0.0f, 1.0f},
      {1, true, "90,0,0", false, false, 0, 0, 0.0f, 1.0f},
      {0, false, "30,0,0", false, false, 0, 0, c30, 0.5f},
      {0, true, "30,0,0", false, false, 0, 0, c30, 0.5f},
      {1, false, "30,0,0", false, false, 0, 0, -c30, 0.5f},
      {1, true, "30,0,0", false, false, 0, 0, -c30, 0.5f},
      // A rocket flying straight up points up, whichever way it faces.
      {0, false, "0,0,0", true, false, 0, 500, 0.0f, 1.0f},
      {0, true, "0,0,0", true, false, 0, 500, 0.0f, 1.0f},
      {1, false, "0,0,0", true, false, 0, 500, 0.0f, 1.0f},
      {1, true, "0,0,0", true, false, 0, 500, 0.0f, 1.0f},
      {0, false, "0,0,0", true, false, 500, -500, s45, -s45},
      {0, true, "0,0,0", true, false, -500, 500, -s45, s45},
      {1, false, "0,0,0", true, false, -500, 500, -s45, s45},
      {1, true, "0,0,0", true, false, 500, -500, s45, -s45},
      {1, true, "0,0,0", true, false, -500, 0, -1.0f, 0.0f},
      {1, false, "0,0,0", true, false, -500, 0, -1.0f, 0.0f},
      // Spinning mirrors the x velocity of an object facing left; the picture follows.
      {0, false, "0,0,0", true, true, 0, 0, 0.5f, 0.8660254f},
      {1, true, "0,0,0", true, true, 0, 0, -0.5f, 0.8660254f},
      // Its own rotation turns it further: flying right, turned 90 degrees, it points up.
      {0, false, "90,0,0", true, false, 500, 0, 0.0f, 1.0f},
      {0, true, "90,0,0", true, false, 500, 0, 0.0f, 1.0f},
  };
  int i = 0;
  for (const noseRow& r : rows) {
    const std::string name = "rocket" + std::to_string(i++);
    std::string motion = kStillOnCell1 + "rotation_z = " + r.rotation + "\n";
    if (r.scaled) motion += "scale_x = 100,0,0\n";
    if (r.spin) {
      motion += "move_vector_target = 2,0,0,1,100,0,0,-30,1,0,0\n";
    } else if (r.targetX != 0 || r.targetY != 0 || r.rotatePicture) {
      motion += "move_vector_target = 3,180,0,1,100,0,0,0," + std::to_string(r.rotatePicture ? 1 : 0) + "," +
                std::to_string(r.targetX) + "," + std::to_string(r.targetY) + "\n";
    }
    Define(name, Srb("fulcrum = 0\ntex = sheet.bmp,2,1,64,96", {motion}));
  }
  LoadCommon();
  i = 0;
  for (const noseRow& r : rows) {
    const std::string name = "rocket" + std::to_string(i++);
    SCOPED_TRACE(testing::Message() << name << " facing " << r.facing << (r.scaled ? " scaled" : " plain")
                                    << " rotation " << r.rotation << " target " << r.targetX << "," << r.targetY);
    manager_ = std::make_unique<CObjectManager>(&player_, &world_);
    CObject* o = Spawn(name, 0, 0, 0, r.facing);
    Frame();
    Frame();
    NewFrame();
    DrawObject(*o);
    ASSERT_EQ(HeadlessBillboards().size(), 1u);
    EXPECT_EQ(HeadlessBillboards()[0].draw.modi, r.scaled);
    const glm::vec2 nose = NoseDirection(HeadlessBillboards()[0].draw);
    EXPECT_NEAR(nose.x, r.noseX, 0.02f);
    EXPECT_NEAR(nose.y, r.noseY, 0.02f);
  }
}

TEST_F(DrawTest, DamageFlashDrawsTwiceForFiveFrames) {
  Define("o", Srb("tex = sheet.bmp,2,1,64,96", {kStillOnCell1}));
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
  Define("glow", Srb("tex = sheet.bmp,2,1,64,96", {kStillOnCell1 + "ieffect_enable = 1\nieffect = 1,0,5\n"}));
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
  Define("o", Srb("tex = sheet.bmp,2,1,64,96", {kStillOnCell1}));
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
