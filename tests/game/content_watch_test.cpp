// Hot reload (--watch): a changed definition file is taken at the next reload; a broken
// change is refused with its file and line, and the last good text stays in use (also for
// loads that happen later), until the file is mended.
#include "game/content_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "define/texture_registry.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq::test {
namespace {

namespace fs = std::filesystem;

class ContentWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessPlatform();
    Write("data/define/obj_common.txt", "walker\n");
    Write("data/define/tex_common.txt", "");
    Write("data/object/walker.srb", Walker("10"));
    SetDataRoot(dir_.path().string());
    ClearObjectDefinitions();
    LoadObjectDefinitions(-1);
    EnableContentWatch(true);
    SetLogSink([this](LogLevel, const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override {
    SetLogSink({});
    EnableContentWatch(false);
    ClearObjectDefinitions();
    ClearTextures();
    SetDataRoot(".");
  }

  static std::string Walker(const std::string& hp) {
    return "[setting]\nHP = " + hp + "\n3D_model = 0\nmotion_total = 0\n";
  }
  // Writes the file and moves its time on, so a change of the same size within the file
  // system's time resolution is seen all the same.
  void Write(const std::string& relative, const std::string& text) {
    const fs::path path = dir_.path() / relative;
    const bool existed = fs::exists(path);
    const auto before = existed ? fs::last_write_time(path) : fs::file_time_type{};
    WriteFile(path, text);
    if (existed) fs::last_write_time(path, before + std::chrono::seconds(2));
  }
  int WalkerHP() const {
    const objectPreset* p = LookupPreset("walker");
    return p ? p->HP : -1;
  }
  bool Logged(const std::string& text) const {
    return std::any_of(log_.begin(), log_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  TempDir dir_;
  std::vector<std::string> log_;
};

TEST_F(ContentWatch, AChangedDefinitionIsTakenAndABrokenOneKeepsTheLastGoodText) {
  ASSERT_EQ(WalkerHP(), 10);
  EXPECT_TRUE(ReloadChangedContent().reloaded.empty()) << "nothing changed yet";

  Write("data/object/walker.srb", Walker("25"));
  contentReload r = ReloadChangedContent();
  EXPECT_EQ(r.reloaded, std::vector<std::string>{"data\\object\\walker.srb"});
  EXPECT_EQ(WalkerHP(), 25) << "the new value is in effect";

  // A header without its "]" would hide every key of [setting]: refused at its line.
  Write("data/object/walker.srb", "[setting\nHP = 40\n3D_model = 0\nmotion_total = 0\n");
  r = ReloadChangedContent();
  EXPECT_TRUE(r.reloaded.empty());
  EXPECT_EQ(r.refused, std::vector<std::string>{"data\\object\\walker.srb"});
  EXPECT_TRUE(Logged("data\\object\\walker.srb:1: [setting: malformed section header"))
      << ::testing::PrintToString(log_);
  EXPECT_EQ(WalkerHP(), 25) << "the old value stays";

  // Another change reloads the set: the broken file is still read as its last good text.
  Write("data/define/obj_common.txt", "walker\r\n");
  r = ReloadChangedContent();
  EXPECT_EQ(r.reloaded, std::vector<std::string>{"data\\define\\obj_common.txt"});
  EXPECT_EQ(WalkerHP(), 25);
  EXPECT_FALSE(Logged("data\\object\\walker.srb:2")) << "the broken text is never read";

  // Mended: taken, and reads go to the file again.
  Write("data/object/walker.srb", Walker("50"));
  r = ReloadChangedContent();
  EXPECT_EQ(r.reloaded, std::vector<std::string>{"data\\object\\walker.srb"});
  EXPECT_EQ(WalkerHP(), 50);
  EXPECT_FALSE(HasContentOverride("data\\object\\walker.srb"));
}

TEST_F(ContentWatch, WithoutWatchingNothingIsReloaded) {
  EnableContentWatch(false);
  Write("data/object/walker.srb", Walker("77"));
  EXPECT_TRUE(ReloadChangedContent().reloaded.empty());
  EXPECT_EQ(WalkerHP(), 10);
}

// What counts as an error that keeps the last good text, one row per rule.
TEST(ContentCheck, ErrorsOfEachKindOfTextFile) {
  struct checkCase {
    const char* path;
    const char* text;
    std::vector<std::string> expected;
  };
  const std::vector<checkCase> cases = {
      {"data\\object\\a.srb", "[setting]\nHP = 1\n", {}},
      {"data\\object\\a.srb",
       "[setting]\nHP = 1\n[setting]\nHP = 2\n",
       {"data\\object\\a.srb:1: [setting]: duplicate section: a later [setting] hides this one"}},
      {"data\\map\\mp01001.srm",
       "[setting]\n[arrangement\nx = 1\n",
       {"data\\map\\mp01001.srm:2: [arrangement: malformed section header: no \"]\" on this line"}},
      {"data\\scenario\\12.sce", "m,Hello\nwaitt,10\nend\n", {"data\\scenario\\12.sce:2: waitt: unknown command"}},
      {"data\\define\\tex_common.txt",
       "a.png\r\n\r\nb.png\r\n",
       {"data\\define\\tex_common.txt:2: the line is empty; every line of a list names an entry"}},
      {"data\\define\\tex_common.txt", "a.png\nb.png\n", {}},
      {"data\\define\\bgmlist.txt", "[bgm]\n\nbgm_total = 0\n", {}},
  };
  for (const checkCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ": " + c.text);
    EXPECT_EQ(CheckContentText(c.path, c.text), c.expected);
  }
}

}  // namespace
}  // namespace vq::test
