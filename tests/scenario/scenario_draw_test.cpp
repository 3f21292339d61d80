// Scenario pictures and text as drawn into the headless draw list.
#include <algorithm>

#include "platform/text.h"
#include "scenario/scenario_fixture.h"

namespace vq::test {
namespace {

using platform::DrawOp;
using platform::Quad2D;

// The same file name holds a 40 x 20 picture in the Japanese folder and a 60 x 10 one in the
// English folder, so a drawn size tells which folder was read; the three macros differ in fulcrum,
// scale and image effect.
class ScenarioDrawTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    WriteData("data/language/Japanese/scn_pict/p.bmp", MakeBmp(40, 20));
    WriteData("data/language/English/scn_pict/p.bmp", MakeBmp(60, 10));
    WriteData("data/macro/still.scm", "[setting]\nseq_total = 1\nfulcrum = 0\n[seq_0]\nseq_frame = 100, 0\n");
    WriteData("data/macro/centre.scm", "[setting]\nseq_total = 1\nfulcrum = 1\n[seq_0]\nseq_frame = 100, 0\n");
    WriteData("data/macro/wide.scm",
              "[setting]\nseq_total = 1\nfulcrum = 1\n[seq_0]\nseq_frame = 100, 0\nscale_x = 200, 0\n"
              "scale_y = 100, 0\nieffect_enable = 1\nieffect = 0, 128, 0\n");
    // LoadMacros reads the macros named in this list, so a macro named in a script but missing
    // here (such as x) is not found.
    WriteData("data/define/scmlist.txt", "still\r\ncentre\r\nwide\r\n");
    LoadMacros();
  }
  void TearDown() override {
    // The script is dropped first so its pictures are released while the base fixture's platform
    // is still up.
    manager_s_.DropScenario();
    ScenarioTest::TearDown();
  }

  // Starts a script and runs its first frame.
  const CScenario& Run(const std::string& script) {
    // Every Run uses script 90, so a test that calls Run twice drops the scenario in between.
    Script(90, script);
    manager_s_.CallScenario(90, false);
    EXPECT_EQ(Frame(manager_s_), 0);
    return *manager_s_.Scenario();
  }
  // Quads of one image in the draw list.
  std::vector<Quad2D> QuadsOf(int image) const {
    std::vector<Quad2D> out;
    // Filtering by image handle keeps each slot's quads apart, since both slots load the same
    // file.
    for (const Quad2D& q : platform::HeadlessDrawList())
      if (q.image == image) out.push_back(q);
    return out;
  }
  // Each quad has four corners, so the extremes give its bounding rectangle whatever the corner
  // order.
  static float MinX(const Quad2D& q) { return *std::min_element(q.x, q.x + 4); }
  static float MaxX(const Quad2D& q) { return *std::max_element(q.x, q.x + 4); }
  static float MinY(const Quad2D& q) { return *std::min_element(q.y, q.y + 4); }
  static float MaxY(const Quad2D& q) { return *std::max_element(q.y, q.y + 4); }

  CScenarioManager manager_s_;
};

TEST_F(ScenarioDrawTest, APlainPictureHasItsTopLeftAtTheSlotPositionAndAMirroredOneTheSameRectangle) {
  // Both slots load the 40 x 20 Japanese picture without a macro and differ only in the fifth
  // field; the plain one spans x 30..70 and y 40..60.
  const CScenario& s = Run("img,0,p.bmp,30,40,0,0,0,x,0\nimg,1,p.bmp,30,100,1,0,0,x,0\npause\n");
  const auto plain = QuadsOf(s.Picture(0).image);
  const auto mirrored = QuadsOf(s.Picture(1).image);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(mirrored.size(), 1u);
  EXPECT_FLOAT_EQ(MinX(plain[0]), 30.0f);
  EXPECT_FLOAT_EQ(MaxX(plain[0]), 70.0f);
  EXPECT_FLOAT_EQ(MinY(plain[0]), 40.0f);
  EXPECT_FLOAT_EQ(MaxY(plain[0]), 60.0f);
  EXPECT_FLOAT_EQ(MinX(mirrored[0]), 30.0f);
  EXPECT_FLOAT_EQ(MaxX(mirrored[0]), 70.0f);
  // Flipped: the left corner of the quad shows the right edge of the picture.
  EXPECT_LT(plain[0].u[0], plain[0].u[1]);
  EXPECT_GT(mirrored[0].u[0], mirrored[0].u[1]);
}

TEST_F(ScenarioDrawTest, TheMacroFulcrumChoosesTopLeftOrCentre) {
  // Both slots sit at (200, 100); still has fulcrum 0, centre has fulcrum 1.
  const CScenario& s = Run("img,0,p.bmp,200,100,0,1,0,still,0\nimg,1,p.bmp,200,100,0,1,0,centre,0\npause\n");
  const auto corner = QuadsOf(s.Picture(0).image);
  const auto centre = QuadsOf(s.Picture(1).image);
  ASSERT_EQ(corner.size(), 1u);
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_NEAR(MinX(corner[0]), 200.0f, 0.01f);
  EXPECT_NEAR(MinY(corner[0]), 100.0f, 0.01f);
  // Centre fulcrum: x 200 ± 20 gives 180..220, y 100 ± 10 gives 90..110.
  EXPECT_NEAR(MinX(centre[0]), 180.0f, 0.01f) << "40 x 20 picture centred on (200, 100)";
  EXPECT_NEAR(MaxX(centre[0]), 220.0f, 0.01f);
  EXPECT_NEAR(MinY(centre[0]), 90.0f, 0.01f);
  EXPECT_FLOAT_EQ(s.Picture(1).width, 40.0f) << "a slot with a macro takes the size at load";
}

TEST_F(ScenarioDrawTest, AScaledMacroPictureIsDrawnThroughItsTransformedCornersAndBlended) {
  // wide scales x by 200 and y by 100 about the centre, so 40 x 20 becomes 80 x 20: x 160..240, y
  // 90..110; slot 1 adds the mirror flag.
  const CScenario& s = Run("img,0,p.bmp,200,100,0,1,0,wide,0\nimg,1,p.bmp,200,300,1,1,0,wide,0\npause\n");
  const auto wide = QuadsOf(s.Picture(0).image);
  const auto flipped = QuadsOf(s.Picture(1).image);
  ASSERT_EQ(wide.size(), 1u);
  ASSERT_EQ(flipped.size(), 1u);
  EXPECT_EQ(wide[0].op, DrawOp::ModiGraph);
  EXPECT_NEAR(MinX(wide[0]), 160.0f, 0.01f) << "twice as wide about the centre";
  EXPECT_NEAR(MaxX(wide[0]), 240.0f, 0.01f);
  EXPECT_NEAR(MinY(wide[0]), 90.0f, 0.01f);
  EXPECT_NEAR(MaxY(wide[0]), 110.0f, 0.01f);
  EXPECT_LT(wide[0].x[0], wide[0].x[1]) << "top-left corner left of top-right";
  EXPECT_GT(flipped[0].x[0], flipped[0].x[1]) << "mirrored: the picture's left edge is on the right";
  // The macro's ieffect line gives effect kind 0 and the value 128.
  EXPECT_EQ(wide[0].blendMode, DX_BLENDMODE_ALPHA) << "effect kind 0";
  EXPECT_EQ(wide[0].blendValue, 128);
  int mode = -1, value = -1;
  GetDrawBlendMode(&mode, &value);
  // The global blend mode is read back after the frame, so a mode left on would leak into whatever
  // is drawn next.
  EXPECT_EQ(mode, DX_BLENDMODE_NOBLEND) << "blending is reset after a macro picture";
}

TEST_F(ScenarioDrawTest, AMacroAddedLaterKeepsTheSizeOfTheLastLoadWithAMacro) {
  // mcr attaches wide to a slot loaded with no macro, whose recorded width is 0; scaled by 2, the
  // drawing is 0 wide.
  const CScenario& s = Run("img,0,p.bmp,10,10,0,0,0,x,0\nmcr,0,wide,0\npause\n");
  EXPECT_NE(s.Picture(0).macro, nullptr);
  EXPECT_FLOAT_EQ(s.Picture(0).width, 0.0f) << "a fresh slot loaded without a macro has no size";
  const auto quads = QuadsOf(s.Picture(0).image);
  // The loop also passes when no quad is drawn at all.
  for (const Quad2D& q : quads) EXPECT_FLOAT_EQ(MaxX(q) - MinX(q), 0.0f) << "its scaled drawing is empty";
}

TEST_F(ScenarioDrawTest, ImgWithoutMacroDetachesTheMacroAndDeleteClearsTheSlot) {
  // Three stages split by pause: macro load, plain reload, delete; each attack press moves past
  // one pause.
  Script(91, "img,0,p.bmp,10,10,0,1,0,centre,0\npause\nimg,0,p.bmp,10,10,0,0,0,x,0\npause\nimgdelete,0\npause\n");
  manager_s_.CallScenario(91, false);
  Frame(manager_s_);
  const CScenario& s = *manager_s_.Scenario();
  EXPECT_NE(s.Picture(0).macro, nullptr);
  Frame(manager_s_, kAttackBit);
  EXPECT_EQ(s.Picture(0).macro, nullptr);
  const auto plain = QuadsOf(s.Picture(0).image);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FLOAT_EQ(MinX(plain[0]), 10.0f) << "drawn plainly at (x, y)";
  // A frame with nothing down comes between the two presses so the second one reads as new.
  Frame(manager_s_);
  Frame(manager_s_, kAttackBit);
  EXPECT_FALSE(s.Picture(0).active);
  EXPECT_EQ(s.Picture(0).image, -1);
  // The deleted slot draws nothing and no other slot is in use.
  EXPECT_TRUE(platform::HeadlessDrawList().empty());
}

TEST_F(ScenarioDrawTest, PicturesComeFromTheFolderOfTheLanguage) {
  // Language 1 reads the English folder, so the width is 60 rather than the Japanese 40.
  settings.language = 1;
  const CScenario& english = Run("img,0,p.bmp,0,0,0,1,0,still,0\npause\n");
  EXPECT_FLOAT_EQ(english.Picture(0).width, 60.0f) << "data\\language\\English\\scn_pict\\";
  manager_s_.DropScenario();
  settings.language = 5;
  // The slot still turns active, but with no folder the image stays -1 and nothing is drawn.
  const CScenario& other = Run("img,0,p.bmp,0,0,0,0,0,x,0\npause\n");
  EXPECT_TRUE(other.Picture(0).active);
  EXPECT_EQ(other.Picture(0).image, -1) << "no folder for language 5: nothing is loaded";
  EXPECT_TRUE(platform::HeadlessDrawList().empty());
}

TEST_F(ScenarioDrawTest, TextLinesAreDrawnFromTheOffsetWithTheLineSpacingInWhite) {
  // text_offset sets the first line's top-left at (100, 200); text_style's second value is the
  // line spacing 30; @ breaks the line, leaving A and B on the first line and C on the second.
  const CScenario& s = Run("text_offset,100,200\ntext_style,0,30\nm,AB@C\npause\n");
  EXPECT_EQ(s.LineSpacing(), 30);
  const auto& quads = platform::HeadlessDrawList();
  ASSERT_EQ(quads.size(), 3u) << "one quad per glyph";
  EXPECT_GE(MinX(quads[0]), 100.0f);
  EXPECT_GE(MinY(quads[0]), 200.0f);
  EXPECT_LT(MaxY(quads[0]), 230.0f) << "the first line stays above the second";
  EXPECT_LT(quads[0].x[0], quads[1].x[0]);
  EXPECT_GE(MinY(quads[2]), 230.0f) << "the second line starts one spacing lower";
  // C starts left of B's left corner, showing the second line restarts at the left.
  EXPECT_LT(MinX(quads[2]), quads[1].x[0]) << "and at the left again";
  // Every glyph quad is white.
  for (const Quad2D& q : quads) EXPECT_TRUE(q.r == 255 && q.g == 255 && q.b == 255);
}

TEST_F(ScenarioDrawTest, NoMessageDrawsNoText) {
  // A script with no message puts no quad in the draw list.
  Run("pause\n");
  EXPECT_TRUE(platform::HeadlessDrawList().empty());
}

TEST_F(ScenarioDrawTest, JapaneseTextIsDrawnCharacterByCharacter) {
  // "あいう" in code page 932, split into two lines by "@".
  Run("m,\x82\xA0\x82\xA2@\x82\xA4\npause\n");
  // Three quads, one per character rather than one per byte.
  EXPECT_EQ(platform::HeadlessDrawList().size(), 3u);
}

TEST_F(ScenarioDrawTest, TheMessagesAreInTheGlyphAtlasBeforeTheFirstFrame) {
  // Kanji no other test here draws. Messages before text_style are drawn at the current
  // size (20), those after it at the default size (16).
  const std::string k1 = "\x8A\x40", k2 = "\x8A\x41", k3 = "\x8A\x42", k4 = "\x8A\x43", k5 = "\x8A\x44";
  // Size 20 is set before the script loads; drawing A first makes sure the atlas exists, so the
  // count taken before does not include its creation.
  SetFontSize(20);
  ClearDrawScreen();
  DrawString(0, 0, "A", GetColor(255, 255, 255));  // the atlas of this platform exists
  const glyphAtlasStats before = GlyphAtlasStats();
  Script(91, "m," + k1 + "\npause\ntext_style,0,24\nm," + k2 + k3 + "@" + k4 + k2 + "\npause\nm," + k1 + ",cut" + k5 +
                 "\npause\n");
  // Loading alone must have put every message's glyphs in the atlas: five new ones, with k1
  // counted once at each of its two sizes.
  manager_s_.CallScenario(91, false);
  const glyphAtlasStats prepared = GlyphAtlasStats();
  EXPECT_EQ(prepared.glyphs, before.glyphs + 5)
      << "k1 at 20; k2, k3, k4 and k1 at 16; no glyph for the line break or for what follows a comma";

  // No press, press, no press, press: two fresh presses pass the first two pauses and reach the
  // third message.
  const std::uint32_t presses[] = {0, kAttackBit, 0, kAttackBit};
  for (std::uint32_t bits : presses) ASSERT_EQ(Frame(manager_s_, bits), 0);
  ASSERT_EQ(manager_s_.Scenario()->TextLine(0), k1) << "every message has been shown";
  EXPECT_EQ(GlyphAtlasStats().glyphs, prepared.glyphs) << "showing the messages rasterised nothing";
  EXPECT_EQ(GlyphAtlasStats().uploads, prepared.uploads) << "and sent nothing to the texture";
  // The size goes back to 0 so later tests do not draw at size 20.
  SetFontSize(0);
}

TEST_F(ScenarioDrawTest, TheScriptPicturesAreReleasedWithTheScript) {
  const CScenario& s = Run("img,3,p.bmp,0,0,0,0,0,x,0\npause\n");
  // Slot 3's handle is valid while the script is loaded and must be invalid once the script is
  // dropped.
  const int image = s.Picture(3).image;
  ASSERT_TRUE(IsValidGraph(image));
  manager_s_.DropScenario();
  EXPECT_FALSE(IsValidGraph(image));
}

}  // namespace
}  // namespace vq::test
