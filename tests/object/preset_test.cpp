// Reading object definitions: key conversions, limits, the name registry, error messages.
#include <algorithm>
#include <functional>
#include <set>

#include "define/define_file.h"
#include "define/definition_keys.h"
#include "object/object_keys.h"
#include "object_fixture.h"
#include "platform/graphics.h"

namespace vq::test {
namespace {

// Builds a 2D definition (3D_model = 0) with a single motion: the setting lines go before the
// [motion_0] header and the motion lines after it, so each row or test only writes the keys it
// checks.
std::string TwoD(const std::string& setting, const std::string& motion) {
  return "[setting]\n3D_model = 0\nmotion_total = 1\n" + setting + "\n[motion_0]\n" + motion + "\n";
}

// True when a single log line holds all three pieces at once; an empty piece is found in every
// line, so callers may pass just one or two pieces.
bool LogHas(const std::vector<std::string>& log, const std::string& a, const std::string& b = "",
            const std::string& c = "") {
  for (const std::string& line : log) {
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos && line.find(c) != std::string::npos)
      return true;
  }
  return false;
}

// One case of the motion table: the keys written under [motion_0] and the expectations run on the
// motion the loader reads from them.
struct motionRow {
  const char* keys;
  std::function<void(const objectMotion&)> check;
};

// Each row becomes its own object t0, t1, ... so that all rows are loaded by one pass over the
// common set and checked afterwards.
TEST_F(ObjectTest, MotionKeysAreConverted) {
  const std::vector<motionRow> rows = {
      {"rotation_z = 90,1.5,0",
       [](const objectMotion& m) {
         // The start of 90 degrees becomes -π/2 radians and the step of 1.5 degrees becomes
         // -0.02617994, so these angles are read as degrees with the sign turned.
         EXPECT_FLOAT_EQ(m.rotationStart, -1.5707964f);
         EXPECT_FLOAT_EQ(m.rotationStep, -0.02617994f);
         EXPECT_FALSE(m.rotationContinue);
       }},
      {"scale_x = 0,0,0\nscale_y = 0,0,0", [](const objectMotion& m) { EXPECT_FALSE(m.scaleEnabled); }},
      {"scale_x = 0,5,0",
       [](const objectMotion& m) {
         // A scale step of 5 reads as 0.05, and both start values read 1.0 although only scale_x
         // is written; with every field zero, the row above expects scaling to stay off.
         EXPECT_TRUE(m.scaleEnabled);
         EXPECT_FLOAT_EQ(m.scaleXStart, 1.0f);
         EXPECT_FLOAT_EQ(m.scaleXStep, 0.05f);
         EXPECT_FLOAT_EQ(m.scaleYStart, 1.0f);
       }},
      {"move_vector_target = 1,10,1000,1,100,0,0,2,1,5,6",
       [](const objectMotion& m) {
         // The third field, 1000, converts as an angle to -17.453293 radians, and the test expects
         // that value to count as a special angle.
         EXPECT_FLOAT_EQ(m.initialAngle, -17.453293f);
         EXPECT_TRUE(IsSpecialAngle(m.initialAngle));
         EXPECT_EQ(m.vectorMode, 1);
         EXPECT_FLOAT_EQ(m.baseSpeed, 1.0f);
         EXPECT_FLOAT_EQ(m.turnRate, DefinitionAngle(2.0f));
         EXPECT_TRUE(m.rotatePicture);
         EXPECT_EQ(m.targetY, 6);
       }},
      {"move_xyz = 2.5,-10",
       [](const objectMotion& m) {
         // Movement is read in hundredths: 2.5 becomes 0.025 and -10 becomes -0.1.
         EXPECT_FLOAT_EQ(m.moveX, 0.025f);
         EXPECT_FLOAT_EQ(m.moveY, -0.1f);
       }},
      {"ieffect_enable = 0\nieffect = 1,10,5",
       [](const objectMotion& m) {
         // With ieffect_enable = 0 the ieffect fields are not kept, so the blend mode and start
         // stay 0 although 1 and 10 are written.
         EXPECT_FALSE(m.effectEnabled);
         EXPECT_EQ(m.blendMode, 0);
         EXPECT_EQ(m.effectStart, 0);
       }},
      {"ieffect_enable = 1\nieffect = 7,0,5", [](const objectMotion& m) { EXPECT_EQ(m.blendMode, 7); }},
      {"ieffect_enable = 1\nieffect = 0,0,5",
       [](const objectMotion& m) { EXPECT_EQ(m.blendMode, DX_BLENDMODE_ALPHA); }},
      {"ieffect_enable = 1\nieffect = 1,0,5", [](const objectMotion& m) { EXPECT_EQ(m.blendMode, DX_BLENDMODE_ADD); }},
      {"ieffect_enable = 1\nieffect = 2,0,5", [](const objectMotion& m) { EXPECT_EQ(m.blendMode, DX_BLENDMODE_SUB); }},
      {"ieffect_enable = 1\nieffect = 3,0,5", [](const objectMotion& m) { EXPECT_EQ(m.blendMode, 11); }},
      {"ieffect_enable = 1\nieffect = 4,20,5",
       [](const objectMotion& m) {
         // Across these rows, codes 0 to 2 map to the graphics library's alpha, add and subtract
         // modes, 3 and 4 read as 11 and 10, and a code such as 7 is kept as written; this row
         // also checks the start and step.
         EXPECT_EQ(m.blendMode, 10);
         EXPECT_EQ(m.effectStart, 20);
         EXPECT_EQ(m.effectStep, 5);
       }},
      {"playsound_total = 2\nplaysound_0 = 0,200,3,1,1,100,150\nplaysound_1 = 0,200,3,0,0,0,0",
       [](const objectMotion& m) {
         // The first entry keeps play type 3, is positional and fades at 150; the second, whose
         // later fields are zero, is expected to read a play type of 1 although its third field is
         // also 3.
         EXPECT_EQ(m.soundTotal, 2);
         EXPECT_EQ(m.sounds[0].playType, 3);
         EXPECT_TRUE(m.sounds[0].positional);
         EXPECT_FLOAT_EQ(m.sounds[0].fade, 150.0f);
         EXPECT_EQ(m.sounds[1].playType, 1);
       }},
      {"detection_atk = 0,20,16,20,10,3,0,0",
       [](const objectMotion& m) {
         EXPECT_TRUE(m.atkEnabled);
         EXPECT_FALSE(m.atkLine);
         // Worked box: centre (0, 20) with half sizes 16 and 20 gives left -16, right 16, lower 0
         // and upper 40; the damage 10 and first frame 3 come from the next fields.
         EXPECT_EQ(m.atkLeft, -16);
         EXPECT_EQ(m.atkRight, 16);
         EXPECT_EQ(m.atkLower, 0);
         EXPECT_EQ(m.atkUpper, 40);
         EXPECT_EQ(m.atkDamage, 10);
         EXPECT_EQ(m.atkFirstFrame, 3);
       }},
      {"detection_atk = 1000,4,5,60,1000,2.5,7,1\ndetection_atk_state = 2,10,30,-150,250,5,-20,1",
       [](const objectMotion& m) {
         // A first field of 1000 turns the attack into a line: its length of 60 comes from the
         // fourth field, and its start angle is special.
         EXPECT_TRUE(m.atkLine);
         EXPECT_EQ(m.lineLength, 60);
         EXPECT_TRUE(IsSpecialAngle(m.lineStart));
         EXPECT_FLOAT_EQ(m.lineTurn, DefinitionAngle(2.5f));
         EXPECT_EQ(m.atkDamage, 7);
         EXPECT_EQ(m.atkMode, 2);
         // The knock values of the state are read in hundredths: -150 becomes -1.5 and -20 becomes
         // -0.2.
         EXPECT_FLOAT_EQ(m.knockVx, -1.5f);
         EXPECT_FLOAT_EQ(m.knockAy, -0.2f);
         EXPECT_FALSE(m.atkSound);
       }},
      {"detection_atk_state = 2,10,30,0,0,0,0,0",
       [](const objectMotion& m) {
         // Without an attack box the state is not read.
         EXPECT_FALSE(m.atkEnabled);
         EXPECT_EQ(m.atkMode, 0);
       }},
      {"hit_enable = 0\ndamage_enable = 1\ndetection_hit = 0,20,10,20",
       [](const objectMotion& m) {
         // With hit_enable = 0 the damage_enable value and the hit box are both dropped, although
         // both are written.
         EXPECT_FALSE(m.hitEnable);
         EXPECT_EQ(m.damageEnable, 0);
         EXPECT_EQ(m.hitUpper, 0);
       }},
      {"hit_enable = 1\ndamage_enable = 2\nhit_rock_length = 4\ndetection_hit = 0,20,10,20",
       [](const objectMotion& m) {
         EXPECT_EQ(m.damageEnable, 2);
         EXPECT_EQ(m.hitRockLength, 4);
         // The half width of 10 around centre 0 gives -10, and centre 20 plus half height 20 gives
         // the upper edge of 40.
         EXPECT_EQ(m.hitLeft, -10);
         EXPECT_EQ(m.hitUpper, 40);
       }},
      {"detection_itemget = 0,10,8,10,1\ndetection_itemget_state = 7,0,0\nitem_hitjump = 1,0",
       [](const objectMotion& m) {
         EXPECT_TRUE(m.itemEnabled);
         EXPECT_EQ(m.itemKind, ItemKind::Supply);
         // The first field of detection_itemget_state, 7, lands in itemP1.
         EXPECT_EQ(m.itemP1, 7);
         EXPECT_TRUE(m.itemHitJump);
       }},
      {"move_xyz_random = -100,100,0,50",
       [](const objectMotion& m) {
         EXPECT_TRUE(m.randomMove);
         EXPECT_EQ(m.randomXMin, -100);
         EXPECT_EQ(m.randomYMax, 50);
       }},
      {"anime_interval = 3\nanime_total = 3\nanime = 4,5,6",
       [](const objectMotion& m) {
         EXPECT_EQ(m.animeTotal, 3);
         EXPECT_EQ(m.anime[2], 6);
       }},
  };
  // The whole set is written before LoadCommon, since presets are only looked up after the list is
  // loaded.
  for (size_t i = 0; i < rows.size(); ++i) Define("t" + std::to_string(i), TwoD("", rows[i].keys));
  LoadCommon();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Names the row's keys in any failure message, so a failing row can be told apart from the
    // others.
    SCOPED_TRACE(rows[i].keys);
    const objectPreset& p = Preset("t" + std::to_string(i));
    // Stops the row before its check reads motions[0] of a preset that holds no motion.
    ASSERT_EQ(p.motions.size(), 1u);
    rows[i].check(p.motions[0]);
  }
}

TEST_F(ObjectTest, SettingKeysAndDerivedValues) {
  // These two presets differ only in fulcrum; both have a texture width of 0 and a height of 90.
  Define("foot", TwoD("fulcrum = 1\ntex = none,0,0,0,90", ""));
  Define("centre", TwoD("fulcrum = 0\ntex = none,0,0,0,90", ""));
  Define("nomodelkey", "[setting]\nHP = 5\n");
  Define("scaled0", "[setting]\n3D_model = box.gltf,0,0,0\nmodel_height = 90\nfulcrum = 1\n");
  Define("scaled150", "[setting]\n3D_model = box.gltf,0,150,0\n");
  Define("floor",
         "[setting]\n3D_model = 0\ncollision = c.gltf\ncollisionstate = 0,1,1\nmotion_total = 1\n"
         "[motion_0]\nslide_on_collision = 0,150\n");
  Define("nofloor",
         "[setting]\n3D_model = 0\ncollision = c.gltf\ncollisionstate = 1,0,0\nmotion_total = 1\n"
         "[motion_0]\nslide_on_collision = 0,150\n");
  LoadCommon();
  // With fulcrum 1 the probes are 10 and 50, and with fulcrum 0 they are 15 and -15; the width of
  // 0 is expected to give cells 64 wide, and the height of 90 gives a half height of 45.
  EXPECT_EQ(Preset("foot").probeLow, 10);
  EXPECT_EQ(Preset("foot").probeHigh, 50);
  EXPECT_FLOAT_EQ(Preset("foot").cellWidth, 64.0f);
  EXPECT_FLOAT_EQ(Preset("foot").halfHeight, 45.0f);
  EXPECT_EQ(Preset("centre").probeLow, 15);
  EXPECT_EQ(Preset("centre").probeHigh, -15);
  // With no 3D_model key at all, the name reads as empty rather than "0", so the preset counts as
  // 3D with no model (-1) while its other keys are still read.
  EXPECT_TRUE(Preset("nomodelkey").is3D);  // the empty name is not "0"
  EXPECT_EQ(Preset("nomodelkey").model, -1);
  EXPECT_EQ(Preset("nomodelkey").HP, 5);
  // A scale field of 0 reads as 1.0 and 150 as 1.5; scaled0 also gets the same low probe of 10 as
  // the 2D foot preset.
  EXPECT_FLOAT_EQ(Preset("scaled0").modelScale, 1.0f);
  EXPECT_EQ(Preset("scaled0").probeLow, 10);
  EXPECT_FLOAT_EQ(Preset("scaled150").modelScale, 1.5f);
  // collisionstate 0,1,1 gives a floor and neither wall nor ceiling, and 1,0,0 gives the reverse,
  // so a 0 turns a surface on; the slide of 150 reads as 1.5 only where the floor is on.
  EXPECT_TRUE(Preset("floor").collisionFloor);
  EXPECT_FALSE(Preset("floor").collisionWall);
  EXPECT_FALSE(Preset("floor").collisionCeiling);
  EXPECT_FLOAT_EQ(Preset("floor").motions[0].slide, 1.5f);
  EXPECT_FALSE(Preset("nofloor").collisionFloor);
  EXPECT_TRUE(Preset("nofloor").collisionWall);
  EXPECT_FLOAT_EQ(Preset("nofloor").motions[0].slide, 0.0f);
}

TEST_F(ObjectTest, TextureGridCellsAndMissingTexture) {
  // A picture is found only through tex_common.txt; "lost" names a file that is absent from that
  // list.
  WriteData("data/define/tex_common.txt", "sheet.bmp\r\n");
  WriteData("data/tex/sheet.bmp", MakeBmp(256, 128));
  Define("grid", TwoD("tex = sheet.bmp,4,2,0,0", ""));
  Define("lost", TwoD("tex = nowhere.bmp,4,2,0,0", ""));
  LoadCommon();
  const objectPreset& g = Preset("grid");
  // A 256x128 picture split 4 by 2, with cell sizes of 0, yields eight 64x64 cells; index 8, past
  // the grid, stays -1.
  for (int i = 0; i < 8; ++i) EXPECT_NE(g.cells[i], -1) << i;
  EXPECT_EQ(g.cells[8], -1);
  int w = 0, h = 0;
  GetGraphSize(g.cells[5], &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  const objectPreset& lost = Preset("lost");
  // A picture that is not found leaves every cell at -1 and writes an error line naming
  // nowhere.bmp.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lost.cells[i], -1);
  EXPECT_TRUE(LogHas(log_, "エラー", "nowhere.bmpの画像定義が見つかりません。"));
}

TEST_F(ObjectTest, LimitsDropDataWithAWarningNamingFileSectionAndKey) {
  // Each count here is past its limit; the loader keeps the limit and writes one warning naming
  // the file, section and key.
  std::string many =
      "[setting]\n3D_model = 0\nmotion_total = 60\n[motion_0]\nanime_total = 60\n"
      "callobject_total = 150\nplaysound_total = 12\n";
  Define("big", many);
  // A 20x20 grid of 8x8 cells on a 160x160 picture asks for 400 cells, all inside the picture, so
  // the last kept cell at kMaxCells - 1 is expected to be valid.
  Define("cells", TwoD("tex = sheet.bmp,20,20,8,8", ""));
  WriteData("data/define/tex_common.txt", "sheet.bmp\r\n");
  WriteData("data/tex/sheet.bmp", MakeBmp(160, 160));
  LoadCommon();
  const objectPreset& p = Preset("big");
  EXPECT_EQ(p.motionTotal, kMaxMotions);
  EXPECT_EQ(p.motions.size(), static_cast<size_t>(kMaxMotions));
  EXPECT_EQ(p.motions[0].animeTotal, kMaxAnimeCells);
  EXPECT_EQ(p.motions[0].calls.size(), static_cast<size_t>(kMaxSpawnEntries));
  EXPECT_EQ(p.motions[0].soundTotal, kMaxSounds);
  EXPECT_TRUE(LogHas(log_, "big.srb", "[setting]", "motion_total"));
  EXPECT_TRUE(LogHas(log_, "big.srb", "[motion_0]", "anime_total"));
  EXPECT_TRUE(LogHas(log_, "big.srb", "[motion_0]", "callobject_total"));
  EXPECT_TRUE(LogHas(log_, "big.srb", "[motion_0]", "playsound_total"));
  EXPECT_NE(Preset("cells").cells[kMaxCells - 1], -1);
  EXPECT_TRUE(LogHas(log_, "cells.srb", "[setting]", "tex"));
}

// The delays size the rings every spawn of a linked child makes: 2147483647 would ask
// for a ring of 2^31 entries (std::length_error) and values just below it for gigabytes.
TEST_F(ObjectTest, LinkDelaysAreBoundedWithAWarning) {
  Define("child", TwoD("", "loopstate = 1\nanime_interval = 500\nanime_total = 1\n"));
  // The delays are the third and last fields of callobject_state: entry 0 writes 2147483647 for
  // both, and entry 1 writes 600 and -3.
  Define("parent", TwoD("",
                        "loopstate = 1\nanime_interval = 500\nanime_total = 1\ncallobject_total = 2\n"
                        "callobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                        "callobject_state_0 = 1,1,2147483647,0,0,0,1,0,1,0,2147483647\n"
                        "callobject_1 = 0,child,0,1,0,0,0,0,0,0,0\n"
                        "callobject_state_1 = 1,1,600,0,0,0,1,0,0,0,-3\n"));
  LoadCommon();
  const std::vector<spawnCall>& calls = Preset("parent").motions[0].calls;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].link.facingDelay, kMaxLinkDelay);
  EXPECT_EQ(calls[0].link.movementDelay, kMaxLinkDelay);
  EXPECT_EQ(calls[1].link.facingDelay, 600) << "the limit itself is kept";
  EXPECT_EQ(calls[1].link.movementDelay, 0) << "negative delays read as 0";
  // Only the entry that was bounded warns; keeping the limit itself and reading a negative value
  // as 0 say nothing.
  EXPECT_TRUE(LogHas(log_, "parent.srb", "[motion_0]", "callobject_state_0"));
  EXPECT_FALSE(LogHas(log_, "callobject_state_1"));
  CObject* parent = Spawn("parent", 0, 0);
  // One frame lets the parent run its spawn calls, which creates both linked children.
  Frame();
  ASSERT_EQ(parent->links.size(), 2u);
  // Each ring is expected to hold one entry more than the bounded delay.
  EXPECT_EQ(parent->links[0].child->facingRing.capacity(), static_cast<size_t>(kMaxLinkDelay + 1));
  EXPECT_EQ(parent->links[0].child->movementRing.capacity(), static_cast<size_t>(kMaxLinkDelay + 1));
}

// Hit boxes of 2147483647 and cell widths of 2e9 once overflowed int (centre + half size,
// column x width). Each value is bounded at load, the limit itself kept.
TEST_F(ObjectTest, BoxAndCellValuesAreBoundedAtTheLimit) {
  // "at" is the largest accepted box value and "past" is one more, so each bound is tried on both
  // sides.
  const std::string at = std::to_string(kMaxBoxValue), past = std::to_string(kMaxBoxValue + 1);
  Define("huge", TwoD("tex = sheet.bmp,3,1,2000000000,2147483647",
                      "detection_atk = 2147483647,-2147483648,2147483647,2147483647,5,0\n"
                      "hit_enable = 1\ndetection_hit = " +
                          at + ",-" + at + "," + past +
                          ",0\n"
                          "detection_itemget = 0,0,-2147483648,1,3\n"));
  Define("edge", TwoD("tex = sheet.bmp,2,1," + std::to_string(kMaxCellSide) + ",4", ""));
  WriteData("data/define/tex_common.txt", "sheet.bmp\r\n");
  WriteData("data/tex/sheet.bmp", MakeBmp(64, 64));
  LoadCommon();
  const objectPreset& p = Preset("huge");
  // Both the cell width of 2e9 and the cell height of 2147483647 are bounded to kMaxCellSide.
  EXPECT_FLOAT_EQ(p.cellWidth, static_cast<float>(kMaxCellSide));
  EXPECT_FLOAT_EQ(p.cellHeight, static_cast<float>(kMaxCellSide));
  EXPECT_NE(p.cells[0], -1) << "the first cell is cut to the picture";
  EXPECT_EQ(p.cells[1], -1) << "the second starts past the picture";
  EXPECT_FLOAT_EQ(Preset("edge").cellWidth, static_cast<float>(kMaxCellSide));
  EXPECT_FALSE(LogHas(log_, "edge.srb"));
  EXPECT_TRUE(LogHas(log_, "huge.srb", "[setting]", "tex (cell width)"));
  const objectMotion& m = p.motions[0];
  // Each centre and half size is bounded on its own: centre x kMaxBoxValue with half width
  // kMaxBoxValue spans 0 to 2·kMaxBoxValue, and centre y -kMaxBoxValue with the same half height
  // spans -2·kMaxBoxValue to 0.
  EXPECT_EQ(m.atkLeft, 0);
  EXPECT_EQ(m.atkRight, 2 * kMaxBoxValue);
  EXPECT_EQ(m.atkLower, -2 * kMaxBoxValue);
  EXPECT_EQ(m.atkUpper, 0);
  EXPECT_EQ(m.hitLeft, 0) << "centre at the limit kept, half width one past bounded";
  EXPECT_EQ(m.hitRight, 2 * kMaxBoxValue);
  // The hit box centre y of -at and half height 0 put its lower edge at -kMaxBoxValue.
  EXPECT_EQ(m.hitLower, -kMaxBoxValue);
  // The half width of -2147483648 is bounded to -kMaxBoxValue, so around centre 0 the left edge is
  // kMaxBoxValue and the right edge is -kMaxBoxValue.
  EXPECT_EQ(m.itemLeft, kMaxBoxValue) << "a negative half width one past the limit is bounded too";
  EXPECT_EQ(m.itemRight, -kMaxBoxValue);
  EXPECT_TRUE(LogHas(log_, "huge.srb", "[motion_0]", "detection_atk"));
  EXPECT_TRUE(LogHas(log_, "huge.srb", "[motion_0]", "detection_hit"));
  EXPECT_TRUE(LogHas(log_, "huge.srb", "[motion_0]", "detection_itemget"));
  // World boxes of an object facing either way are made without overflow (UBSan checks it).
  CObject* o = Spawn("huge", 2.0e9f, -2.0e9f, 0, 1);
  // This frame builds the world boxes of the object placed near ±2e9 and facing 1.
  Frame();
  ASSERT_NE(o, nullptr);
}

TEST_F(ObjectTest, ListLinesPastTheLimitAreDropped) {
  // Writes 105 names, more than the list keeps; each file holds only a [setting] header.
  for (int i = 0; i < 105; ++i) Define("o" + std::to_string(i), "[setting]\n");
  LoadCommon();
  // Lines past kMaxListLines are not registered, so o99 is still found while o100 is not, and one
  // warning names obj_common.txt.
  EXPECT_EQ(CommonPresets().size(), static_cast<size_t>(kMaxListLines));
  EXPECT_NE(LookupPreset("o99"), nullptr);
  EXPECT_EQ(LookupPreset("o100"), nullptr);
  EXPECT_TRUE(LogHas(log_, "obj_common.txt", "limit"));
}

TEST_F(ObjectTest, RegistryNamesAndSpawnReferences) {
  Define("child", "[setting]\nHP = 3\n");
  Define("parent", TwoD("",
                        "callobject_total = 2\ncallobject_0 = 0,child,0,1,0,0,0,0,0,0,0\n"
                        "callobject_1 = 0,ghost,0,1,0,0,0,0,0,0,0\n"));
  WriteData("data/object/dup.srb", "[setting]\nHP = 1\n");
  LoadCommon();
  const objectMotion& m = Preset("parent").motions[0];
  // A spawn call's target name is resolved at load into a pointer to the registry entry; an
  // unknown name leaves null and logs an error naming ghost.
  EXPECT_EQ(m.calls[0].entry.preset, LookupPreset("child"));
  EXPECT_EQ(m.calls[1].entry.preset, nullptr);
  EXPECT_TRUE(LogHas(log_, "エラー", "ghostのオブジェクト定義が見つかりません。"));

  // A line with more fields registers only its first; a later line of the same name wins.
  WriteData("data/define/obj_common.txt", "dup,x,y\r\ndup\r\n");
  // -1 reloads only the common set, this time from the rewritten list.
  LoadObjectDefinitions(-1);
  EXPECT_EQ(Preset("dup").HP, 1);
  // Index 1 is the preset of the second line, so the later dup line is the one the registry holds.
  EXPECT_EQ(LookupPreset("dup"), &CommonPresets()[1]);
  EXPECT_EQ(LookupPreset("child"), nullptr);  // the common set was replaced
}

TEST_F(ObjectTest, StageSetIsReadOnceAndSharesTheRegistry) {
  Define("spark", "[setting]\nHP = 1\n");
  LoadCommon();
  // boss is listed twice, and the registry is expected to point at the second entry, index 1.
  WriteData("data/define/obj_3.txt", "boss\r\nboss\r\n");
  WriteData("data/object/boss.srb", "[setting]\nHP = 40\n");
  LoadObjectDefinitions(3);
  ASSERT_NE(LookupPreset("boss"), nullptr);
  EXPECT_EQ(LookupPreset("boss"), &StagePresets()[1]);
  EXPECT_EQ(LoadedStageSet(), 3);
  // The file changes before stage 3 is loaded again, so a second read would show up as HP 99.
  WriteData("data/object/boss.srb", "[setting]\nHP = 99\n");
  LoadObjectDefinitions(3);
  EXPECT_EQ(LookupPreset("boss")->HP, 40);  // the same stage is not read again
  EXPECT_NE(LookupPreset("spark"), nullptr);
  // Stage 4 has no list: the stage entries leave the registry, while the common entries such as
  // spark stay.
  LoadObjectDefinitions(4);  // no list: the stage entries leave the registry
  EXPECT_EQ(LookupPreset("boss"), nullptr);
  EXPECT_NE(LookupPreset("spark"), nullptr);
}

// Builds a minimal PCM WAV with one channel, 22050 Hz, 16-bit samples and 200 zero bytes of data.
std::string MakeWav() {
  std::string w = "RIFF____WAVEfmt ";
  // put32 and put16 append the value's bytes low byte first, as the RIFF format stores them.
  auto put32 = [&](int v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&](int v) {
    for (int i = 0; i < 2; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put32(16);
  put16(1);
  put16(1);
  put32(22050);
  put32(44100);
  put16(2);
  put16(16);
  w += "data";
  put32(200);
  w.append(200, '\0');
  // The RIFF size counts every byte after the first eight; it is written over the "____"
  // placeholder once the length is known.
  const int riff = static_cast<int>(w.size()) - 8;
  for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xff);
  return w;
}

TEST_F(ObjectTest, VoicesAreLookedUpAndMissingOnesLeftOut) {
  // The voice list numbers a.wav as voice 0 and b.wav as voice 1.
  WriteData("data/define/voicelist.txt", "[voice_common]\nvoice_total = 2\nvoice_0 = a.wav\nvoice_1 = b.wav\n");
  WriteData("data/voice/a.wav", MakeWav());
  WriteData("data/voice/b.wav", MakeWav());
  Define("two", TwoD("", "playvoice = 1,200,30,4,0,1,-1,0,0,0,0,0,0,0"));
  Define("ten", TwoD("", "playvoice = 1,200,30,4,0,1,0,1,0,1,0,1,0,1"));
  Define("gap", TwoD("", "playvoice = 1,200,30,4,0,7,1,-1,0,0,0,0,0,0"));
  LoadCommon();
  const objectMotion& two = Preset("two").motions[0];
  EXPECT_TRUE(two.voiceEnabled);
  // Going by these counts, the voice numbers start at the fifth field and a -1 ends them: "two"
  // lists 0 and 1, "ten" lists ten numbers, and "gap" lists 0, 7 and 1.
  EXPECT_EQ(two.voiceCount, 2);
  EXPECT_EQ(two.voiceSkip, 30);
  EXPECT_EQ(two.voiceFrame, 4);
  EXPECT_NE(two.voices[0], -1);
  EXPECT_EQ(Preset("ten").motions[0].voiceCount, 10);
  const objectMotion& gap = Preset("gap").motions[0];
  // Voice 7 is not in the list, so it is reported with an error line and left out, leaving two
  // voices.
  EXPECT_EQ(gap.voiceCount, 2);  // voice 7 is reported and left out
  EXPECT_NE(gap.voices[1], -1);
  EXPECT_TRUE(LogHas(log_, "エラー", "7のボイス定義が見つかりません。"));
}

}  // namespace
}  // namespace vq::test

namespace vq::test {
namespace {

// The table of object keys is the loader's own: a file that turns every switch on makes the
// loader look up exactly the keys the table holds (so neither can gain a key the other
// lacks, and vqlint, which checks files against the table, agrees with the game).
TEST_F(ObjectTest, TheKeyTableHoldsExactlyTheKeysTheLoaderReads) {
  WriteData("data/define/tex_common.txt", "sheet.bmp\r\n");
  WriteData("data/tex/sheet.bmp", MakeBmp(64, 64));
  // "flat" turns on every switch that makes the loader read more keys, and "solid" adds the keys
  // that only a 3D model reads.
  Define("flat",
         "[setting]\n3D_model = 0\ntex = sheet.bmp,1,1,64,64\ncollision = lift.gltf\n"
         "collisionstate = 0,0,0\nmotion_total = 1\n[motion_0]\nanime_total = 1\n"
         "move_xyz_random = 0,1,0,1\ndetection_atk = 0,0,1,1,1,0,0,0\nhit_enable = 1\n"
         "detection_itemget = 0,0,1,1,1\ncallobject_total = 1\n"
         "callobject_0 = 0,flat,0,1,0,0,0,0,0,0,0\ncallobject_state_0 = 1,0,0,0,0,0,0,0,0,0,0\n"
         "ieffect_enable = 1\nplaysound_total = 1\nplaysound_0 = 0,0,0,0,0,0,0\n"
         "playvoice = 1,0,0,0,-1,0,0,0,0,0,0,0,0,0\n");
  Define("solid", "[setting]\n3D_model = box.gltf,0,100,0\nmotion_total = 1\n[motion_0]\n");
  std::set<std::string> setting, motion;
  SetDefineLookupObserver([&](const std::string& path, std::string_view section, std::string_view key) {
    if (path.find("data\\object\\") != 0 || key.empty()) return;
    if (section == "setting") setting.insert(KeyShape(key));
    if (section == "motion_0") motion.insert(KeyShape(key));
  });
  LoadCommon();
  // Cleared before the sets go out of scope, since the observer holds references to them.
  SetDefineLookupObserver({});
  auto shapes = [](const std::vector<std::string>& keys) {
    std::set<std::string> out;
    for (const std::string& k : keys) out.insert(KeyShape(k));
    return out;
  };
  // Both sides go through KeyShape, so the numbered keys of the table and of the lookups are
  // compared in the same form.
  EXPECT_EQ(setting, shapes(ObjectSettingKeys()));
  EXPECT_EQ(motion, shapes(ObjectMotionKeys()));
}

// What the game says at load about an object file it cannot read as written, once per file
// and line (loading the set again says nothing new), and what it does with the value.
TEST_F(ObjectTest, LoadSaysWhatTheFileHoldsThatChangesBehaviour) {
  Define("typo",
         "[setting]\n"                                   // 1
         "3D_model = 0\n"                                // 2
         "motion_total = 1\n"                            // 3
         "fulcrm = 1\n"                                  // 4 misspelt
         "[motion_0]\n"                                  // 5
         "loopstate = 1\n"                               // 6
         "anime_interval = -4\n"                         // 7 below its range
         "anime_total = 1\n"                             // 8
         "mvoe_xyz = 40,0\n"                             // 9 two letters swapped
         "sparkle = 3\n"                                 // 10 nothing like it
         "detection_atk = 0,0,1,1,1,0,0,0\n"             // 11
         "detection_atk_state = 0,-5,99999,0,0,0,0,0\n"  // 12 stun below, invincibility past
         "callobject_total = 1\n"                        // 13
         "callobject_0 = 0,typo,0,5,0,0,0,0,0,0,0\n"     // 14 position mode 5: kept
         "playsound_total = 1\n"                         // 15
         "playsound_0 = 0,300,0,0,0,0,0\n"               // 16 volume past its range
         "atk_hitjump = 0,77\n"                          // 17 off: its target is not checked
         "anime\t= 0\n"                                  // 18 a tab: no entry
         "[motion_7]\n"                                  // 19 past motion_total
         "loopstate = 1\n"                               // 20
         "[motion_1\n"                                   // 21 no "]"
         "loopstate = 9\n");                             // 22
  // Loaded twice: the second load must add no line, so each problem is said only once per file and
  // line.
  LoadCommon();
  LoadCommon();
  const std::string at = "data\\object\\typo.srb:";
  // Headers are said when the file is read, values as they are read, keys at the end: the
  // order of the log is not the order of the lines.
  std::vector<std::string> expected = {
      at + "4: fulcrm: unknown key; it is never read (did you mean fulcrum?)",
      at + "7: anime_interval: -4 is below the least of 0; 0 is used",
      at + "9: mvoe_xyz: unknown key; it is never read (did you mean move_xyz?)",
      at + "10: sparkle: unknown key; it is never read",
      at + "12: detection_atk_state: field 2: -5 is below the least of 0; 0 is used",
      at + "12: detection_atk_state: field 3: 99999 is past the limit of 3600; 3600 is used",
      at + "14: callobject_0: field 4: 5 is outside 0..2",
      at + "16: playsound_0: field 2: 300 is past the limit of 255; 255 is used",
      at + "18: not a \"key = value\" line (a tab, or no \"=\"): it is never read; start remarks with \";\"",
      at + "19: [motion_7]: section is never read",
      at + "21: [motion_1: malformed section header: no \"]\" on this line",
  };
  std::vector<std::string> said;
  for (const std::string& line : log_) {
    // Keeps the text from the path on, so whatever the log puts before the path is ignored.
    if (line.find(at) != std::string::npos) said.push_back(line.substr(line.find(at)));
  }
  // Both lists are sorted because the log order is not the line order.
  std::sort(said.begin(), said.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(said, expected);
  const objectMotion& m = Preset("typo").motions[0];
  // The values as they are used: -4 is raised to 0, 99999 is cut to 3600, and a volume of 300 is
  // cut to 255.
  EXPECT_EQ(m.animeInterval, 0);
  EXPECT_EQ(m.atkStun, 0);
  EXPECT_EQ(m.atkInvincible, 3600);
  EXPECT_EQ(m.calls[0].entry.positionMode, 5) << "a code outside its range is said, not changed";
  EXPECT_EQ(m.sounds[0].volume, 255);
  // atk_hitjump is off, yet its target of 77 is still stored, only not checked.
  EXPECT_EQ(m.atkHitMotion, 77);
  EXPECT_EQ(Preset("typo").fulcrum, 0) << "the misspelt key is not read";
}

// A file of junk gives a few lines and a count, not a line per junk line.
TEST_F(ObjectTest, LoadSaysTwentyProblemsOfAFileAndCountsTheRest) {
  std::string junk;
  for (int k = 0; k < 30; ++k) junk += "[motion_9]\n";  // 29 hidden by the last (which is empty)
  junk += "[setting]\n3D_model = 0\nmotion_total = 0\n";
  // Fifty unknown keys follow the headers, and only the first twenty of them are named.
  for (int k = 0; k < 50; ++k) junk += "junk" + std::to_string(k) + " = 1\n";
  Define("junk", junk);
  LoadCommon();
  const auto said = std::count_if(log_.begin(), log_.end(), [](const std::string& l) {
    return l.find("data\\object\\junk.srb:") != std::string::npos;
  });
  EXPECT_EQ(said, 42) << "20 headers, 20 keys and a count of each rest";
  EXPECT_TRUE(LogHas(log_, "data\\object\\junk.srb: 9 more section headers are not read as written"));
  EXPECT_TRUE(LogHas(log_, "data\\object\\junk.srb: 30 more lines are not read as written"));
  EXPECT_TRUE(LogHas(log_, "data\\object\\junk.srb:34: junk0: unknown key"));
  EXPECT_FALSE(LogHas(log_, "junk19 "));
  // Keys past the twentieth are only counted in the summary line, never named.
  EXPECT_FALSE(LogHas(log_, "junk20"));
}

}  // namespace
}  // namespace vq::test
