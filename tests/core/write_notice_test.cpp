// The on-screen notice of a failed save or config write: drawn by EndFrame in the band at
// the foot of the screen for its frames after a write fails, once per failure, never when
// writes succeed.
#include "core/write_notice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "core/safe_write.h"
#include "core/save.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace vq {
namespace {

struct bandQuads {
  int boxes = 0;   // the dark band
  int glyphs = 0;  // text quads in the notice colour
  int other = 0;   // anything else inside the band
};

class WriteNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartHeadlessPlatform();
    SetDataRoot(dir_.path().string());
    SetLogSink([](LogLevel, const std::string&) {});
    std::string ignored;
    while (TakeWriteFailure(ignored)) {
    }
    ResetWriteNotice();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_.path() / "config.ini", std::filesystem::perms::owner_all, ec);
    ResetWriteNotice();
    SetLogSink({});
    SetDataRoot(".");
    PlatformEnd();
  }
  // One scene frame that draws nothing itself; returns what the flipped frame holds in the band.
  bandQuads Frame() {
    ClearDrawScreen();
    EndFrame();
    bandQuads band;
    for (const platform::Quad2D& q : platform::HeadlessLastFrame()) {
      const bool inside = q.y[0] >= kWriteNoticeTop - 2 && q.y[2] <= kWriteNoticeBottom + 2;
      if (!inside) continue;
      if (q.op == platform::DrawOp::Box && q.r == 40 && q.g == 0 && q.b == 0 && q.x[0] == 0 && q.x[1] == 800)
        ++band.boxes;
      else if (q.op != platform::DrawOp::Box && q.r == 255 && q.g == 230 && q.b == 120)
        ++band.glyphs;
      else
        ++band.other;
    }
    return band;
  }
  // What `frames` frames showed, as runs of (text quads of the notice, or 0 without the
  // band; frames in a row).
  using Runs = std::vector<std::pair<int, int>>;
  Runs RunsOf(int frames) {
    Runs runs;
    for (int i = 0; i < frames; ++i) {
      const bandQuads band = Frame();
      const int shown = band.boxes == 1 ? band.glyphs : 0;
      EXPECT_LE(band.boxes, 1);
      EXPECT_EQ(band.other, 0);
      if (runs.empty() || runs.back().first != shown)
        runs.push_back({shown, 1});
      else
        ++runs.back().second;
    }
    return runs;
  }
  void BlockSave() {
    UnblockSave();
    std::filesystem::create_directories(dir_.path() / "data" / "savedata.dat");
  }
  void UnblockSave() { std::filesystem::remove_all(dir_.path() / "data" / "savedata.dat"); }

  test::TempDir dir_;
};

// Text quads of the notice for a file: one per character but the spaces.
int Glyphs(const std::string& file) {
  const std::string text = WriteNoticeText(file);
  std::vector<char32_t> codes(text.size());
  int length = 0;
  DecodeText(text.data(), static_cast<int>(text.size()), textEncoding::Utf8, codes.data(), length);
  int count = 0;
  for (int i = 0; i < length; ++i) count += codes[i] != U' ';
  return count;
}

TEST(WriteNoticeText, NamesTheFileWithoutItsFoldersInTheLanguage) {
  EXPECT_EQ(WriteNoticeText("/home/p/game/data/savedata.dat", 1),
            "Could not write savedata.dat - changes are not kept (see the log)");
  EXPECT_EQ(WriteNoticeText("config.ini", 1), "Could not write config.ini - changes are not kept (see the log)");
  EXPECT_EQ(WriteNoticeText("/home/p/config.ini", 0),
            "config.ini を書き込めませんでした。変更は保存されません（ログを参照）");
  EXPECT_EQ(WriteNoticeText("/home/p/config.ini", 2),
            "Impossible d'écrire config.ini : les changements ne sont pas gardés (voir le journal)");
  settings.language = 1;
  EXPECT_EQ(WriteNoticeText("config.ini"), WriteNoticeText("config.ini", 1)) << "the current language by default";
  settings = gameSettings{};
}

TEST_F(WriteNoticeTest, NothingIsDrawnWhileWritesSucceed) {
  WriteSaveData(2);
  ASSERT_TRUE(std::filesystem::is_regular_file(dir_.path() / "data" / "savedata.dat"));
  for (int i = 0; i < 10; ++i) {
    const bandQuads band = Frame();
    EXPECT_EQ(band.boxes, 0);
    EXPECT_EQ(band.glyphs, 0);
  }
}

TEST_F(WriteNoticeTest, AFailedSaveIsShownOnTheNextFrameForItsFramesThenNotAgain) {
  BlockSave();
  WriteSaveData(2);
  const bandQuads first = Frame();
  EXPECT_EQ(first.boxes, 1);
  EXPECT_EQ(first.glyphs, Glyphs("savedata.dat")) << "the whole text, drawn once";
  EXPECT_EQ(first.other, 0);
  const Runs expected = {{Glyphs("savedata.dat"), kWriteNoticeFrames - 1}, {0, 20}};
  EXPECT_EQ(RunsOf(kWriteNoticeFrames + 19), expected);
  // The same file failing again (every frame, say) is not shown again.
  for (int i = 0; i < 30; ++i) {
    WriteSaveData(2);
    EXPECT_EQ(Frame().boxes, 0) << "frame " << i;
  }
  // After a write that worked, a new failure is a new notice.
  UnblockSave();
  WriteSaveData(2);
  EXPECT_EQ(Frame().boxes, 0);
  BlockSave();
  WriteSaveData(2);
  const Runs again = {{Glyphs("savedata.dat"), kWriteNoticeFrames}, {0, 5}};
  EXPECT_EQ(RunsOf(kWriteNoticeFrames + 5), again);
}

TEST_F(WriteNoticeTest, AFailedConfigWriteAndAFailedSaveAreShownOneAfterTheOther) {
  test::WriteFile(dir_.path() / "config.ini", "[Game_Config]\nDifficulty=1\n");
  std::filesystem::permissions(dir_.path() / "config.ini", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
  BlockSave();
  WriteConfig(kConfigPath, 0);
  WriteSaveData(1);
  const Runs expected = {
      {Glyphs("config.ini"), kWriteNoticeFrames}, {Glyphs("savedata.dat"), kWriteNoticeFrames}, {0, 10}};
  EXPECT_EQ(RunsOf(2 * kWriteNoticeFrames + 10), expected);
}

TEST_F(WriteNoticeTest, TheNoticeLeavesBlendingAndFontSizeAsTheSceneHadThem) {
  BlockSave();
  WriteSaveData(2);
  SetDrawBlendMode(DX_BLENDMODE_ADD, 100);
  SetFontSize(24);
  Frame();
  int mode = -1, value = -1;
  GetDrawBlendMode(&mode, &value);
  EXPECT_EQ(mode, DX_BLENDMODE_ADD);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(GetFontSize(), 24);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  SetFontSize(0);
}

}  // namespace
}  // namespace vq
