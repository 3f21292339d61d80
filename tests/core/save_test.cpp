// data\savedata.dat: RC4 text, round trips, the cleared flag and damaged files.
#include "core/save.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "archive/rc4.h"
#include "platform/file.h"
#include "core/safe_write.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

std::string Crypt(std::string bytes) {
  CRc4 rc4;
  rc4.SetKey(reinterpret_cast<const std::uint8_t*>("quorbel_fistanked"), 17);
  rc4.Apply(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(dir_.path().string());
    SetLogSink([](LogLevel, const std::string&) {});
    session.Reset();
  }
  void TearDown() override {
    SetLogSink({});
    SetDataRoot(".");
    session.Reset();
  }
  void WritePlain(const std::string& text) { test::WriteFile(file_, Crypt(text)); }
  std::string ReadPlain() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return Crypt(s.str());
  }
  test::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "data" / "savedata.dat";
};

TEST_F(SaveTest, WriteThenReadGivesTheSameValues) {
  highScore = 500;
  WriteSaveData(3);
  EXPECT_EQ(ReadPlain(), "This file is save data of Quellvarinostrade.,500,3,0");
  highScore = 1;
  stageReached = 7;
  gameCleared = true;
  LoadSaveData();
  EXPECT_EQ(highScore, 500);
  EXPECT_EQ(stageReached, 3);
  EXPECT_FALSE(gameCleared);
  EXPECT_FALSE(std::filesystem::exists(file_.string() + ".tmp"));
}

TEST_F(SaveTest, StageNineClearsTheGameAndRecordsEight) {
  WriteSaveData(9);
  EXPECT_TRUE(gameCleared);
  EXPECT_EQ(stageReached, 8);
  EXPECT_EQ(ReadPlain(), "This file is save data of Quellvarinostrade.,0,8,1");
}

TEST_F(SaveTest, ALowerStageReplacesTheRecordedOne) {
  WriteSaveData(6);
  WriteSaveData(2);
  stageReached = 0;
  LoadSaveData();
  EXPECT_EQ(stageReached, 2);
}

TEST_F(SaveTest, ReadTable) {
  const std::string header = "This file is save data of Quellvarinostrade.";
  const struct {
    std::string plain;
    int score, stage;
    bool cleared;
  } cases[] = {
      {header + ",500,4,1", 500, 4, true},
      {header + ",500,4,0", 500, 4, false},
      {header + ",500,4,abc", 500, 4, false},
      {header + ",500,4,2", 500, 4, true},
      {header + ", 12x,+3,1,extra", 12, 3, true},  // ParseInt rules; extra fields ignored
      {header + ",1,50,0", 1, 8, false},           // a stage past 8 is clamped
      {header + ",1,-2,0", 1, 0, false},
      {"This file is save data of Quellvarinostrade,500,4,1", 0, 0, false},  // header differs
      {header + ",500,4", 0, 0, false},                                      // fewer than four fields
      {header, 0, 0, false},
      {"", 0, 0, false},
      {header + ",500,4,1," + std::string(600, '9'), 0, 0, false},  // longer than 511 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain.substr(0, 80));
    WritePlain(c.plain);
    highScore = 77;
    stageReached = 5;
    gameCleared = true;
    LoadSaveData();
    EXPECT_EQ(highScore, c.score);
    EXPECT_EQ(stageReached, c.stage);
    EXPECT_EQ(gameCleared, c.cleared);
  }
}

// A high score the game cannot have written (past the nine digits it counts, negative, no
// number) is damage to that field alone: a warning, the high score starts at 0, the stage and
// the cleared flag are kept. Values that wrapped once ("99999999999999999999" read as
// 1661992959) must not come back as a score.
TEST_F(SaveTest, HighScoresOutsideTheirRangeAreResetAloneWithAWarning) {
  const std::string header = "This file is save data of Quellvarinostrade.";
  const struct {
    const char* field;
    int score;
    bool warned;
  } cases[] = {
      {"99999999999999999999", 0, true},
      {"4294967797", 0, true},  // wraps to 501 in 32 bits
      {"1000000000", 0, true},
      {"-5", 0, true},
      {"-2147483648", 0, true},
      {"abc", 0, true},
      {"", 0, true},
      {"999999999", 999999999, false},
      {"0", 0, false},
      {"500", 500, false},
  };
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    warnings.clear();
    WritePlain(header + "," + c.field + ",6,1");
    highScore = 77;
    stageReached = 0;
    gameCleared = false;
    LoadSaveData();
    EXPECT_EQ(highScore, c.score);
    EXPECT_EQ(stageReached, 6) << "the rest of the progress is kept";
    EXPECT_TRUE(gameCleared);
    if (c.warned) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find("savedata.dat: high score \"" + std::string(c.field) + "\""), std::string::npos)
          << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
  }
  SetLogSink({});
}

TEST_F(SaveTest, FileWrittenWithAnotherKeyCountsAsWrongHeader) {
  std::string bytes = "This file is save data of Quellvarinostrade.,500,4,1";
  CRc4 rc4;
  rc4.SetKey(reinterpret_cast<const std::uint8_t*>("another key"), 11);
  rc4.Apply(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  test::WriteFile(file_, bytes);
  highScore = 3;
  LoadSaveData();
  EXPECT_EQ(highScore, 0);
}

TEST_F(SaveTest, MissingFileLeavesTheValues) {
  highScore = 42;
  LoadSaveData();
  EXPECT_EQ(highScore, 42);
}

TEST_F(SaveTest, WriteCreatesTheDataFolderWhenContentIsPacked) {
  // With the content in data.dat there may be no data folder at all.
  ASSERT_FALSE(std::filesystem::exists(dir_.path() / "data"));
  highScore = 10;
  WriteSaveData(1);
  EXPECT_EQ(ReadPlain(), "This file is save data of Quellvarinostrade.,10,1,0");
}

TEST_F(SaveTest, AReadOnlySaveFileIsLeftAsItIs) {
  // Also for root, whom the kernel lets write anything: the file's own mode decides.
  WritePlain("This file is save data of Quellvarinostrade.,700,5,0");
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  std::string warning;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warning = line;
  });
  highScore = 10;
  WriteSaveData(2);
  EXPECT_EQ(ReadPlain(), "This file is save data of Quellvarinostrade.,700,5,0");
  EXPECT_NE(warning.find("savedata.dat"), std::string::npos) << warning;
  EXPECT_EQ(stageReached, 2) << "the values stay in memory";
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "savedata.dat.tmp"));
}

// An unwritable save once logged on every write (955 lines in 0.6 s). Each kind of
// failure is logged once per file, and again only after a write of it has succeeded.
struct failureCase {
  const char* name;
  bool folder;  // a folder has the file's name; otherwise the file is read-only
  const char* says;
};

class SaveFailureTest : public SaveTest, public ::testing::WithParamInterface<failureCase> {};

TEST_P(SaveFailureTest, IsLoggedOncePerFileUntilAWriteSucceeds) {
  if (GetParam().folder) {
    std::filesystem::create_directories(file_);
  } else {
    WritePlain("This file is save data of Quellvarinostrade.,700,5,0");
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
  }
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  for (int frame = 0; frame < 100; ++frame) WriteSaveData(1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("savedata.dat"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find(GetParam().says), std::string::npos) << warnings[0];
  // Mended: the next write succeeds quietly; a new failure is reported again.
  std::filesystem::remove_all(file_);
  WriteSaveData(1);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_regular_file(file_));
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
  WriteSaveData(1);
  WriteSaveData(1);
  EXPECT_EQ(warnings.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveFailureTest,
                         ::testing::Values(failureCase{"Folder", true, "folder"},
                                           failureCase{"ReadOnly", false, "not writable"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, ASaveFileThatIsAFolderIsNamedAsSuch) {
  std::filesystem::create_directories(file_);
  std::string warning;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warning += line;
  });
  highScore = 5;
  LoadSaveData();
  EXPECT_NE(warning.find("a folder has the save file's name"), std::string::npos) << warning;
  EXPECT_EQ(warning.find("not a save file"), std::string::npos) << warning;
  EXPECT_EQ(highScore, 5) << "nothing read";
}

// A kill between writing the temporary and renaming it leaves "<file>.tmp" behind; start-up
// removes it and nothing else.
TEST_F(SaveTest, StaleTemporariesAreRemovedAndNothingElse) {
  WritePlain("This file is save data of Quellvarinostrade.,700,5,0");
  test::WriteFile(dir_.path() / "data" / "savedata.dat.tmp", "half");
  test::WriteFile(dir_.path() / "config.ini", "[a]\nb=1\n");
  std::filesystem::create_directories(dir_.path() / "config.ini.tmp");
  RemoveStaleTemporary(file_.string());
  RemoveStaleTemporary((dir_.path() / "config.ini").string());
  RemoveStaleTemporary((dir_.path() / "missing").string());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "savedata.dat.tmp"));
  EXPECT_EQ(ReadPlain(), "This file is save data of Quellvarinostrade.,700,5,0");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "config.ini.tmp")) << "only a file left by a write goes";
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "config.ini"));
}

}  // namespace
}  // namespace vq
