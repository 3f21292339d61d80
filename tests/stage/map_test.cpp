// Maps: loading order and its effects on the player and the camera, jump zones, spawning
// into the object slots, the boss gauge, effect zones, music, bounds on bad values, the
// fallback floor of maps without a collision frame, and every demo map.
#include "stage/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_fixture.h"
#include "core/config.h"
#include "core/sintable.h"
#include "define/sound_lists.h"
#include "define/texture_registry.h"
#include "object_fixture.h"
#include "platform/file.h"
#include "platform/gltf_writer.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/render3d_state.h"
#include "stage/appear_point.h"
#include "stage/camera.h"
#include "stage/jump_point.h"
#include "stage/light.h"
#include "stage/map_host.h"
#include "stage/model.h"

namespace vq::test {
namespace {

// The play scene as the map sees it; records every call in order.
class FakeHost : public CMapHost {
 public:
  // The manager is given the addresses of player and world. Members are built in declaration
  // order, so player and world are declared above manager and already exist when the manager is
  // constructed.
  FakeHost() : manager(&player, &world) {}

  FakePlayer player;
  FakeWorld world;
  CObjectManager manager;
  // Holds the last facing the map passed, other than -1. Tests set it before a load so that a kept
  // facing and a changed facing look different.
  int facing = 0;
  // Difficulty 2 makes the map read [object_hard] instead of [object_normal], as the spawn test
  // shows. Any other case here keeps the default of 1.
  int difficulty = 1;
  // Only position, facing, scenario, weapons and hide add names here. The load-order test compares
  // this list exactly, so adding a name to another override would change that expectation.
  std::vector<std::string> calls;  // in call order
  // weaponSelectLoadedStage records LoadedStageSet() at the moment of each weapon select. That
  // shows whether the select ran before or after the new stage's object definitions were loaded.
  std::vector<int> water, weaponSelects, weaponSelectLoadedStage, bossRolls, bossSets;
  std::vector<std::pair<int, bool>> scenarios;
  // One entry per StartBossGauge call. The test resolves the stored reference and compares it with
  // the slot 0 object.
  struct bossStart {
    int index;
    objectRef boss;
  };
  std::vector<bossStart> bossStarts;
  // Counts HideBossGauge calls. A load with no usable boss hides the gauge once; a boss map does
  // not hide it.
  int hides = 0;
  // Pointers into the map's own jump records, so tests compare them with addresses from
  // JumpPoints().Records(). They stay valid only while that map object lives.
  std::vector<const jumpRecord*> jumps;

  // A plain read, so it is not added to calls and cannot disturb the order checks.
  void PlayerPosition(float* x, float* y, float* z) const override { *x = player.x, *y = player.y, *z = player.z; }
  void SetPlayerPosition(float x, float y, float z) override {
    calls.push_back("position");
    player.x = x, player.y = y, player.z = z;
  }
  void SetPlayerFacing(int f) override {
    calls.push_back("facing");
    // A value of -1 leaves the stored facing as it was. The placement cases that expect the facing
    // kept (field 0, or the bad field 3) depend on this.
    if (f != -1) facing = f;
  }
  void SetWater(int value) override { water.push_back(value); }
  void CallScenario(int number, bool flag) override {
    calls.push_back("scenario");
    scenarios.push_back({number, flag});
  }
  void RunWeaponSelect(int stage) override {
    calls.push_back("weapons");
    weaponSelects.push_back(stage);
    // Taken inside the call, so it shows the stage whose definitions were loaded when the select
    // ran.
    weaponSelectLoadedStage.push_back(LoadedStageSet());
  }
  void StartBossGauge(int index, objectRef boss) override { bossStarts.push_back({index, boss}); }
  void RollBossHealth(int health) override { bossRolls.push_back(health); }
  void SetBossHealth(int health) override { bossSets.push_back(health); }
  void HideBossGauge() override {
    calls.push_back("hide");
    ++hides;
  }
  // Stores the address of the map's record rather than a copy, so identity with Records() can be
  // checked.
  void RequestMapJump(const jumpRecord& record) override { jumps.push_back(&record); }
  CObjectManager& Objects() override { return manager; }
  int Difficulty() const override { return difficulty; }
};

// The second motion of the boss definition. The boss test switches to it with ChangeMotion(*boss,
// 1) and treats its loopstate 9 as the end motion.
const char* kEnding = "loopstate = 9\nanime_interval = 500\nanime_total = 1\n";

class MapTest : public ::testing::Test {
 protected:
  // Puts every global the map touches into a known state: headless platform, sine table, random
  // seed 1, empty model, texture-animation and object-definition registries, and a reset camera.
  // The camera type set here gives the follow rate 0.5 and offsets 10, 20 that later camera
  // expectations are computed from.
  void SetUp() override {
    StartHeadlessPlatform();
    BuildSinTable();
    SRand(1);
    MV1InitModel();
    ClearTextureAnimations();
    ClearObjectDefinitions();
    ResetCamera();
    cameraType type;
    type.follow = true;
    type.followRate = 0.5f;
    type.offsetX = 10.0f;
    type.offsetY = 20.0f;
    type.depth = -500.0f;
    type.nearClip = 10.0f;
    type.farClip = 10000.0f;
    type.fov = 1.0f;
    SetCameraType(0, type);
    // Applying type 0 makes its follow rate and offsets current before any map loads. CameraPoint
    // and UpdateCamera read them.
    ApplyCameraType(0);
    // Every "data/..." path a map reads from now resolves inside the temporary directory, so tests
    // only see files they wrote themselves.
    SetDataRoot(dir_.path().string());
    // Keeps lines at Warning and at any level ordered before it in log_. Logged and the once-only
    // checks search these lines.
    SetLogSink([this](LogLevel level, const std::string& line) {
      if (level <= LogLevel::Warning) log_.push_back(line);
    });
    // Stage 1's object definitions: a boss and a plain object.
    Data("data/object/boss.srb", Srb("HP = 80", {kStill, kEnding}));
    // Both definitions come from helper texts. The boss's HP of 80 is the value the boss gauge
    // test expects on the first roll.
    Data("data/object/rock.srb", Srb("HP = 5", {kStill}));
    // Stage 1 defines boss and rock, while stage 2 defines only rock. The stage number taken from
    // a map's name chooses which list LoadedStageSet reports as loaded.
    Data("data/define/obj_1.txt", "boss\r\nrock\r\n");
    Data("data/define/obj_2.txt", "rock\r\n");
  }
  // The host, and with it every spawned object, goes first so that no object still holds a preset
  // when the definitions are cleared. The log sink is cleared because its lambda captures this
  // fixture, which is about to be destroyed.
  void TearDown() override {
    host_.reset();
    ClearObjectDefinitions();
    MV1InitModel();
    ClearTextureAnimations();
    ResetCamera();
    SetLogSink(nullptr);
    SetDataRoot(".");
    PlatformEnd();
  }
  // Paths are relative to the temporary root, for example "data/map/mp01001.srm".
  void Data(const std::string& relative, const std::string& content) { WriteFile(dir_.path() / relative, content); }
  void Map(const std::string& name, const std::string& text) { Data("data/map/" + name + ".srm", text); }
  // Created on first use. Tests call host_.reset() between cases so the next Host() call starts
  // with empty call lists and default player, facing and difficulty.
  FakeHost& Host() {
    if (!host_) host_ = std::make_unique<FakeHost>();
    return *host_;
  }
  // A null arrival loads the map as a stage start from its default_point. A record loads it as the
  // target of a jump.
  std::unique_ptr<CMap> Load(const std::string& name, const jumpRecord* arrival = nullptr) {
    return std::make_unique<CMap>(Host(), name, arrival);
  }
  // True when one single captured line contains all three texts. An empty b or c matches any line,
  // because find("") returns 0.
  bool Logged(const std::string& a, const std::string& b = "", const std::string& c = "") const {
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) {
      return line.find(a) != std::string::npos && line.find(b) != std::string::npos &&
             line.find(c) != std::string::npos;
    });
  }
  // A flat "CA" plate 0..2000 x at height y (z -50..50), plus a drawn frame lower down
  // (at y - 300) that must never collide.
  void WriteGround(const std::string& file, float y, bool withCollision = true) {
    std::vector<GltfNode> nodes;
    GltfNode shown = MakeNode("ground");
    // The drawn plate lies 300 below the collision plate. For y 50 it sits at -250, the height the
    // fallback-floor test expects as the lowest point.
    AddHorizontalQuad(shown, 0, 2000, -50, 50, y - 300.0f);
    nodes.push_back(shown);
    // Without collision only the drawn node is written, which gives a model with no "CA" frame.
    if (withCollision) {
      GltfNode ca = MakeNode("CA");
      AddHorizontalQuad(ca, 0, 2000, -50, 50, y);
      nodes.push_back(ca);
    }
    // Written as a glTF file under data/model. Maps refer to it by file name in map_visible, such
    // as "ground.gltf".
    WriteGltf(dir_.path() / "data" / "model", file, nodes, {});
  }

  TempDir dir_;
  std::unique_ptr<FakeHost> host_;
  std::vector<std::string> log_;
};

// ---------------------------------------------------------------------------
// Names and stage numbers.

TEST(MapNames, StageNumberComesFromCharactersThreeAndFour) {
  struct Case {
    const char* name;
    int stage;
  };
  // The stage number is characters three and four read as a number: "mp12001" gives 12. "mp3"
  // gives 3 from the one digit there, while "mpxx001", "mp" and "mp-1001" give 0, so a sign or
  // letters are not read.
  const Case cases[] = {{"mp01001", 1}, {"mp08002", 8}, {"mp12001", 12}, {"mpxx001", 0},
                        {"mp", 0},      {"mp3", 3},     {"mp-1001", 0}};
  for (const Case& c : cases) EXPECT_EQ(CMap::StageNumberOf(c.name), c.stage) << c.name;
}

TEST(MapNames, OnlySingleFileNamesInsideTheMapFolderAreMapNames) {
  EXPECT_TRUE(CMap::IsValidMapName("mp01001"));
  EXPECT_TRUE(CMap::IsValidMapName("..mp"));  // stays "data\map\..mp.srm"
  // Each is refused: an empty name, a climb out of the folder with backslashes or slashes, a
  // subfolder, a drive prefix and a leading backslash.
  for (const char* bad : {"", "..\\define\\obj_1", "../../etc/passwd", "sub/mp01001", "C:mp", "\\mp01001"}) {
    EXPECT_FALSE(CMap::IsValidMapName(bad)) << bad;
  }
  // The literal is split so that "\0" is not joined with the next digit into a longer octal
  // escape. Passing length 8 keeps the embedded NUL and the "001" after it in the string: m, p, 0,
  // 1, NUL, 0, 0, 1.
  EXPECT_FALSE(
      CMap::IsValidMapName(std::string("mp01\0"
                                       "001",
                                       8)));
}

TEST_F(MapTest, ANameReachingOutOfTheMapFolderLoadsAnEmptyMap) {
  // A readable map file placed outside data/map. Its start point 123, 45 would show if the refused
  // name were read anyway.
  Data("data/define/evil.srm", "[setting]\ndefault_point = 123,45,0,1\n");
  // Starting at 9 shows that the load placed the player at 0 from an empty map, not at 123 from
  // the file.
  Host().player.x = 9.0f;
  auto map = Load("..\\define\\evil");
  EXPECT_EQ(Host().player.x, 0.0f) << "the file outside data\\map was not read";
  EXPECT_TRUE(Logged("..\\define\\evil", "not a file of data\\map"));
}

// ---------------------------------------------------------------------------
// Placement of the player and the camera.

struct PlacementCase {
  const char* what;
  bool arrival;
  int facingField;  // default_point field 4, or the record's field 13
  int facingBefore;
  int facingAfter;
};

TEST_F(MapTest, PlacesThePlayerAndTheCameraFromTheStartPointOrTheArrival) {
  Map("mp01001",
      "[setting]\ndefault_point = 100.5,40,-3,1\ndefault_camerapoint = 110,60,-520\n"
      "[arrangement]\n");
  // Field 1 gives facing 0 and field 2 gives facing 1, while field 0 keeps the host's facing. Each
  // facingBefore differs from the expected result whenever a change is expected, so that a missing
  // change fails.
  const PlacementCase cases[] = {
      {"default, facing 0 keeps", false, 0, 1, 1},      {"default, facing 1 faces right", false, 1, 1, 0},
      {"default, facing 2 faces left", false, 2, 0, 1}, {"arrival, facing 0 keeps", true, 0, 1, 1},
      {"arrival, facing 1 faces right", true, 1, 1, 0}, {"arrival, facing 2 faces left", true, 2, 0, 1},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is rewritten per case with that case's facing field. The arrival record takes its
    // facing from the same field, so both paths are tested with one value.
    Map("mp01001", "[setting]\ndefault_point = 100.5,40,-3," + std::to_string(c.facingField) +
                       "\ndefault_camerapoint = 110,60,-520\n[arrangement]\n");
    // A fresh host clears the facing and calls left by the previous case.
    host_.reset();
    Host().facing = c.facingBefore;
    jumpRecord arrival;
    arrival.targetMap = "mp01001";
    arrival.arrivalX = 700.0f;
    arrival.arrivalY = 80.0f;
    arrival.arrivalZ = 5.0f;
    arrival.cameraX = 720.0f;
    arrival.cameraY = 90.0f;
    arrival.cameraZ = -400.0f;
    FacingFromField(c.facingField, &arrival.arrivalFacing);
    auto map = Load("mp01001", c.arrival ? &arrival : nullptr);
    // With an arrival record, the record's arrival coordinates win over default_point, for example
    // 700 instead of 100.5.
    const float x = c.arrival ? 700.0f : 100.5f, y = c.arrival ? 80.0f : 40.0f, z = c.arrival ? 5.0f : -3.0f;
    EXPECT_EQ(Host().player.x, x);
    EXPECT_EQ(Host().player.y, y);
    EXPECT_EQ(Host().player.z, z);
    EXPECT_EQ(Host().facing, c.facingAfter);
    // The camera focus comes from default_camerapoint, or from the record's camera values on
    // arrival. The third value becomes pointZ.
    const CameraState& camera = GetCameraState();
    EXPECT_EQ(camera.focusX, c.arrival ? 720.0f : 110.0f);
    EXPECT_EQ(camera.focusY, c.arrival ? 90.0f : 60.0f);
    EXPECT_EQ(camera.pointZ, c.arrival ? -400.0f : -520.0f);
    // The camera point of spawn mode 2: the point looked at (focus + type offset) on z 0.
    float cx = 0, cy = 0, cz = 1;
    // cz starts at 1 so that a 0 can only come from CameraPoint.
    CMap::CameraPoint(&cx, &cy, &cz);
    // For example, a stage start gives 110 + 10 = 120, and an arrival gives 720 + 10 = 730.
    EXPECT_EQ(cx, (c.arrival ? 720.0f : 110.0f) + 10.0f);
    EXPECT_EQ(cy, (c.arrival ? 90.0f : 60.0f) + 20.0f);
    EXPECT_EQ(cz, 0.0f);
  }
}

TEST_F(MapTest, CameraPointFollowsTheCameraAfterTheMapLoad) {
  Map("mp01001",
      "[setting]\ndefault_point = 0,0,0,1\ndefault_camerapoint = 0,0,-500\n[arrangement]\n"
      "detection_camera_total = 1\ndetection_camera_0 = -1000,-1000,0,1000,1000,0,0\n");
  auto map = Load("mp01001");
  Host().player.x = 100.0f;
  // CameraPoint reads the live camera rather than a value kept from the load. After one follow
  // step from focus 0 toward x 100 at rate 0.5, the focus is 0 + (100 - 0) * 0.5 = 50.
  UpdateCamera(100.0f, 0.0f, 0.0f);
  float cx = 0, cy = 0, cz = 0;
  CMap::CameraPoint(&cx, &cy, &cz);
  EXPECT_EQ(cx, 50.0f + 10.0f) << "half way to the player (rate 0.5), plus the offset";
  EXPECT_EQ(cy, 0.0f + 20.0f);
}

TEST_F(MapTest, LoadsInOrderAndStopsShakeAndFreeze) {
  Map("mp01001",
      "[setting]\ndefault_point = 10,0,0,2\ncall_scenario = 7,1\nboss_map = 0\n"
      "map_fog = 1,10,20,30,100,900\n[arrangement]\n");
  // Shake and freeze are set before the load so the expectations below can show that loading a map
  // clears both.
  ShakeCamera(6, 6, 5);
  FreezeCamera(true);
  auto map = Load("mp01001");
  // With boss_map 0 the gauge is hidden at the end of the load. call_scenario 7,1 arrives as
  // scenario 7 with the flag true.
  EXPECT_EQ(Host().calls, (std::vector<std::string>{"position", "facing", "scenario", "hide"}));
  EXPECT_EQ(Host().scenarios, (std::vector<std::pair<int, bool>>{{7, true}}));
  EXPECT_EQ(GetCameraState().shakeFrames, 0);
  EXPECT_EQ(GetCameraState().shakeBase, 0);
  EXPECT_FALSE(GetCameraState().frozen);
  // "mp01001" is stage 1, so stage 1's object definitions are the ones loaded.
  EXPECT_EQ(LoadedStageSet(), 1);
  EXPECT_EQ(map->StageNumber(), 1);
  // A map with no map_visible model has no "CA" frame, and the warning names both the map file and
  // the frame.
  EXPECT_TRUE(Logged("data\\map\\mp01001.srm", "\"CA\""));
  EXPECT_TRUE(platform::Current3DState().fog);
  // The colour fields are 0..255 values scaled to 0..1: the blue field 30 becomes 30 / 255.
  EXPECT_NEAR(platform::Current3DState().fogColour.b, 30.0f / 255.0f, 1e-6);
  EXPECT_EQ(platform::Current3DState().fogEnd, 900.0f);
  // The next map without fog switches it off.
  Map("mp01002", "[setting]\n[arrangement]\n");
  auto next = Load("mp01002");
  EXPECT_FALSE(platform::Current3DState().fog);
}

TEST_F(MapTest, EachUpdateSwitchesOnTheTwoPointLightsNearestThePlayer) {
  Map("mp01001",
      "[setting]\n[arrangement]\npointlight_total = 3\n"
      "pointlight_0 = 0,0,0,1,1,1,10,1,0,0\npointlight_1 = 500,0,0,1,1,1,10,1,0,0\n"
      "pointlight_2 = 1000,0,0,1,1,1,10,1,0,0\n");
  auto map = Load("mp01001");
  EXPECT_EQ(platform::Current3DState().pointLightCount, 0) << "all off until the first update";
  // The lights stand at x 0, 500 and 1000, at distances 900, 400 and 100 from the player. The two
  // nearest are therefore at 500 and 1000.
  Host().player.x = 900.0f;
  map->Update();
  ASSERT_EQ(platform::Current3DState().pointLightCount, 2);
  std::vector<float> on;
  for (int i = 0; i < 2; ++i) on.push_back(platform::Current3DState().pointLights[i].position.x);
  // Sorted because the test only claims which two lights are on, not the order of their slots.
  std::sort(on.begin(), on.end());
  EXPECT_EQ(on, (std::vector<float>{500.0f, 1000.0f}));
}

struct WeaponCase {
  const char* what;
  const char* first;   // map loaded first (sets the loaded stage)
  const char* second;  // map loaded next
  bool arrival;
  bool selects;
};

TEST_F(MapTest, AJumpIntoAnotherStageRunsTheWeaponSelectBeforeItsDefinitionsLoad) {
  for (const char* name : {"mp01005", "mp02001", "mp01002", "mpxx001"}) Map(name, "[setting]\n[arrangement]\n");
  // A select runs only for a jump arrival into a different, nonzero stage. Starting stage 2
  // without an arrival, jumping within stage 1, or jumping into stage 0 loads without one.
  const WeaponCase cases[] = {
      {"jump into stage 2", "mp01005", "mp02001", true, true},
      {"start of stage 2", "mp01005", "mp02001", false, false},
      {"jump inside stage 1", "mp01005", "mp01002", true, false},
      {"jump into stage 0", "mp01005", "mpxx001", true, false},
  };
  for (const WeaponCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the definitions and the host lets each case start from the same point: the first
    // map sets the loaded stage to 1.
    ClearObjectDefinitions();
    host_.reset();
    jumpRecord arrival;
    arrival.targetMap = c.second;
    { auto first = Load(c.first); }
    ASSERT_EQ(LoadedStageSet(), 1);
    auto map = Load(c.second, c.arrival ? &arrival : nullptr);
    if (c.selects) {
      EXPECT_EQ(Host().weaponSelects, std::vector<int>{2});
      // The select for stage 2 saw stage 1 still loaded, so the select runs before stage 2's
      // definitions replace stage 1's.
      EXPECT_EQ(Host().weaponSelectLoadedStage, std::vector<int>{1}) << "before the stage's definitions load";
    } else {
      EXPECT_TRUE(Host().weaponSelects.empty());
    }
    // After the load the loaded stage follows the new name in every case; stage 0 gives 0.
    EXPECT_EQ(LoadedStageSet(), CMap::StageNumberOf(c.second));
  }
}

// ---------------------------------------------------------------------------
// Jump zones.

TEST_F(MapTest, JumpZonesAreClosedAndTheFirstInFileOrderWins) {
  // The fields are: target, arrival x, y, z, then the zone's low corner, the zone's high corner,
  // camera x, y, z, and facing. A facing of 2 becomes arrivalFacing 1 and a facing of 1 becomes 0,
  // as at the start point. The point (100, 0) is inside, so the low corner's y is 0.
  Map("mp01001",
      "[setting]\n[arrangement]\njump_map_point_total = 2\n"
      "jump_map_point_0 = mp01002,10,20,30,100,0,-9,200,50,9,11,21,-31,2\n"
      "jump_map_point_1 = mp01003,0,0,0,150,0,0,300,50,0,0,0,0,1\n");
  auto map = Load("mp01001");
  const auto& records = map->JumpPoints().Records();
  ASSERT_EQ(records.size(), 2u);
  const jumpRecord& r = records[0];
  EXPECT_EQ(r.targetMap, "mp01002");
  EXPECT_EQ(r.arrivalX, 10.0f);
  EXPECT_EQ(r.arrivalY, 20.0f);
  EXPECT_EQ(r.arrivalZ, 30.0f);
  EXPECT_EQ(r.zoneMinX, 100.0f);
  EXPECT_EQ(r.zoneMaxX, 200.0f);
  EXPECT_EQ(r.zoneMaxY, 50.0f);
  EXPECT_EQ(r.cameraX, 11.0f);
  EXPECT_EQ(r.cameraY, 21.0f);
  EXPECT_EQ(r.cameraZ, -31.0f);
  EXPECT_EQ(r.arrivalFacing, 1);
  EXPECT_EQ(records[1].arrivalFacing, 0);

  struct Case {
    float x, y;
    int record;  // -1 none
  };
  // The bounds are closed, so both corners count as inside. Where zones 0 and 1 overlap, from x
  // 150 to 200, the entry that comes first in the file is returned.
  const Case cases[] = {
      {100.0f, 0.0f, 0},    // lower-left corner
      {200.0f, 50.0f, 0},   // upper-right corner, also inside zone 1
      {175.0f, 25.0f, 0},   // overlap: the lower index
      {200.5f, 25.0f, 1},   // only zone 1
      {300.0f, 50.0f, 1},   // zone 1's corner
      {99.9f, 25.0f, -1},   // left of both
      {150.0f, 50.1f, -1},  // above both
      {301.0f, 0.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const jumpRecord* found = map->JumpPoints().FindJump(c.x, c.y);
    EXPECT_EQ(found, c.record < 0 ? nullptr : &records[c.record]);
  }

  // The map update sends the request every frame while the player stays in the zone.
  Host().player.x = 100.0f;
  Host().player.y = 50.0f;
  // No request is suppressed: two updates inside the zone give two requests for the same record.
  map->Update();
  map->Update();
  EXPECT_EQ(Host().jumps, (std::vector<const jumpRecord*>{&records[0], &records[0]}));
}

TEST_F(MapTest, AJumpTotalPastItsEntriesSkipsTheMissingOnesWithAWarning) {
  // The total says 3, but entry 1 is absent and entry 2 targets "../x", which is not a valid map
  // name. Both are dropped with a warning, and entry 0 alone remains.
  Map("mp01001",
      "[setting]\n[arrangement]\njump_map_point_total = 3\n"
      "jump_map_point_0 = mp01002,1,2,3,100,0,0,200,50,0,0,0,0,0\n"
      "jump_map_point_2 = ../x,1,2,3,100,0,0,200,50,0,0,0,0,0\n");
  auto map = Load("mp01001");
  ASSERT_EQ(map->JumpPoints().Records().size(), 1u);
  EXPECT_EQ(map->JumpPoints().Records()[0].targetMap, "mp01002");
  EXPECT_EQ(map->JumpPoints().FindJump(0.0f, 0.0f), nullptr) << "no zone at the origin";
  EXPECT_TRUE(Logged("data\\map\\mp01001.srm", "[arrangement]", "jump_map_point_1 is missing"));
  EXPECT_TRUE(Logged("data\\map\\mp01001.srm", "jump_map_point_2", "\"../x\""));
}

// ---------------------------------------------------------------------------
// Spawning, slots and the boss.

TEST_F(MapTest, SpawnPointsFillTheirSlotsOnceWhenThePlayerComesNear) {
  // The spawn fields end with x, y, z, facing and a last flag. The slot 1 entry with last field 0
  // comes out keepAlive, and the slot 0 entry with last field 1 does not. A facing of 2 gives
  // facing 1 here, as it does for the player.
  Map("mp01001",
      "[setting]\ndefault_point = 0,0,0,1\nboss_map = 0\n[arrangement]\n"
      "[object_normal]\nobject_total = 2\nobject_0 = rock,0,1000,0,4,2,1\nobject_1 = rock,0,-200,10,0,0,0\n"
      "[object_hard]\nobject_total = 1\nobject_0 = boss,0,0,0,0,1,1\n");
  auto map = Load("mp01001");
  // Spawning happens in Update, not in the constructor.
  EXPECT_EQ(Host().manager.Count(), 0) << "nothing spawns at load";
  // The player starts at x 0. The rock at -200 is near enough to spawn; the rock at 1000 is not.
  map->Update();
  ASSERT_EQ(Host().manager.Count(), 1);
  const CObject* one = map->SlotObject(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->x, -200.0f);
  EXPECT_EQ(one->facing, 0) << "facing field 0 faces the player, who is right of it";
  EXPECT_TRUE(one->keepAlive);
  EXPECT_EQ(map->SlotObject(0), nullptr);
  Host().player.x = 600.0f;  // 1000 - 400: the zone's edge
  map->Update();
  map->Update();
  ASSERT_EQ(Host().manager.Count(), 2);
  const CObject* zero = map->SlotObject(0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->z, 4.0f);
  EXPECT_EQ(zero->facing, 1);
  EXPECT_FALSE(zero->keepAlive);
  // boss_map 0 starts no gauge. The single hide comes from the load.
  EXPECT_TRUE(Host().bossStarts.empty()) << "boss_map 0";
  EXPECT_EQ(Host().hides, 1);

  // Difficulty 2 reads [object_hard].
  host_.reset();
  Host().difficulty = 2;
  auto hard = Load("mp01001");
  hard->Update();
  ASSERT_NE(hard->SlotObject(0), nullptr);
  EXPECT_EQ(hard->SlotObject(0)->preset->name, "boss");
}

TEST_F(MapTest, TheBossGaugeStartsAtTheSlotZeroSpawnAndEmptiesInTheEndMotion) {
  Map("mp01001",
      "[setting]\ndefault_point = 0,0,0,1\nboss_map = 3\n[arrangement]\n"
      "[object_normal]\nobject_total = 2\nobject_0 = boss,0,1000,0,0,0,1\nobject_1 = rock,0,0,0,0,0,1\n");
  auto map = Load("mp01001");
  // boss_map n gives boss index n - 1: 3 becomes 2. A boss map does not hide the gauge at load.
  EXPECT_EQ(map->BossIndex(), 2);
  EXPECT_FALSE(map->BossActive());
  EXPECT_EQ(Host().hides, 0);
  map->Update();  // spawns the rock in slot 1 only
  EXPECT_TRUE(Host().bossStarts.empty()) << "not at load, not for other slots";
  EXPECT_FALSE(map->BossActive());

  // At x 650 the boss at x 1000 is 350 away, within the 400 that spawned slot 0 in the spawn test.
  Host().player.x = 650.0f;
  map->Update();
  ASSERT_EQ(Host().bossStarts.size(), 1u);
  CObject* boss = map->SlotObject(0);
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(Host().bossStarts[0].index, 2);
  EXPECT_EQ(Resolve(Host().bossStarts[0].boss), boss);
  EXPECT_TRUE(map->BossActive());
  // 80 is the HP in boss.srb. The gauge is rolled in the same update that spawned the boss.
  EXPECT_EQ(Host().bossRolls, std::vector<int>{80}) << "the gauge follows from the spawn frame on";

  // Changing the boss's HP directly shows that each update rolls the gauge to the current value.
  boss->HP = 30;
  map->Update();
  EXPECT_EQ(Host().bossRolls, (std::vector<int>{80, 30}));
  EXPECT_TRUE(Host().bossSets.empty());

  // Once the end motion runs, the gauge is set to 0 one time and no more rolls follow.
  ASSERT_TRUE(ChangeMotion(*boss, 1));  // loopstate 9: the end motion
  map->Update();
  EXPECT_EQ(Host().bossSets, std::vector<int>{0}) << "empty at once, whatever the health";
  EXPECT_EQ(Host().bossRolls.size(), 2u);
  EXPECT_EQ(Host().bossStarts.size(), 1u) << "the gauge starts once";
}

TEST_F(MapTest, TheBossReferenceDoesNotFollowASuccessorInTheSameStorage) {
  Map("mp01001",
      "[setting]\ndefault_point = 0,0,0,1\nboss_map = 1\n[arrangement]\n"
      "[object_normal]\nobject_total = 1\nobject_0 = boss,0,100,0,0,0,1\n");
  auto map = Load("mp01001");
  map->Update();
  CObject* boss = map->SlotObject(0);
  ASSERT_NE(boss, nullptr);
  // The player walks away: the boss (not keep-alive) is removed for distance.
  Host().player.x = 2000.0f;
  // Sorting and then updating matches the frame order of the demo test below. The update removes
  // the boss because it is far from the player and not keepAlive.
  Host().manager.SortObjectsByDepth();
  Host().manager.UpdateObjects();
  ASSERT_EQ(Host().manager.Count(), 0);
  // The next spawn reuses the boss's storage.
  spawnRecord r;
  r.x = 2000.0f;
  CObject* successor = Host().manager.SpawnObject(r, LookupPreset("rock"));
  ASSERT_EQ(successor, boss) << "storage reuse is what this test is about";
  Host().bossRolls.clear();
  // The slot must notice that its object was removed, even though the same address now holds a
  // rock. The gauge is then emptied once and never rolled with the rock's HP.
  map->Update();
  EXPECT_EQ(map->SlotObject(0), nullptr);
  EXPECT_TRUE(Host().bossRolls.empty()) << "the rock's health must not show as the boss's";
  EXPECT_EQ(Host().bossSets, std::vector<int>{0});
}

TEST_F(MapTest, SpawnPointsPastTheSlotsSpawnWithoutASlot) {
  // 32 rocks at x 0 to 31, all near the player's start, so all of them spawn on the first update.
  std::string objects = "[object_normal]\nobject_total = 32\n";
  for (int k = 0; k < 32; ++k)
    objects += "object_" + std::to_string(k) + " = rock,0," + std::to_string(k) + ",0,0,1,1\n";
  Map("mp01001", "[setting]\n[arrangement]\n" + objects);
  auto map = Load("mp01001");
  map->Update();
  EXPECT_EQ(Host().manager.Count(), 32);
  // Entries below kMapObjectSlots fill the slot with their own index, as their x shows. Later
  // entries spawn with no slot.
  for (int k = 0; k < kMapObjectSlots; ++k) {
    ASSERT_NE(map->SlotObject(k), nullptr) << k;
    EXPECT_EQ(map->SlotObject(k)->x, static_cast<float>(k));
  }
  EXPECT_EQ(map->SlotObject(30), nullptr);
  // Indexes outside the slots, on either side, give null rather than an object.
  EXPECT_EQ(map->SlotObject(-1), nullptr);
}

TEST_F(MapTest, AnUnknownObjectNameSpawnsNothingAndNamesTheEntry) {
  // "ghost" appears in neither stage 1 list, so the entry spawns nothing. The warning quotes the
  // name and gives the section and key.
  Map("mp01001", "[setting]\n[arrangement]\n[object_normal]\nobject_total = 1\nobject_0 = ghost,0,0,0,0,1,1\n");
  auto map = Load("mp01001");
  map->Update();
  EXPECT_EQ(Host().manager.Count(), 0);
  EXPECT_EQ(map->SlotObject(0), nullptr);
  EXPECT_TRUE(Logged("data\\map\\mp01001.srm", "[object_normal] object_0", "\"ghost\""));
}

// ---------------------------------------------------------------------------
// Effect zones.

TEST_F(MapTest, TheEffectZoneValueGoesToThePlayerEveryFrame) {
  Map("mp01001", "[setting]\n[arrangement]\neffect_total = 2\neffect_0 = 0,0,100,100,3\neffect_1 = 0,0,500,500,7\n");
  auto map = Load("mp01001");
  // Each position is checked in its own update, and each update sends exactly one value. (50, 74)
  // gets zone 0's 3, (50, 75) gets zone 1's 7, and (600, 0), outside both zones, gets -1.
  const float positions[][2] = {{50, 74}, {50, 75}, {600, 0}};
  for (const auto& p : positions) {
    Host().player.x = p[0];
    Host().player.y = p[1];
    map->Update();
  }
  EXPECT_EQ(Host().water, (std::vector<int>{3, 7, -1}));
}

// ---------------------------------------------------------------------------
// Bad values.

struct BoundCase {
  const char* what;
  std::string setting, arrangement, objects;
  const char* section;
  const char* key;
};

TEST_F(MapTest, BadCountsAndValuesAreBoundedWithAWarningNamingFileSectionAndKey) {
  // Each case puts one count or value out of its range: counts that are huge, negative or past a
  // table, a boss index past the icons, a music level above 255, and facings above 2. Only the
  // warning is checked here; what the value becomes is checked in BadValuesFallBackToSafeOnes.
  const BoundCase cases[] = {
      {"huge spawn count", "", "", "[object_normal]\nobject_total = 2000000000\n", "[object_normal]", "object_total"},
      {"negative jump count", "", "jump_map_point_total = -4\n", "", "[arrangement]", "jump_map_point_total"},
      {"huge effect count", "", "effect_total = 99999999\n", "", "[arrangement]", "effect_total"},
      {"camera zones past the table", "", "detection_camera_total = 11\n", "", "[arrangement]",
       "detection_camera_total"},
      {"huge light count", "", "pointlight_total = 100000\n", "", "[arrangement]", "pointlight_total"},
      {"boss past the icons", "boss_map = 17\n", "", "", "[setting]", "boss_map"},
      {"negative boss", "boss_map = -2\n", "", "", "[setting]", "boss_map"},
      {"music too loud", "playbgm = 0,300\n", "", "", "[setting]", "playbgm"},
      {"facing 3", "default_point = 0,0,0,3\n", "", "", "[setting]", "default_point"},
      {"spawn facing 5", "", "", "[object_normal]\nobject_total = 1\nobject_0 = rock,0,0,0,0,5,1\n", "[object_normal]",
       "object_0"},
      {"jump facing 4", "", "jump_map_point_total = 1\njump_map_point_0 = mp01002,0,0,0,0,0,0,1,1,0,0,0,0,4\n", "",
       "[arrangement]", "jump_map_point_0"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    host_.reset();
    // Setting keys follow "[setting]", arrangement keys follow "[arrangement]", and object
    // sections come last.
    Map("mp01001", "[setting]\n" + c.setting + "[arrangement]\n" + c.arrangement + c.objects);
    auto map = Load("mp01001");
    // One update also runs the per-frame code over the bounded values.
    map->Update();
    EXPECT_TRUE(Logged("data\\map\\mp01001.srm", c.section, c.key)) << (log_.empty() ? "" : log_.front());
  }
}

// Numbers that are no number, or do not fit their type (a position of 14 digits once became
// 276447232 and the player fell for ever), are named with file, line and key and read as
// the field's default (0); the other fields of the entry keep their values.
TEST_F(MapTest, DamagedNumbersAreNamedWithTheirLineAndReadAsTheFieldDefault) {
  // Gives map_visible a model with a "CA" frame, so the preset cases below can check
  // HasCollisionFrame.
  WriteGround("ground", 0.0f);
  const struct {
    const char* what;
    std::string setting, arrangement;
    const char* place;  // nullptr: nothing is said
    std::function<void(const CMap&, const FakeHost&)> check;
  } cases[] = {
      {"start x past a float's digits", "default_point = 99999999999999,40,0,1\n", "",
       "mp01001.srm:2: [setting] default_point: field 1 \"99999999999999\" is too large",
       [](const CMap&, const FakeHost& h) {
         EXPECT_EQ(h.player.x, 0.0f);
         EXPECT_EQ(h.player.y, 40.0f);
       }},
      {"start y as text", "default_point = 100,abc,0,1\n", "",
       "mp01001.srm:2: [setting] default_point: field 2 \"abc\" is not a number",
       [](const CMap&, const FakeHost& h) {
         EXPECT_EQ(h.player.x, 100.0f);
         EXPECT_EQ(h.player.y, 0.0f);
       }},
      {"ten fraction digits", "default_camerapoint = 1.0000000001,5,-500\n", "",
       "mp01001.srm:2: [setting] default_camerapoint: field 1",
       [](const CMap& m, const FakeHost&) {
         EXPECT_EQ(m.DefaultCameraX(), 0.0f);
         EXPECT_EQ(m.DefaultCameraY(), 5.0f);
       }},
      {"jump arrival past a float's digits", "",
       "jump_map_point_total = 1\njump_map_point_0 = mp01002,99999999999999,5,0,0,0,0,10,10,0,1,2,3,1\n",
       "mp01001.srm:4: [arrangement] jump_map_point_0: field 2 \"99999999999999\"",
       [](const CMap& m, const FakeHost&) {
         ASSERT_EQ(m.JumpPoints().Records().size(), 1u);
         const jumpRecord& r = m.JumpPoints().Records()[0];
         EXPECT_EQ(r.arrivalX, 0.0f);
         EXPECT_EQ(r.arrivalY, 5.0f);
         EXPECT_EQ(r.zoneMaxX, 10.0f);
         EXPECT_EQ(r.cameraZ, 3.0f);
       }},
      {"fog colour as text", "map_fog = 1,red,51,255,100,900\n", "",
       "mp01001.srm:2: [setting] map_fog: field 2 \"red\" is not a number",
       [](const CMap&, const FakeHost&) {
         const auto& state = platform::Current3DState();
         EXPECT_TRUE(state.fog);
         EXPECT_FLOAT_EQ(state.fogColour.r, 0.0f);
         EXPECT_FLOAT_EQ(state.fogColour.g, 0.2f);
         EXPECT_FLOAT_EQ(state.fogEnd, 900.0f);
       }},
      {"sunlight colour as text", "", "sunlight = 0.3,-0.8,0.5,bright,0.6,0.8\n",
       "mp01001.srm:3: [arrangement] sunlight: field 4 \"bright\" is not a number",
       [](const CMap&, const FakeHost&) {
         const auto& state = platform::Current3DState();
         EXPECT_FLOAT_EQ(state.lightDiffuse.r, 0.0f);
         EXPECT_FLOAT_EQ(state.lightDiffuse.g, 0.6f);
       }},
      {"music level as text", "playbgm = 0,loud\n", "",
       "mp01001.srm:2: [setting] playbgm: field 2 \"loud\" is not a number",
       [](const CMap&, const FakeHost&) { EXPECT_EQ(GetBGMLevel(), 0); }},
      {"scenario number as text", "call_scenario = two,1\n", "",
       "mp01001.srm:2: [setting] call_scenario: field 1 \"two\" is not a number",
       [](const CMap&, const FakeHost& h) {
         ASSERT_EQ(h.scenarios.size(), 1u);
         EXPECT_EQ(h.scenarios[0].first, 0);
       }},
      {"boss map as text", "boss_map = one\n", "", "mp01001.srm:2: [setting] boss_map: field 1 \"one\" is not a number",
       [](const CMap& m, const FakeHost&) { EXPECT_EQ(m.BossIndex(), -1); }},
      {"unknown texture-animation preset", "map_visible = ground.gltf,no_such_flow,0\n", "",
       "mp01001.srm:2: [setting] map_visible: texture-animation preset \"no_such_flow\" is not loaded",
       [](const CMap& m, const FakeHost&) { EXPECT_TRUE(m.HasCollisionFrame()); }},
      {"good numbers, remarks after digits and the preset none",
       "default_point = 100.5,-40,0,2\nmap_visible = ground.gltf,none,0\nmap_fog = 1,10,20,30,5.5,900 fog\n"
       "playbgm = 0,200\n",
       "sunlight = 0.3,-0.8,0.5,0.9,0.88,0.8\n", nullptr,
       [](const CMap&, const FakeHost& h) {
         EXPECT_EQ(h.player.x, 100.5f);
         EXPECT_EQ(h.player.y, -40.0f);
         EXPECT_EQ(GetBGMLevel(), 200);
         EXPECT_FLOAT_EQ(platform::Current3DState().fogEnd, 900.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    host_.reset();
    // 77 is neither 0 nor 200, so both a fallback to 0 and an accepted 200 show up.
    SetBGMLevel(77);
    Map("mp01001", "[setting]\n" + c.setting + "[arrangement]\n" + c.arrangement);
    auto map = Load("mp01001");
    // Exactly one matching line means the damaged field was reported once, not once per read.
    const auto said = std::count_if(log_.begin(), log_.end(), [&](const std::string& line) {
      return c.place != nullptr && line.find(c.place) != std::string::npos;
    });
    if (c.place) {
      EXPECT_EQ(said, 1) << (log_.empty() ? "nothing said" : log_.front());
    } else {
      // In the good case no captured line may mention the map file at all.
      for (const std::string& line : log_) EXPECT_EQ(line.find("mp01001.srm"), std::string::npos) << line;
    }
    c.check(*map, Host());
  }
}

TEST_F(MapTest, BadValuesFallBackToSafeOnes) {
  // Facing 3 at the start point, boss_map 17 and spawn facing 5 are each out of range in one file.
  Map("mp01001",
      "[setting]\ndefault_point = 0,0,0,3\nboss_map = 17\n[arrangement]\n"
      "[object_normal]\nobject_total = 1\nobject_0 = boss,0,0,0,0,5,1\n");
  Host().facing = 1;
  auto map = Load("mp01001");
  EXPECT_EQ(Host().facing, 1) << "a facing of 3 keeps the player's facing";
  // Index 16 is past the icons, so the boss index becomes -1. The gauge is hidden as on a map
  // without a boss.
  EXPECT_EQ(map->BossIndex(), -1);
  EXPECT_EQ(Host().hides, 1);
  Host().player.x = -50.0f;
  map->Update();
  ASSERT_NE(map->SlotObject(0), nullptr);
  // Facing 5 behaves as facing 0 (face the player). The player at x -50 is left of the spawn at 0,
  // so the spawn gets facing 1.
  EXPECT_EQ(map->SlotObject(0)->facing, 1) << "a spawn facing of 5 faces the player, who is left of it";
  EXPECT_TRUE(Host().bossStarts.empty());
}

// ---------------------------------------------------------------------------
// Music.

TEST_F(MapTest, PlaybgmOfThePlayingPieceOnlyChangesItsVolume) {
  audio::SetClockDriven(false);
  audio::Mixer().SetOutputRate(44100);
  // bgmVolume is a global setting. It is saved here and restored at the end so that other tests
  // hear the level they expect.
  const double savedVolume = settings.bgmVolume;
  settings.bgmVolume = 1.0;
  ReleaseSoundLists();
  // Both pieces are mono, 44100 Hz, 16-bit ramps of 2000 samples. Each sample's value gives its
  // position, which RampIndex and Ramp read back.
  Data("data/bgm/a.wav", MakeWav(1, 44100, 16, RampSamples(2000)));
  Data("data/bgm/b.wav", MakeWav(1, 44100, 16, RampSamples(2000)));
  Data("data/define/bgmlist.txt", "[bgm]\nbgm_total = 2\nbgm_0 = a.wav,0,1500\nbgm_1 = b.wav,0,1500\n");
  LoadBGMList();
  // The first two maps name piece 1 at different levels; the third names piece 0.
  Map("mp01001", "[setting]\nplaybgm = 1,255\n[arrangement]\n");
  Map("mp01002", "[setting]\nplaybgm = 1,100\n[arrangement]\n");
  Map("mp01003", "[setting]\nplaybgm = 0,200\n[arrangement]\n");
  auto first = Load("mp01001");
  EXPECT_EQ(GetCurrentBGMIndex(), 1);
  // Room for 700 stereo frames. Mixing 700 frames moves piece 1 to sample 700.
  std::vector<float> out(2 * 700);
  audio::Mixer().Mix(out.data(), 700);
  // The first sample is ramp index 0, so piece 1 started from its top.
  EXPECT_EQ(RampIndex(out[0]), 0);

  auto second = Load("mp01002");
  EXPECT_EQ(GetBGMLevel(), 100);
  audio::Mixer().Mix(out.data(), 1);
  // The next sample is Ramp(700), scaled by the gain for level 100. The piece kept playing and
  // only its volume changed.
  EXPECT_NEAR(out[0], Ramp(700) / 32768.0f * SoundVolumeToGain(100), 1e-6) << "no restart, the new volume";

  auto third = Load("mp01003");
  EXPECT_EQ(GetCurrentBGMIndex(), 0);
  audio::Mixer().Mix(out.data(), 1);
  // Changing to another piece starts that piece at sample 0, at its own level of 200.
  EXPECT_NEAR(out[0], Ramp(0) / 32768.0f * SoundVolumeToGain(200), 1e-6) << "another piece starts from its top";
  ReleaseSoundLists();
  settings.bgmVolume = savedVolume;
}

// ---------------------------------------------------------------------------
// Collision.

TEST_F(MapTest, ProbesTestTheCollisionFrameOnly) {
  // The collision plate lies at y 50 and the drawn plate at y -250.
  WriteGround("ground", 50.0f);
  Map("mp01001", "[setting]\ndefault_point = 100,200,0,1\nmap_visible = ground.gltf,none,0\n[arrangement]\n");
  auto map = Load("mp01001");
  ASSERT_TRUE(map->HasCollisionFrame());
  // The probe from y 60 moving 20 down passes the plate at 50 and reports that height.
  const floorHit hit = map->FloorProbe(100.0f, 60.0f, 0.0f, -20.0f);
  ASSERT_TRUE(hit.hit);
  EXPECT_NEAR(hit.y, 50.0f, 1e-4);
  // This long probe passes y -250, where only the drawn frame lies. No hit shows that the drawn
  // geometry is never collided with.
  EXPECT_FALSE(map->FloorProbe(100.0f, -200.0f, 0.0f, -200.0f).hit) << "the drawn frame at y -250 does not collide";
  EXPECT_FALSE(map->FloorProbe(2100.0f, 60.0f, 0.0f, -20.0f).hit) << "past the plate: no fallback floor";
  // A probe rising 60 from y 0 reaches the "CA" plate at 50.
  EXPECT_TRUE(map->CeilingProbe(100.0f, 0.0f, 0.0f, 60.0f));
  EXPECT_FALSE(map->SideProbe(100.0f, 60.0f, 60.0f, 0.0f, 30.0f));
  // When the frame exists, no captured line mentions "CA".
  EXPECT_FALSE(Logged("CA"));
}

TEST_F(MapTest, AMapWithoutCollisionFrameGetsAFloorAtItsLowestPoint) {
  WriteGround("plain", 50.0f, false);  // only the drawn plate at y -250
  Map("mp01001", "[setting]\ndefault_point = 100,200,0,1\nmap_visible = plain.gltf,none,0\n[arrangement]\n");
  auto map = Load("mp01001");
  EXPECT_FALSE(map->HasCollisionFrame());
  EXPECT_TRUE(Logged("data\\map\\mp01001.srm", "\"CA\""));
  // The lowest point of the scenery is the drawn plate at 50 - 300 = -250.
  EXPECT_NEAR(map->FallbackFloorY(), -250.0f, 1e-4);
  struct Case {
    float x, y, dy;
    bool hit;
  };
  // As the cases show, a floor probe spans from y + 10 down to y + dy - 3. For y -230 and dy -17
  // that is -220 to -250, which just touches the floor.
  const Case cases[] = {
      {100.0f, -240.0f, -20.0f, true},   // the segment y -230 .. -263 crosses -250
      {5000.0f, -240.0f, -20.0f, true},  // everywhere in x: nothing falls past it
      {100.0f, -260.1f, -20.0f, false},  // y + 10 is below the floor already
      {100.0f, -230.0f, -16.0f, false},  // segment -220 .. -249 stops short
      {100.0f, -230.0f, -17.0f, true},   // -220 .. -250 touches it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << " " << c.dy);
    const floorHit h = map->FloorProbe(c.x, c.y, 0.0f, c.dy);
    EXPECT_EQ(h.hit, c.hit);
    if (c.hit) {
      EXPECT_EQ(h.y, -250.0f);
    }
  }
  EXPECT_FALSE(map->CeilingProbe(100.0f, -300.0f, 0.0f, 100.0f));
  EXPECT_FALSE(map->SideProbe(100.0f, -250.0f, -250.0f, 0.0f, 30.0f));

  // A body falling 8 units a frame from the start point comes to rest on the floor.
  float y = 200.0f;
  int frames = 0;
  // The cap turns a missing floor into a failure instead of an endless loop. From y 200, falling 8
  // a frame, the 55th probe starts at y -240 and spans -230 to -251, so the body rests at -250.
  for (; frames < 1000; ++frames) {
    const floorHit h = map->FloorProbe(100.0f, y, 0.0f, -8.0f);
    if (h.hit) {
      y = h.y;
      break;
    }
    y -= 8.0f;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_EQ(y, -250.0f);
}

TEST_F(MapTest, AMapWithoutSceneryGetsAFloorAtThePlayersStart) {
  Map("mp01001", "[setting]\ndefault_point = 100,40,0,1\n[arrangement]\n");
  jumpRecord arrival;
  arrival.targetMap = "mp01001";
  arrival.arrivalY = 70.0f;
  {
    auto map = Load("mp01001");
    // With no model at all, the fallback floor is the start point's y of 40. An arrival uses the
    // arrival y of 70 instead.
    EXPECT_EQ(map->FallbackFloorY(), 40.0f);
    // The span from 55 down to 34 crosses the floor at 40.
    EXPECT_TRUE(map->FloorProbe(0.0f, 45.0f, 0.0f, -8.0f).hit);
  }
  auto arrived = Load("mp01001", &arrival);
  EXPECT_EQ(arrived->FallbackFloorY(), 70.0f);
  // A missing map file is an empty map with the same rule; the log names the missing file
  // (MissingEmptyOrRefusedMapFilesAreNamedOnce), not the scenery it could not have.
  auto missing = Load("mp01009");
  // A missing file leaves the start at y 0, so the fallback floor is 0.
  EXPECT_EQ(missing->FallbackFloorY(), 0.0f);
  EXPECT_TRUE(Logged("data\\map\\mp01009.srm", "not found"));
}

// A map file that cannot give a map is named once with the reason, and nothing that only
// follows from it (no scenery, no "CA" frame, a light without direction) is said besides.
TEST_F(MapTest, MissingEmptyOrRefusedMapFilesAreNamedOnce) {
  const struct {
    const char* what;
    const char* text;  // nullptr: no file
    const char* reason;
  } cases[] = {
      {"missing", nullptr, "the map file not found"},
      {"empty", "", "the map file is empty"},
      {"blank lines only", "\r\n\r\n  \r\n", "the map file is empty"},
      {"past the size limit", "[setting]\ndefault_point = 100,40,0,1\n[arrangement]\n",
       "is refused: 51 bytes is past the limit of 40 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    host_.reset();
    // Removed in every case so that the missing case cannot find the previous case's file.
    std::filesystem::remove(dir_.path() / "data" / "map" / "mp01001.srm");
    if (c.text) Map("mp01001", c.text);
    if (std::string(c.what) == "past the size limit") LowerFileSizeLimits(40);
    Host().player.x = 9.0f;
    auto map = Load("mp01001");
    // Called with 0 right after the load, so the lowered limit applies to this one load only.
    LowerFileSizeLimits(0);
    // Every case loads as an empty map, which places the player at 0 instead of the 9 set before.
    EXPECT_EQ(Host().player.x, 0.0f);
    EXPECT_FALSE(map->HasCollisionFrame());
    std::vector<std::string> naming;
    for (const std::string& line : log_) {
      if (line.find("mp01001.srm") != std::string::npos) naming.push_back(line);
      // What only follows from the missing file is not said.
      for (const char* consequence : {"\"CA\"", "data\\model", "light direction"})
        EXPECT_EQ(line.find(consequence), std::string::npos) << line;
    }
    ASSERT_EQ(naming.size(), 1u) << (log_.empty() ? "nothing said" : log_.front());
    EXPECT_NE(naming[0].find("data\\map\\mp01001.srm"), std::string::npos) << naming[0];
    EXPECT_NE(naming[0].find(c.reason), std::string::npos) << naming[0];
  }
}

// ---------------------------------------------------------------------------
// The demo content.

TEST(DemoMaps, EveryDemoMapLoadsAndRunsWithoutAWarning) {
  // The demo game's folder is given at build time. StartOnDemoContent reports whether the content
  // is there, and the test is skipped when it is not.
  const std::string game = VQ_DEMO_GAME_DIR;
  if (!StartOnDemoContent(game, 3)) GTEST_SKIP() << "demo content not assembled in " << game;
  std::vector<std::string> log;
  // This test has no fixture, so it collects its own warnings and clears the sink before
  // returning.
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level <= LogLevel::Warning) log.push_back(line);
  });
  ResetCamera();
  LoadCameraTypes("data\\define\\camtype.prs");
  ApplyCameraType(0);
  LoadBGMList();
  LoadObjectDefinitions(-1);
  std::vector<std::string> names;
  // Every .srm file in the demo's map folder is loaded by its stem, in sorted order so that
  // failures come in a stable sequence.
  for (const auto& entry : std::filesystem::directory_iterator(game + "/data/map")) {
    if (entry.path().extension() == ".srm") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 10u);
  int spawned = 0;
  for (const std::string& name : names)
    for (int difficulty : {1, 2}) {
      SCOPED_TRACE(name + " difficulty " + std::to_string(difficulty));
      log.clear();
      // A fresh host per map and difficulty, so objects and fake state never carry over between
      // runs.
      FakeHost host;
      host.difficulty = difficulty;
      CMap map(host, name, nullptr);
      EXPECT_TRUE(map.HasCollisionFrame());
      EXPECT_GE(map.BackgroundImage(), 0);
      EXPECT_GE(map.Scenery().ModelHandle(), 0);
      // Walk right through the map for a while.
      for (int f = 0; f < 300; ++f) {
        host.player.x += 10.0f;
        // The probe starts 40 above the player and reaches 400 down. On a hit the player is set on
        // the floor, so the walk follows the ground.
        const floorHit floor = map.FloorProbe(host.player.x, host.player.y + 40.0f, host.player.z, -400.0f);
        if (floor.hit) host.player.y = floor.y;
        host.manager.SortObjectsByDepth();
        host.manager.UpdateObjects();
        UpdateCamera(host.player.x, host.player.y, host.player.z);
        map.Update();
      }
      spawned += static_cast<int>(host.manager.Count());
      // Any warning or more severe line from the load or the walk fails the test, with the line
      // shown.
      for (const std::string& line : log) ADD_FAILURE() << line;
    }
  // Summed over all maps and difficulties, at least one object has to spawn along the walk.
  EXPECT_GT(spawned, 0);
  SetLogSink(nullptr);
  ReleaseSoundLists();
  ClearObjectDefinitions();
  SetDataRoot(".");
  PlatformEnd();
}

}  // namespace
}  // namespace vq::test
