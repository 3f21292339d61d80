// Camera types, zones, follow, freeze and shake, checked through the camera state and
// the platform camera it places.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "define/define_file.h"
#include "platform/file.h"
#include "platform/graphics3d.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/render3d_state.h"
#include "stage/camera.h"
#include "support/test_support.h"

namespace vq {
namespace {

// Each test starts from a reset 3D state and camera, with the data root at its own temporary
// directory so the files written by Types are the ones the loader reads. TearDown puts back the
// camera, the log sink and the data root, so no later test sees a sink that captures a vector from
// a finished test.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Reset3DState();
    ResetCamera();
    SetDataRoot(dir_.path().string());
  }
  void TearDown() override {
    ResetCamera();
    SetLogSink(nullptr);
    SetDataRoot(".");
  }
  // follow, rate, spare, offset x, offset y, depth, spare, near, far, fov (degrees)
  void Types(const std::vector<std::string>& entries) {
    // Two entries, for example, give "cameratype_total = 2" followed by cameratype_0 and
    // cameratype_1, one per line under [cameratype].
    std::string text = "[cameratype]\ncameratype_total = " + std::to_string(entries.size()) + "\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      text += "cameratype_" + std::to_string(i) + " = " + entries[i] + "\n";
    test::WriteFile(dir_.path() / "data/define/camtype.prs", text);
    // The file is written with forward slashes and loaded with a backslash path under the data
    // root; the tests below rely on it being found.
    LoadCameraTypes("data\\define\\camtype.prs");
  }
  test::TempDir dir_;
};

TEST_F(CameraTest, TypesParseAndFieldOfViewTurnsIntoRadians) {
  // Type 0's fov is 60 degrees, so 60·π/180 ≈ 1.0471976 radians. Type 1 gives only follow and
  // rate, so every later field reads as 0.
  Types({"1, 0.5, 9, 10, 20, -500, 3, 5, 5000, 60", "0,0.25"});
  const cameraType& t = GetCameraType(0);
  EXPECT_TRUE(t.follow);
  EXPECT_FLOAT_EQ(t.followRate, 0.5f);
  EXPECT_FLOAT_EQ(t.offsetX, 10.0f);
  EXPECT_FLOAT_EQ(t.offsetY, 20.0f);
  EXPECT_FLOAT_EQ(t.depth, -500.0f);
  EXPECT_EQ(t.spareInt, 3);
  EXPECT_FLOAT_EQ(t.nearClip, 5.0f);
  EXPECT_FLOAT_EQ(t.farClip, 5000.0f);
  EXPECT_NEAR(t.fov, 1.0471976f, 1e-6);
  EXPECT_FALSE(GetCameraType(1).follow);
  EXPECT_FLOAT_EQ(GetCameraType(1).farClip, 0.0f) << "missing fields read as 0";
}

TEST_F(CameraTest, MoreTypesThanTheTableAreIgnoredWithAWarning) {
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  std::vector<std::string> entries;
  // Entry i is "1,i", so type i has follow rate i; type 9 reading 9 shows the entries up to 9 were
  // still loaded before the rest were dropped with a warning.
  for (int i = 0; i < 12; ++i) entries.push_back("1," + std::to_string(i));
  Types(entries);
  EXPECT_FLOAT_EQ(GetCameraType(9).followRate, 9.0f);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("camtype.prs"), std::string::npos) << warnings[0];
}

TEST_F(CameraTest, ApplyingTheCurrentTypeDoesNothingAndMinusOneReapplies) {
  // The two types differ only in fov (60 and 90), so a different projection tells which type was
  // applied last.
  Types({"1,0.5,0,0,0,-500,0,10,1000,60", "1,0.5,0,0,0,-500,0,10,1000,90"});
  ApplyCameraType(0);
  EXPECT_EQ(GetCameraState().currentType, 0);
  const glm::mat4 typeZero = platform::Current3DState().projection;
  SetupCamera_Perspective(0.3f);  // somebody else changed the projection
  const glm::mat4 changed = platform::Current3DState().projection;
  ApplyCameraType(0);
  EXPECT_EQ(platform::Current3DState().projection, changed) << "the current type is not applied again";
  ApplyCameraType(-1);
  EXPECT_EQ(platform::Current3DState().projection, typeZero);
  SetupCamera_Perspective(0.3f);
  // With an argument of 1 the activation callback applies the current type again, undoing the
  // foreign projection just as ApplyCameraType(-1) did.
  CameraActiveStateCallback(1, nullptr);  // the window became active again
  EXPECT_EQ(platform::Current3DState().projection, typeZero);
  ApplyCameraType(1);
  EXPECT_EQ(GetCameraState().currentType, 1);
  EXPECT_NE(platform::Current3DState().projection, typeZero);
  ApplyCameraType(12);  // outside the table: refused
  EXPECT_EQ(GetCameraState().currentType, 1);
}

TEST_F(CameraTest, SetCameraPointPlacesTheCameraWithTheTypesOffset) {
  // The type's offset (10, 20) is added to the point: position (110, 70), target x 110. The z of
  // -700 is used as given, not replaced by the type's depth.
  Types({"1,0.5,0,10,20,-500,0,10,1000,60"});
  ApplyCameraType(0);
  SetCameraPoint(100, 50, -700);
  const CameraState& s = GetCameraState();
  EXPECT_EQ(s.focusX, 100.0f);
  EXPECT_EQ(s.anchorY, 50.0f);
  EXPECT_EQ(s.pointZ, -700.0f);
  const VECTOR position = GetCameraPosition(), target = GetCameraTarget();
  EXPECT_FLOAT_EQ(position.x, 110.0f);
  EXPECT_FLOAT_EQ(position.y, 70.0f);
  EXPECT_FLOAT_EQ(position.z, -700.0f);
  EXPECT_FLOAT_EQ(target.x, 110.0f);
  EXPECT_FLOAT_EQ(target.z, 0.0f);
}

TEST_F(CameraTest, FollowInsideAZoneAndDriftToTheAnchorOutside) {
  Types({"1,0.5,0,0,0,-500,0,10,1000,60"});
  // The last zone field is the type index used inside the zone; here it is type 0 over 0..1000 in
  // x and y.
  LoadCameraZones({"0,0,0,1000,1000,0,0"}, "test.srm");
  SetCameraPoint(0, 0, -600);
  // With rate 0.5 the focus moves halfway to the target: x 0→50 and y 0→20. The anchor remembers
  // the last target x inside the zone, 100.
  UpdateCamera(100, 40, 0);
  EXPECT_FLOAT_EQ(GetCameraState().focusX, 50.0f);
  EXPECT_FLOAT_EQ(GetCameraState().focusY, 20.0f);
  EXPECT_FLOAT_EQ(GetCameraState().anchorX, 100.0f);
  EXPECT_FLOAT_EQ(GetCameraPosition().z, -500.0f) << "updates use the type's depth";
  // Outside in x only: x drifts to the anchor at half the rate, y follows.
  UpdateCamera(2000, 80, 0);
  EXPECT_FLOAT_EQ(GetCameraState().focusX, 50.0f + (100.0f - 50.0f) * 0.25f);
  EXPECT_FLOAT_EQ(GetCameraState().focusY, 20.0f + (80.0f - 20.0f) * 0.5f);
  EXPECT_FLOAT_EQ(GetCameraState().anchorX, 100.0f);
}

TEST_F(CameraTest, WithoutFollowOrWhenFrozenTheCameraStays) {
  Types({"0,0.5,0,0,0,-500,0,10,1000,60", "1,0.5,0,0,0,-500,0,10,1000,60"});
  LoadCameraZones({"0,0,0,1000,1000,0,0"}, "test.srm");
  SetCameraPoint(10, 10, -600);
  // Type 0 has follow off, so the update keeps both x and the z set by SetCameraPoint instead of
  // the type's depth.
  UpdateCamera(500, 500, 0);
  EXPECT_FLOAT_EQ(GetCameraPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(GetCameraPosition().z, -600.0f);
  ApplyCameraType(1);
  FreezeCamera(true);
  UpdateCamera(500, 500, 0);
  EXPECT_FLOAT_EQ(GetCameraState().focusX, 10.0f);
  ResetCameraEffects();
  UpdateCamera(500, 500, 0);
  // Once the freeze is cleared the focus follows at 0.5: 10 + (500 − 10)·0.5 = 255.
  EXPECT_FLOAT_EQ(GetCameraState().focusX, 255.0f);
}

TEST_F(CameraTest, OverlappingZonesApplyTheirTypesInTableOrder) {
  Types({"1,0.5,0,0,0,-500,0,10,1000,60", "1,0.5,0,0,0,-400,0,10,1000,60", "1,0.25,0,0,0,-300,0,10,1000,60"});
  // Zone 0 (type 2) and zone 1 (type 1) overlap at x 100..200.
  LoadCameraZones({"0,0,0,200,100,0,2", "100,0,0,300,100,0,1"}, "test.srm");
  EXPECT_EQ(GetCameraState().currentType, 2) << "a map load picks its first zone's type";
  ApplyCameraType(0);
  SetCameraPoint(0, 0, -600);
  // At x 150 both zones apply. Zone 0 steps 0→75 with type 0's rate, then makes type 2 current;
  // zone 1 steps 75 + 75·0.25 = 93.75 and makes type 1 current, whose depth of −400 places the
  // camera.
  UpdateCamera(150, 0, 0);
  EXPECT_EQ(GetCameraState().currentType, 1) << "the later zone's type stays current";
  // Zone 0 stepped with type 0's rate (0.5, current when the frame began), then applied
  // type 2, so zone 1 stepped with type 2's rate (0.25).
  EXPECT_FLOAT_EQ(GetCameraState().focusX, 75.0f + (150.0f - 75.0f) * 0.25f);
  EXPECT_FLOAT_EQ(GetCameraPosition().z, -400.0f);
}

TEST_F(CameraTest, AZoneWithAnUnknownTypeWarnsOncePerZoneAndMap) {
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  Types({"1,0.5,0,0,0,-500,0,10,1000,60", "1,0.5,0,0,0,-400,0,10,1000,60"});
  const std::vector<std::string> zones = {"0,0,0,1000,1000,0,1", "0,0,0,1000,1000,0,15", "0,0,0,1000,1000,0,-4"};
  // Loading the second map must clear the record of zones already warned about, or that map would
  // log nothing.
  for (const char* map : {"first.srm", "second.srm"}) {
    SCOPED_TRACE(map);
    warnings.clear();
    LoadCameraZones(zones, map);
    SetCameraPoint(0, 0, -600);
    // Ten updates over the same zones still give one warning each, and the warning names the map
    // and the bad type.
    for (int frame = 0; frame < 10; ++frame) UpdateCamera(100, 100, 0);
    ASSERT_EQ(warnings.size(), 2u) << "one line for each of the two zones";
    EXPECT_NE(warnings[0].find(map), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("15"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("-4"), std::string::npos) << warnings[1];
    EXPECT_EQ(GetCameraState().currentType, 1) << "the unknown types leave the camera on the valid zone's type";
  }
}

TEST_F(CameraTest, ZonesBeyondTheTableAreIgnoredAndAnEmptyMapKeepsZoneZero) {
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  Types({"1,0.5,0,0,0,-500,0,10,1000,60", "1,0.5,0,0,0,-500,0,10,1000,60"});
  // The twelve zones each name type 1, so the capped load still leaves type 1 current.
  std::string map = "[arrangement]\ndetection_camera_total = 12\n";
  for (int i = 0; i < 12; ++i) map += "detection_camera_" + std::to_string(i) + " = 0,0,0,10,10,0,1\n";
  CDefineFile file;
  file.SetText(map);
  LoadCameraZones(file);
  EXPECT_EQ(GetCameraZoneCount(), kMaxCameraZones);
  EXPECT_EQ(GetCameraState().currentType, 1);
  EXPECT_FALSE(warnings.empty());
  CDefineFile empty;
  empty.SetText("[arrangement]\n");
  ApplyCameraType(0);
  // This load finds no zones; the test expects it to apply type 1 again, since ApplyCameraType(0)
  // just before should otherwise stay in effect.
  LoadCameraZones(empty);
  EXPECT_EQ(GetCameraZoneCount(), 0);
  EXPECT_EQ(GetCameraState().currentType, 1) << "zone 0 of the last map with zones still decides";
}

TEST_F(CameraTest, ShakeMovesTheFocusByBasePlusRandomAndWindsDown) {
  // With rate 0 following never moves the focus, so each frame's change is exactly that frame's
  // shake offset.
  Types({"1,0,0,0,0,-500,0,10,1000,60"});  // rate 0: only the shake moves the focus
  LoadCameraZones({"0,0,0,1000,1000,0,0"}, "test.srm");
  bool directionsSeen[4] = {};
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    // Each shake frame draws a direction 0..3 (0: +x +y, 1: +x -y, 2: -x +y, 3: -x -y),
    // then 0..range for x and 0..range for y; the same seed gives the same draws here.
    SRand(seed);
    struct Step {
      float dx, dy;
    } expected[5];
    for (int frame = 0; frame < 5; ++frame) {
      const int direction = GetRand(3);
      directionsSeen[direction] = true;
      // The base falls by one each frame, 6, 5, 4, 3, 2. For example, frame 2 with direction 1 and
      // draws 3 and 0 gives dx = 3 + 4 = 7 and dy = −(0 + 4) = −4.
      const float base = 6.0f - frame;
      const float x = static_cast<float>(GetRand(6)) + base, y = static_cast<float>(GetRand(6)) + base;
      expected[frame] = {direction < 2 ? x : -x, direction % 2 == 0 ? y : -y};
    }
    // Reseeding makes the camera's draws repeat the precomputed ones; this holds only while
    // UpdateCamera draws direction, x and y in that order and nothing else draws in between.
    SRand(seed);
    SetCameraPoint(500, 500, -600);
    ShakeCamera(6, 6, 5);
    float x = 500, y = 500;
    for (int frame = 0; frame < 6; ++frame) {
      UpdateCamera(500, 500, 0);
      const float dx = GetCameraState().focusX - x, dy = GetCameraState().focusY - y;
      x = GetCameraState().focusX;
      y = GetCameraState().focusY;
      if (frame == 5) {
        EXPECT_EQ(dx, 0.0f) << "five frames of shaking only";
        EXPECT_EQ(dy, 0.0f);
        continue;
      }
      EXPECT_EQ(dx, expected[frame].dx) << "seed " << seed << " frame " << frame;
      EXPECT_EQ(dy, expected[frame].dy) << "seed " << seed << " frame " << frame;
    }
    EXPECT_EQ(GetCameraPosition().x, x) << "the camera is placed at the shaken focus";
    EXPECT_EQ(GetCameraState().shakeFrames, 0);
    // Five frames lower the base from 6 to 1, and the frame count reaches 0.
    EXPECT_EQ(GetCameraState().shakeBase, 1);
  }
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(directionsSeen[d]) << "direction " << d << " never drawn; pick other seeds";
}

TEST_F(CameraTest, ShakeWindsDownOnAMapWithoutZonesAsInsideAZone) {
  Types({"1,0.5,0,10,0,-500,0,10,1000,60"});
  // The same shake on a map with one zone, the player standing at the camera point, and
  // on a map without zones: the focus must move and return the same way.
  std::vector<float> path[2];
  for (int map = 0; map < 2; ++map) {
    // Map 0 has one zone covering the point and map 1 has none; the same seed gives both the same
    // shake draws.
    LoadCameraZones(map == 0 ? std::vector<std::string>{"0,0,0,1000,1000,0,0"} : std::vector<std::string>{},
                    "test.srm");
    SRand(7);
    SetCameraPoint(500, 400, -600);
    ShakeCamera(6, 6, 5);
    for (int frame = 0; frame < 60; ++frame) {
      UpdateCamera(500, 400, 0);
      path[map].push_back(GetCameraState().focusX);
      path[map].push_back(GetCameraState().focusY);
    }
    EXPECT_NE(path[map][0], 500.0f) << "the shake moved the focus";
    // At rate 0.5 the focus settles back on the target (500, 400) within 60 frames, and the type's
    // x offset of 10 puts the camera at 510.
    EXPECT_NEAR(GetCameraState().focusX, 500.0f, 1e-3f);
    EXPECT_NEAR(GetCameraState().focusY, 400.0f, 1e-3f);
    EXPECT_NEAR(GetCameraPosition().x, 510.0f, 1e-3f);
  }
  // The two paths must match frame by frame with exact float equality, both in x and y.
  EXPECT_EQ(path[0], path[1]);
}

}  // namespace
}  // namespace vq
