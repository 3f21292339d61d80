// Objects with a collision model act as floors, walls and ceilings for the player; 3D
// objects are drawn frame by frame, mirrored with their culling swapped.
#include "object_fixture.h"
#include "platform/graphics.h"
#include "platform/headless/headless_renderer3d.h"
#include "platform/model.h"
#include "platform/platform.h"

namespace vq::test {
namespace {

TEST_F(ObjectTest, SolidObjectsAreFloorsWallsAndCeilings) {
  WriteBoxModel(dir_.path(), "data/model/object/lift", {{"lift"}}, 50, 10, 50);
  Define("lift",
         Srb("collision = lift.gltf\ncollisionstate = 0,0,0", {std::string(kStill) + "slide_on_collision = 0,150\n"}));
  Define("ghost", Srb("collision = lift.gltf\ncollisionstate = 1,1,1", {kStill}));
  LoadCommon();
  ASSERT_NE(Preset("lift").collisionModel, -1);
  CObject* lift = Spawn("lift", 100, 0);
  Spawn("ghost", -300, 0);

  EXPECT_FALSE(manager_->FindObjectFloor(100, 20, 0, -5).hit);  // the segment ends above the top (y 10)
  objectFloorHit floor = manager_->FindObjectFloor(100, 20, 0, -15);
  ASSERT_TRUE(floor.hit);
  EXPECT_NEAR(floor.y, 10.0f, 1e-3);
  EXPECT_FLOAT_EQ(floor.carry, 1.5f);
  lift->facing = 1;
  EXPECT_FLOAT_EQ(manager_->FindObjectFloor(100, 20, 0, -15).carry, -1.5f);

  EXPECT_TRUE(manager_->HitObjectWall(0, 0, 0, 0, 60));  // reaches the left face at x 50
  EXPECT_FALSE(manager_->HitObjectWall(0, 0, 0, 0, 40));
  EXPECT_TRUE(manager_->HitObjectCeiling(100, -30, 0, 25));  // up to y -5 crosses the bottom at -10
  EXPECT_FALSE(manager_->HitObjectCeiling(100, -30, 0, 15));

  // Objects that are not solid are never found.
  EXPECT_FALSE(manager_->FindObjectFloor(-300, 20, 0, -15).hit);
  EXPECT_FALSE(manager_->HitObjectWall(-400, 0, 0, 0, 60));

  // The collision model moves with its object.
  lift->x = 400.0f;
  PlaceModels(*lift);
  EXPECT_FALSE(manager_->FindObjectFloor(100, 20, 0, -15).hit);
  EXPECT_TRUE(manager_->FindObjectFloor(400, 20, 0, -15).hit);
}

TEST_F(ObjectTest, ThreeDObjectsDrawFramesInDepthOrderMirroredAndFlashing) {
  WriteBoxModel(dir_.path(), "data/model/object/ship", {{"near", 0, 0, 0}, {"far", 0, 0, 40}, {"mid", 0, 0, 20}}, 8, 8,
                8);
  Define("ship",
         "[setting]\n3D_model = ship.gltf,0,200,0\nmotion_total = 1\n[motion_0]\nloopstate = 1\n"
         "anime3D_frame = 0,10,100\nieffect_enable = 1\nieffect = 1,40,0\n");
  LoadCommon();
  const objectPreset& p = Preset("ship");
  ASSERT_NE(p.model, -1);
  ASSERT_EQ(p.frameDrawOrder.size(), 3u);
  for (size_t i = 1; i < p.frameDrawOrder.size(); ++i) EXPECT_GE(p.frameDrawOrder[i - 1].z, p.frameDrawOrder[i].z);
  EXPECT_NE(p.frameDrawOrder[0].z, p.frameDrawOrder[2].z);

  CObject* right = Spawn("ship", 0, 0, 0, 0);
  ClearDrawScreen();
  DrawObject(*right);
  const auto& draws = platform::HeadlessMeshDraws();
  ASSERT_EQ(draws.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(draws[i].draw.frame, p.frameDrawOrder[i].frame);
    EXPECT_FALSE(draws[i].lighting);
    EXPECT_EQ(draws[i].draw.blendMode, DX_BLENDMODE_ADD);  // the drawing effect
    EXPECT_EQ(draws[i].draw.blendValue, 40);
    EXPECT_EQ(draws[i].draw.culling, DX_CULLING_LEFT);
    EXPECT_GT(draws[i].draw.world[0][0], 0.0f);
  }

  CObject* left = Spawn("ship", 0, 0, 0, 1);
  left->damageFlash = 1;
  ClearDrawScreen();
  DrawObject(*left);
  ASSERT_EQ(draws.size(), 6u);  // the flash draws every frame twice
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(draws[i].draw.frame, p.frameDrawOrder[i / 2].frame);
    EXPECT_EQ(draws[i].draw.blendMode, i % 2 == 0 ? DX_BLENDMODE_ALPHA : DX_BLENDMODE_ADD);
    EXPECT_EQ(draws[i].draw.culling, DX_CULLING_RIGHT);  // mirrored: the other side is culled
    EXPECT_NEAR(draws[i].draw.world[0][0], -2.0f, 1e-4);
  }
  EXPECT_EQ(left->damageFlash, 0);
  // Materials are left at alpha 255 for whoever draws the model next.
  EXPECT_EQ(MV1GetMaterialDrawBlendMode(left->model, 0), DX_BLENDMODE_ALPHA);
  EXPECT_EQ(MV1GetMaterialDrawBlendParam(left->model, 0), 255);
}

}  // namespace
}  // namespace vq::test
