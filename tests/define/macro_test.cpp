// Sprite macros: loading from a list and .scm files, sequence starts and per-frame steps.
#include <gtest/gtest.h>

#include <cmath>

#include "define/define_file.h"
#include "define/macro.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/random.h"
#include "support/test_support.h"

namespace vq {
namespace {

// Each test gets a headless platform and a data root in its own temporary directory, so the files
// one test writes are never seen by another; TearDown points the root back at ".".
class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartHeadlessPlatform();
    SetDataRoot(dir_.path().string());
  }
  void TearDown() override { SetDataRoot("."); }

  // Writes the list and one .scm file per (name, body) and loads them.
  void Load(std::initializer_list<std::pair<const char*, const char*>> macros) {
    std::string list;
    for (const auto& [name, body] : macros) {
      // Each name goes on its own CRLF-ended line of scmlist.txt, and its body goes into
      // data/macro/<name>.scm.
      list += std::string(name) + "\r\n";
      test::WriteFile(dir_.path() / "data" / "macro" / (std::string(name) + ".scm"), body);
    }
    test::WriteFile(dir_.path() / "data" / "define" / "scmlist.txt", list);
    // Loading comes only after every file is written, because the loader reads the list and then
    // each .scm it names.
    LoadMacros();
  }

  macroPicture Start(const char* name, int s = 0) {
    macroPicture picture;
    picture.active = true;
    // The first argument is the start mode; PartialStartsKeepAccumulatedMotion contrasts mode 0
    // with -1 and 4.
    StartMacroSequence(0, picture, FindMacro(name), s);
    return picture;
  }

  test::TempDir dir_;
};

TEST_F(MacroTest, ConversionsOfTheKeys) {
  Load({{"conv",
         "[setting]\nseq_total = 1\nfulcrum = 1\n[seq_0]\nseq_frame = 5, 2, 0\nmove_xy = 15, -5\n"
         "gravity_xy = 0, 3\nmove_xy_random = -10, 10, 0, 0\nrotation_z = 90, 1.5\nscale_x = 50, 10\n"
         "ieffect_enable = 1\nieffect = 3, 200, -5\n"}});
  const Macro* macro = FindMacro("conv");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->fulcrum, 1);
  EXPECT_EQ(macro->seqTotal, 1);
  EXPECT_EQ(macro->duration[0], 5);
  // "seq_frame = 5, 2, 0" reads as duration 5, end action 2 (stored as kMacroJump) and jump target
  // 0.
  EXPECT_EQ(macro->endAction[0], kMacroJump);
  // move_xy is given in tenths per frame: 15 becomes 1.5 and -5 becomes -0.5; gravity_xy 3
  // likewise becomes 0.3 below.
  EXPECT_FLOAT_EQ(macro->moveX[0], 1.5f);
  EXPECT_FLOAT_EQ(macro->moveY[0], -0.5f);
  EXPECT_FLOAT_EQ(macro->gravityY[0], 0.3f);
  EXPECT_TRUE(macro->randomMove[0]);
  EXPECT_EQ(macro->randomXMin[0], -10);
  // rotation_z is given in degrees and stored in radians: 90 becomes pi/2.
  EXPECT_NEAR(macro->rotStart[0], 3.14159265f / 2, 1e-6f);
  EXPECT_TRUE(macro->scaleActive[0]) << "any scale number makes the transform active";
  // scale_x is a percentage: 50 becomes 0.5.
  EXPECT_FLOAT_EQ(macro->scaleXStart[0], 0.5f);
  EXPECT_EQ(macro->effectBlend[0], 11) << "effect kind 3 is the platform's blend mode 11";
  EXPECT_EQ(macro->effectStep[0], -5);
  EXPECT_EQ(FindMacro("missing"), nullptr);
}

TEST_F(MacroTest, EffectBlendMapping) {
  // Each row is {effect kind, platform blend mode}; kinds 0 to 4 are remapped, while 7 and -1 come
  // back unchanged.
  const int expected[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 11}, {4, 10}, {7, 7}, {-1, -1}};
  for (const auto& row : expected) EXPECT_EQ(MapEffectBlend(row[0]), row[1]) << "kind " << row[0];
}

TEST_F(MacroTest, SequenceLengthsAndEndActions) {
  Load({{"every", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 0, 1, 0\nmove_xy = 10, 0\n"},
        {"sixty",
         "[setting]\nseq_total = 2\n[seq_0]\nseq_frame = 59, 0\nmove_xy = 10, 0\n"
         "[seq_1]\nseq_frame = 100, 9\nmove_xy = 0, 10\n"}});
  // Duration 0 with repeat: the end action fires on every step and never leaves the sequence.
  macroPicture every = Start("every");
  // With move_xy 10, each step adds 1.0, so five steps give x = 5 while the repeat keeps sequence
  // 0.
  for (int i = 0; i < 5; ++i) StepMacroPicture(every);
  EXPECT_EQ(every.seq, 0);
  EXPECT_FLOAT_EQ(every.x, 5.0f);

  // Duration 59: stepped 60 times, then the second sequence starts.
  macroPicture sixty = Start("sixty");
  // Duration 59 means 60 steps in sequence 0: after 59 the picture is still there, and the 60th
  // step both moves it (x = 60 * 1.0) and switches to sequence 1.
  for (int i = 0; i < 59; ++i) StepMacroPicture(sixty);
  EXPECT_EQ(sixty.seq, 0);
  StepMacroPicture(sixty);
  EXPECT_EQ(sixty.seq, 1);
  EXPECT_FLOAT_EQ(sixty.x, 60.0f);
  // The first step in sequence 1 applies its move_xy of 0, 10, so y grows by 1.0.
  StepMacroPicture(sixty);
  EXPECT_FLOAT_EQ(sixty.y, 1.0f) << "the second sequence moves down";
}

TEST_F(MacroTest, EndActionNineReleasesThePictureOnce) {
  // Duration 1 with end action 9: the first step leaves the picture active and the second releases
  // it.
  Load({{"end", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 1, 9\n"}});
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  macroPicture picture = Start("end");
  // A real 1x1 graph is attached so that its release can be seen through IsValidGraph.
  picture.image = MakeGraphFromRgba(1, 1, pixel);
  // The handle is kept apart from the picture so that its validity can still be checked after the
  // release.
  const int image = picture.image;
  StepMacroPicture(picture);
  EXPECT_TRUE(picture.active);
  StepMacroPicture(picture);
  EXPECT_FALSE(picture.active);
  EXPECT_FALSE(IsValidGraph(image)) << "the image is released with the picture";
  StepMacroPicture(picture);  // an inactive picture is not stepped again
  EXPECT_FALSE(picture.active);
}

TEST_F(MacroTest, RotationScaleAndEffect) {
  Load({{"turn", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 100, 0\nrotation_z = 90, 0\n"},
        {"unit", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 100, 0\nscale_x = 100, 0\nscale_y = 100, 0\n"},
        {"grow", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 100, 0\nscale_x = 50, 10\nscale_y = 100, 0\n"},
        {"fade", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 100, 0\nieffect_enable = 1\nieffect = 0, 255, -5\n"}});
  macroPicture turn = Start("turn");
  StepMacroPicture(turn);
  EXPECT_NEAR(turn.angle, 3.14159265f / 2, 1e-6f);
  // A rotation alone does not turn on the scale transform.
  EXPECT_FALSE(FindMacro("turn")->scaleActive[0]);

  macroPicture unit = Start("unit");
  for (int i = 0; i < 3; ++i) {
    StepMacroPicture(unit);
    EXPECT_FLOAT_EQ(unit.scaleX, 1.0f);
  }
  float x = 0, y = 0;
  // At scale 1.0 the point (10, 0) maps to x = 10.
  TransformMacroPoint(unit, 10, 0, x, y);
  EXPECT_NEAR(x, 10.0f, 1e-5f);

  // scale_x = 50, 10 means start 0.5 and step 0.1; the start is stored one step back at 0.4, so
  // steps read 0.5, then 0.6.
  macroPicture grow = Start("grow");
  EXPECT_NEAR(grow.scaleX, 0.4f, 1e-6f) << "start values are stored one step back";
  StepMacroPicture(grow);
  EXPECT_NEAR(grow.scaleX, 0.5f, 1e-6f);
  StepMacroPicture(grow);
  EXPECT_NEAR(grow.scaleX, 0.6f, 1e-6f);
  TransformMacroPoint(grow, 10, 0, x, y);
  // At scale 0.6, the point (10, 0) maps to x = 6.
  EXPECT_NEAR(x, 6.0f, 1e-5f) << "the transform scales the picture's points";

  macroPicture fade = Start("fade");
  // Starting at 255 and falling by 5, the value reaches 0 after 51 steps; 60 steps show that it is
  // held there.
  for (int i = 0; i < 60; ++i) StepMacroPicture(fade);
  EXPECT_EQ(fade.effectValue, 0) << "falls by 5 per frame and stays at 0";
  EXPECT_EQ(FindMacro("fade")->effectBlend[0], 1);
}

TEST_F(MacroTest, RandomDriftIsDrawnPerStartNotPerRepeat) {
  Load({{"drift", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 0, 1\nmove_xy_random = -10, 10, 0, 0\n"}});
  // A fixed seed makes the draws repeat from run to run.
  SRand(11);
  bool sawDifferent = false;
  float first = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    macroPicture picture = Start("drift");
    // A range of -10 to 10 in tenths gives a velocity within [-1, 1]; the zero y range gives
    // exactly 0.
    EXPECT_GE(picture.randomVelocityX, -1.0f);
    EXPECT_LE(picture.randomVelocityX, 1.0f);
    EXPECT_EQ(picture.randomVelocityY, 0.0f);
    const float drawn = picture.randomVelocityX;
    // seq_frame = 0, 1 repeats on every step, so these steps cover three repeats.
    for (int i = 0; i < 3; ++i) StepMacroPicture(picture);  // repeats keep the drift
    EXPECT_EQ(picture.randomVelocityX, drawn);
    if (attempt == 0) first = drawn;
    if (drawn != first) sawDifferent = true;
  }
  EXPECT_TRUE(sawDifferent) << "each start draws the drift again";
}

TEST_F(MacroTest, PartialStartsKeepAccumulatedMotion) {
  Load({{"fall", "[setting]\nseq_total = 1\n[seq_0]\nseq_frame = 100, 0\ngravity_xy = 0, 10\nrotation_z = 0, 10\n"}});
  macroPicture picture = Start("fall");
  // Four steps build up gravity speed and angle to compare against after the restarts.
  for (int i = 0; i < 4; ++i) StepMacroPicture(picture);
  const float speed = picture.gravityVelocityY, angle = picture.angle;
  // Mode -1 on a picture that already runs this macro keeps both the gravity speed and the angle.
  StartMacroSequence(-1, picture, FindMacro("fall"), 0);
  EXPECT_EQ(picture.gravityVelocityY, speed);
  EXPECT_EQ(picture.angle, angle);
  StartMacroSequence(4, picture, FindMacro("fall"), 0);
  EXPECT_EQ(picture.gravityVelocityY, speed) << "mode 4 restarts only the angle";
  EXPECT_NE(picture.angle, angle);

  macroPicture fresh;
  fresh.active = true;
  fresh.gravityVelocityY = 42;
  // This picture has never been started with a macro, so mode -1 still resets the planted speed of
  // 42.
  StartMacroSequence(-1, fresh, FindMacro("fall"), 0);
  EXPECT_EQ(fresh.gravityVelocityY, 0.0f) << "a picture without a macro always gets a full start";
}

TEST_F(MacroTest, OutOfRangeSequencesAndCountsAreBounded) {
  // The body asks for 500 sequences and, at the end of sequence 0, a jump to 77, which lies past
  // the record.
  Load({{"wild", "[setting]\nseq_total = 500\n[seq_0]\nseq_frame = 0, 2, 77\nmove_xy = 10, 0\n"}});
  const Macro* macro = FindMacro("wild");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->seqTotal, kMaxMacroSequences) << "counts past the record are cut with a warning";
  macroPicture picture = Start("wild");
  StepMacroPicture(picture);  // jump to 77: refused, the picture keeps running sequence 0
  EXPECT_EQ(picture.seq, 0);
  // One step at move_xy 10 still moves the picture by 1.0 inside sequence 0.
  EXPECT_FLOAT_EQ(picture.x, 1.0f);
}

// Integer values near INT_MAX once overflowed in the differences and per-frame sums (random
// range max - min, countdown - 1, effect + step). Each is bounded to +-kMaxMacroValue at load.
TEST_F(MacroTest, IntegerValuesAreBoundedAtTheLimit) {
  // "at" is the largest value that is kept; "past" is one above it and must be cut down.
  const std::string at = std::to_string(kMaxMacroValue), past = std::to_string(kMaxMacroValue + 1);
  const std::string body =
      "[setting]\nseq_total = 2\n[seq_0]\nseq_frame = -2147483648, 1\n"
      "move_xy_random = -2147483648, 2147483647, -" +
      at + ", " + at +
      "\nieffect_enable = 1\nieffect = 0, 2147483647, 2147483647\n"
      "[seq_1]\nseq_frame = " +
      past + ", 1\nmove_xy_random = -" + past + ", " + at + ", 0, 0\n";
  test::WriteFile(dir_.path() / "data" / "macro" / "big.scm", body);
  test::WriteFile(dir_.path() / "data" / "define" / "scmlist.txt", "big\r\n");
  std::string log;
  // The sink collects every log line; it is removed right after loading so that later logging does
  // not reach this local string.
  SetLogSink([&log](LogLevel, const std::string& line) { log += line + "\n"; });
  LoadMacros();
  SetLogSink(nullptr);
  const Macro* macro = FindMacro("big");
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->duration[0], -kMaxMacroValue);
  EXPECT_EQ(macro->randomXMin[0], -kMaxMacroValue);
  EXPECT_EQ(macro->randomXMax[0], kMaxMacroValue);
  EXPECT_EQ(macro->randomYMin[0], -kMaxMacroValue) << "a value at the limit is kept";
  EXPECT_EQ(macro->randomYMax[0], kMaxMacroValue);
  EXPECT_EQ(macro->effectStart[0], kMaxMacroValue);
  EXPECT_EQ(macro->effectStep[0], kMaxMacroValue);
  EXPECT_EQ(macro->duration[1], kMaxMacroValue) << "one past the limit is bounded";
  EXPECT_EQ(macro->randomXMin[1], -kMaxMacroValue);
  EXPECT_NE(log.find("big.scm:4: [seq_0] seq_frame"), std::string::npos) << log;
  EXPECT_NE(log.find("big.scm:10: [seq_1] move_xy_random"), std::string::npos) << "the line of the key\n" << log;
  EXPECT_NE(log.find("[seq_0] ieffect"), std::string::npos) << log;
  EXPECT_NE(log.find("[seq_1] move_xy_random"), std::string::npos) << log;
  SRand(3);
  macroPicture picture = Start("big");
  for (int i = 0; i < 3; ++i) StepMacroPicture(picture);  // UBSan: no signed overflow
  // With start and step both at the limit, the effect value stays at 255.
  EXPECT_EQ(picture.effectValue, 255);
  // The random range is in tenths, so the drawn velocity stays within 0.1 times the limit.
  EXPECT_GE(picture.randomVelocityX, -kMaxMacroValue * 0.1f);
  EXPECT_LE(picture.randomVelocityX, kMaxMacroValue * 0.1f);
}

TEST_F(MacroTest, MissingFilesGiveNoMacrosOrEmptyOnes) {
  // With no scmlist.txt at all, no macro is registered.
  LoadMacros();  // no list at all
  EXPECT_EQ(FindMacro("anything"), nullptr);
  test::WriteFile(dir_.path() / "data" / "define" / "scmlist.txt", "ghost\r\n");
  // A list name whose .scm file is missing still registers a macro, with zero sequences and
  // fulcrum 0.
  LoadMacros();
  const Macro* ghost = FindMacro("ghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->seqTotal, 0);
  EXPECT_EQ(ghost->fulcrum, 0);
}

}  // namespace
}  // namespace vq
