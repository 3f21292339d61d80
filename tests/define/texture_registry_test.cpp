// The texture registry (common and stage entries) and the texture-animation presets,
// with lists, pictures and preset files written by the tests.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "define/texture_registry.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

class TextureRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartHeadlessPlatform();
    SetDataRoot(dir_.path().string());
    ClearTextures();
    ClearTextureAnimations();
  }
  void TearDown() override {
    ClearTextures();
    ClearTextureAnimations();
    SetLogSink(nullptr);
    SetDataRoot(".");
  }
  void Picture(const std::string& name, int width) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 2 * 4, 200);
    const std::filesystem::path path = dir_.path() / "data" / "tex" / name;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_NE(stbi_write_png(path.string().c_str(), width, 2, 4, pixels.data(), width * 4), 0);
  }
  void File(const std::string& relative, const std::string& text) { test::WriteFile(dir_.path() / relative, text); }
  int Width(const std::string& name) {
    const definedTexture* texture = FindTexture(name);
    return texture ? WidthOf(texture->handle) : -1;
  }
  // Released handles are handed out again at once, so a handle is checked by the width
  // of the picture it should still hold; -1 when it holds none.
  static int WidthOf(int handle) {
    int width = -1, height = -1;
    if (!IsValidGraph(handle) || GetGraphSize(handle, &width, &height) != 0) return -1;
    return width;
  }
  test::TempDir dir_;
};

TEST_F(TextureRegistryTest, StageLoadsReplaceStageEntriesAndKeepCommonOnes) {
  Picture("common.png", 4);
  Picture("a.png", 5);
  Picture("b.png", 6);
  Picture("shared.png", 7);
  File("data/define/tex_common.txt", "common.png\nshared.png,ignored field\n");
  File("data/define/tex_2.txt", "a.png\nshared.png\nmissing.png\n");
  File("data/define/tex_3.txt", "b.png\n");
  LoadTextures(-1);
  ASSERT_NE(FindTexture("shared.png"), nullptr);
  EXPECT_TRUE(FindTexture("shared.png")->common);
  const int commonHandle = FindTexture("common.png")->handle;

  LoadTextures(2);
  EXPECT_EQ(Width("a.png"), 5);
  ASSERT_NE(FindTexture("shared.png"), nullptr);
  EXPECT_FALSE(FindTexture("shared.png")->common) << "the stage entry replaces the common one";
  ASSERT_NE(FindTexture("missing.png"), nullptr) << "a failed load is still registered";
  EXPECT_EQ(FindTexture("missing.png")->handle, -1);
  const int stageHandle = FindTexture("a.png")->handle;

  LoadTextures(3);
  EXPECT_EQ(FindTexture("a.png"), nullptr);
  EXPECT_NE(WidthOf(stageHandle), 5) << "stage images are released";
  ASSERT_NE(FindTexture("shared.png"), nullptr) << "the stage entry went with its stage; the common one is back";
  EXPECT_TRUE(FindTexture("shared.png")->common);
  EXPECT_EQ(Width("b.png"), 6);
  EXPECT_EQ(FindTexture("common.png")->handle, commonHandle) << "common images stay";
  EXPECT_TRUE(IsValidGraph(commonHandle));

  // With the pictures gone, the reload allocates nothing that could reuse the old handles.
  std::filesystem::remove(dir_.path() / "data/tex/common.png");
  std::filesystem::remove(dir_.path() / "data/tex/shared.png");
  LoadTextures(-1);
  EXPECT_FALSE(IsValidGraph(commonHandle)) << "reloading the common list releases its images first";
  ASSERT_NE(FindTexture("common.png"), nullptr);
  EXPECT_EQ(FindTexture("common.png")->handle, -1);
  EXPECT_EQ(Width("b.png"), 6) << "stage entries are untouched by a common load";
  LoadTextures(9);  // no list: the stage entries are removed and nothing replaces them
  EXPECT_EQ(FindTexture("b.png"), nullptr);
}

// Common presets cut their cells from the common images at start-up; a stage list that
// names a common picture again must not release it (nor the cells cut from it), or the
// freed handles are reused and common objects draw nothing or a stage picture.
TEST_F(TextureRegistryTest, EntriesOfTheOtherKindAreNeverReleasedWhenANameRepeats) {
  // The picture file is rewritten before each load, so each load's image has its own width.
  Picture("shared.png", 7);
  Picture("a.png", 5);
  File("data/define/tex_common.txt", "shared.png\n");
  File("data/define/tex_2.txt", "shared.png\na.png\n");
  File("data/define/tex_3.txt", "a.png\n");
  LoadTextures(-1);
  const int common = FindTexture("shared.png")->handle;
  const int commonCell = DerivationGraph(0, 0, 3, 2, common);  // what a common preset cuts
  ASSERT_EQ(WidthOf(commonCell), 3);

  Picture("shared.png", 9);
  LoadTextures(2);
  ASSERT_NE(FindTexture("shared.png"), nullptr);
  EXPECT_FALSE(FindTexture("shared.png")->common);
  EXPECT_EQ(Width("shared.png"), 9) << "stage presets read the stage's picture";
  EXPECT_EQ(WidthOf(common), 7);
  EXPECT_EQ(WidthOf(commonCell), 3) << "the cells of common presets stay";
  const int stage = FindTexture("shared.png")->handle;
  const int stageCell = DerivationGraph(0, 0, 2, 2, stage);

  // A common reload over a stage entry leaves the stage's picture to its stage.
  Picture("shared.png", 8);
  LoadTextures(-1);
  EXPECT_TRUE(FindTexture("shared.png")->common);
  EXPECT_EQ(Width("shared.png"), 8);
  const int common2 = FindTexture("shared.png")->handle;
  EXPECT_EQ(WidthOf(stage), 9);
  EXPECT_EQ(WidthOf(stageCell), 2);

  LoadTextures(3);
  EXPECT_NE(WidthOf(stage), 9) << "the stage's own picture goes with the stage";
  ASSERT_NE(FindTexture("shared.png"), nullptr);
  EXPECT_TRUE(FindTexture("shared.png")->common);
  EXPECT_EQ(FindTexture("shared.png")->handle, common2);
  EXPECT_EQ(WidthOf(common2), 8);

  // After a stage that repeated the name has gone, the common entry is shown again.
  Picture("shared.png", 10);
  LoadTextures(2);
  EXPECT_EQ(Width("shared.png"), 10);
  LoadTextures(3);
  ASSERT_NE(FindTexture("shared.png"), nullptr);
  EXPECT_EQ(FindTexture("shared.png")->handle, common2);
  EXPECT_EQ(WidthOf(common2), 8);
}

TEST_F(TextureRegistryTest, PresetLayersParseHundredthsAndStopFlag) {
  File("data/define/uv_2.txt", "water\nclouds,extra\n");
  File("data/txa/water.txa",
       "[setting]\ntex_anime_total = 2\n"
       "[tex_anime_0]\nlayer_total = 3\nlayer_0 = 2, 0, 50, -25\nlayer_1 = 2, 1, 50, -25\nlayer_2 = 3\n"
       "[tex_anime_1]\nlayer_total = 1\nlayer_0 = 7,0,1.5,0,9,9,9,9,9,9,9\n");
  LoadTextureAnimations(2);
  const txaPreset* water = FindTxaPreset("water");
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->animeTotal, 2);
  EXPECT_EQ(water->layerTotal[0], 3);
  struct Layer {
    int anime, layer, tex, stop;
    float u, v;
  };
  const Layer expected[] = {
      {0, 0, 2, 0, 0.5f, -0.25f}, {0, 1, 2, 1, 0.5f, -0.25f}, {0, 2, 3, 0, 0.0f, 0.0f}, {1, 0, 7, 0, 0.015f, 0.0f}};
  for (const Layer& e : expected) {
    SCOPED_TRACE(testing::Message() << "animation " << e.anime << " layer " << e.layer);
    EXPECT_EQ(water->texIndex[e.anime][e.layer], e.tex);
    EXPECT_EQ(water->scrollStop[e.anime][e.layer], e.stop);
    EXPECT_FLOAT_EQ(water->scrollU[e.anime][e.layer], e.u);
    EXPECT_FLOAT_EQ(water->scrollV[e.anime][e.layer], e.v);
  }
  const txaPreset* clouds = FindTxaPreset("clouds");
  ASSERT_NE(clouds, nullptr) << "a missing .txa file still gives a preset";
  EXPECT_EQ(clouds->animeTotal, 0);
  EXPECT_EQ(FindTxaPreset("lava"), nullptr);
}

TEST_F(TextureRegistryTest, PresetsFollowTheStageListAndSurviveAMissingOne) {
  File("data/define/uv_2.txt", "a\n");
  File("data/define/uv_3.txt", "b\n");
  File("data/txa/a.txa", "[setting]\ntex_anime_total = 1\n");
  LoadTextureAnimations(2);
  ASSERT_NE(FindTxaPreset("a"), nullptr);
  const std::shared_ptr<const txaPreset> held = FindTxaPresetShared("a");
  LoadTextureAnimations(5);  // no list for stage 5: stage 2's presets stay
  EXPECT_NE(FindTxaPreset("a"), nullptr);
  LoadTextureAnimations(3);
  EXPECT_EQ(FindTxaPreset("a"), nullptr);
  EXPECT_NE(FindTxaPreset("b"), nullptr);
  EXPECT_EQ(held->animeTotal, 1) << "a shared holder keeps the old preset alive";
}

TEST_F(TextureRegistryTest, CountsBeyondTheRecordAreClampedWithAWarningNamingTheFile) {
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  std::string txa = "[setting]\ntex_anime_total = 60\n[tex_anime_49]\nlayer_total = 99\n";
  for (int k = 0; k < 99; ++k) txa += "layer_" + std::to_string(k) + " = " + std::to_string(k) + ",0,1,1\n";
  File("data/txa/big.txa", txa);
  std::string list;
  for (int i = 0; i < 55; ++i) list += (i == 0 ? "big" : "p" + std::to_string(i)) + "\n";
  File("data/define/uv_4.txt", list);
  LoadTextureAnimations(4);
  const txaPreset* big = FindTxaPreset("big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->animeTotal, kMaxTxaAnimations);
  EXPECT_EQ(big->layerTotal[49], kMaxTxaLayers);
  EXPECT_EQ(big->texIndex[49][47], 47);
  EXPECT_NE(FindTxaPreset("p49"), nullptr);
  EXPECT_EQ(FindTxaPreset("p50"), nullptr) << "lines past the 50th are ignored";
  int naming = 0;
  for (const std::string& w : warnings) {
    if (w.find("big.txa") != std::string::npos || w.find("uv_4.txt") != std::string::npos) ++naming;
  }
  EXPECT_GE(naming, 3) << "warnings for the animation count, the layer count and the list length";
}

}  // namespace
}  // namespace vq
