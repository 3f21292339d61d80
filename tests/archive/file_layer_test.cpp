// The content file layer: plain files under the data root, archives found by leading
// folders, the missing-name failure, damaged archives and refused paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/rc4.h"
#include "archive/archive_writer.h"
#include "platform/file.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string ReadAll(const char* path) {
  Bytes out;
  if (!ReadContentFile(path, out)) return "<none>";
  return std::string(out.begin(), out.end());
}

// Each test gets a fresh temporary data root, the archive extension "dat", the game's key and a
// log capture; these settings belong to the file layer as a whole, so TearDown puts the root back
// to "." and drops the sink before the next test.
class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(dir_.path().string());
    SetArchiveExtension("dat");
    SetArchiveKeyString(MakeArchiveKeyString().c_str());
    // Every logged line is appended with a line break, so tests search log_ for words such as
    // "refused" or a file name.
    SetLogSink([this](LogLevel, const std::string& line) { log_ += line + "\n"; });
  }
  void TearDown() override {
    SetLogSink({});
    SetDataRoot(".");
  }
  // Packs files into the archive at relative path archive, with the game's key.
  void Pack(const std::string& archive, const std::vector<archiveInputFile>& files, int version = 4) {
    archiveWriteOptions options;
    options.version = version;
    // The key comes from the same string SetUp hands the file layer, so archives packed here open;
    // ArchiveUnderAnotherKeyIsRefused shows what a different key does.
    options.key = MakeArchiveKey(MakeArchiveKeyString().c_str());
    Bytes bytes;
    std::string error;
    // An ASSERT in a void helper only leaves Pack; the calling test goes on, so a failed build
    // shows up as this message followed by failed reads.
    ASSERT_TRUE(BuildArchive(files, options, bytes, &error)) << error;
    // The archive path is relative to the data root and may be nested, as with "data/System.DAT",
    // which serves the folder data/system.
    test::WriteFile(dir_.path() / archive, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  test::TempDir dir_;
  std::string log_;
};

// Turns text into the byte vector that archive input entries hold.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST_F(FileLayerTest, PlainFilesWithBackslashesAndCaseFallback) {
  test::WriteFile(dir_.path() / "Data/Tex/Hero.PNG", "picture");
  test::WriteFile(dir_.path() / "data2/x.txt", "exact");
  EXPECT_EQ(ReadAll("Data\\Tex\\Hero.PNG"), "picture");
  // The file on disk is "Data/Tex/Hero.PNG", so this all-lowercase name only works if a failed
  // exact match falls back to a case-insensitive one.
  EXPECT_EQ(ReadAll("data\\tex\\hero.png"), "picture");  // authored on a case-insensitive system
  EXPECT_EQ(ReadAll("data2/./x.txt"), "exact");
  // A ".." that stays inside the data root is accepted; only paths that end up outside are
  // refused.
  EXPECT_EQ(ReadAll("data2/sub/../x.txt"), "exact");
  // 7 is the length of "picture"; a missing file gives -1 from FileRead_size and handle 0 from
  // FileRead_open.
  EXPECT_EQ(FileRead_size("data\\tex\\hero.png"), 7);
  EXPECT_EQ(FileRead_size("data\\tex\\none.png"), -1);
  EXPECT_EQ(FileRead_open("data\\tex\\none.png"), 0);
}

TEST_F(FileLayerTest, PathsLeavingTheDataRootAreRefusedWithALogLine) {
  test::WriteFile(dir_.path() / "inside.txt", "in");
  // The outside file really exists next to the temporary folder, so a refusal cannot be put down
  // to the file being missing.
  const std::string outsideName = (dir_.path().filename().string()) + "_outside.txt";
  test::WriteFile(dir_.path().parent_path() / outsideName, "secret");
  // Escapes covered: climbing out with either slash, absolute paths in both slash styles, a drive
  // path, a bare "..", and the empty name.
  const std::string escapes[] = {
      "..\\" + outsideName, "a/../../" + outsideName, "/etc/passwd", "\\etc\\passwd", "C:\\Windows\\win.ini", "..", ""};
  for (const std::string& path : escapes) {
    log_.clear();
    EXPECT_EQ(FileRead_open(path.c_str()), 0) << path;
    EXPECT_EQ(FileRead_size(path.c_str()), -1) << path;
    // Each refusal must leave a log line containing "refused"; the log is cleared per path so one
    // line cannot count for another.
    EXPECT_NE(log_.find("refused"), std::string::npos) << path;
  }
  std::filesystem::remove(dir_.path().parent_path() / outsideName);
  EXPECT_EQ(ReadAll("sub/../inside.txt"), "in");
}

TEST_F(FileLayerTest, ReadSeekTellEofAndGetsOnEveryKindOfHandle) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\r\n";
  test::WriteFile(dir_.path() / "plain/list.txt", text);
  // The same text is served three ways: plain, compressed (version 4) and stored (version 1).
  // "packed.dat" and "stored.dat" serve the folders of the same names.
  Pack("packed.dat", {{"list.txt", B(text), false}});     // compressed
  Pack("stored.dat", {{"list.txt", B(text), false}}, 1);  // version 1: stored
  for (const char* path : {"plain/list.txt", "packed/list.txt", "stored/list.txt"}) {
    SCOPED_TRACE(path);
    int h = FileRead_open(path);
    ASSERT_NE(h, 0);
    char line[256];
    int count = 0;
    // Lines come back without their CRLF, as the comparison shows; the loop ends only through
    // FileRead_eof.
    while (!FileRead_eof(h)) {
      ASSERT_GE(FileRead_gets(line, sizeof line, h), 0);
      EXPECT_EQ(std::string(line), "line " + std::to_string(count));
      ++count;
    }
    EXPECT_EQ(count, 400);
    // After the last line FileRead_gets returns -1 rather than an empty line.
    EXPECT_EQ(FileRead_gets(line, sizeof line, h), -1);
    ASSERT_EQ(FileRead_seek(h, 8, SEEK_SET), 0);
    char four[5] = {};
    EXPECT_EQ(FileRead_read(four, 4, h), 4);
    EXPECT_STREQ(four, "line");
    EXPECT_EQ(FileRead_tell(h), 12);
    ASSERT_EQ(FileRead_seek(h, -3, SEEK_END), 0);
    EXPECT_EQ(FileRead_read(four, 4, h), 3);
    EXPECT_EQ(FileRead_read(four, 4, h), 0);
    EXPECT_NE(FileRead_eof(h), 0);
    EXPECT_EQ(FileRead_close(h), 0);
    // A closed handle reads as -1, not 0, so callers can tell it apart from end of file.
    EXPECT_EQ(FileRead_read(four, 4, h), -1);  // closed
  }
}

TEST_F(FileLayerTest, ArchiveNamedAfterTheLeadingFolder) {
  // data.dat serves every path whose leading folder is "data".
  Pack("data.dat", {{"system/menu.png", B("from archive"), false}, {"define/a.txt", B("[a]\r\nk=1\r\n"), false}});
  test::WriteFile(dir_.path() / "data/system/menu.png", "plain copy");
  test::WriteFile(dir_.path() / "other/menu.png", "plain only");
  // A plain copy of the same name exists, and the archive wins.
  EXPECT_EQ(ReadAll("data\\system\\menu.png"), "from archive");  // the archive comes first
  EXPECT_EQ(ReadAll("DATA\\SYSTEM\\MENU.PNG"), "from archive");  // names match without regard to case
  EXPECT_EQ(ReadAll("other\\menu.png"), "plain only");
  // 12 is the length of "from archive", the stored entry, not of "plain copy".
  EXPECT_EQ(FileRead_size("data\\system\\menu.png"), 12);
}

TEST(FileLayerDefaults, ArchiveExtensionIsDXAUntilOneIsSet) {
  // The death-test child of this style runs the test binary afresh, so it sees the file
  // layer as it is before anything sets an extension.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No fixture here: this test sets the data root and log sink itself and restores them at the
  // end.
  test::TempDir dir;
  archiveWriteOptions options;
  options.key = MakeArchiveKey(MakeArchiveKeyString().c_str());
  Bytes bytes;
  std::string error;
  // No version is set, so the writer's default is used.
  ASSERT_TRUE(BuildArchive({{"x.txt", B("in data.DXA"), false}}, options, bytes, &error)) << error;
  test::WriteFile(dir.path() / "data.DXA", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // A data.dat that is not an archive shows which extension the lookup used: with "dat" set it is
  // found, refused, and nothing serves data\x.txt.
  test::WriteFile(dir.path() / "data.dat", "not an archive");
  SetDataRoot(dir.path().string());
  SetLogSink([](LogLevel, const std::string&) {});
  // The child process's exit status reports whether the unset extension found data.DXA; the
  // parent's own extension state cannot affect it.
  EXPECT_EXIT(std::exit(ReadAll("data\\x.txt") == "in data.DXA" ? 0 : 1), ::testing::ExitedWithCode(0), "");
  // An empty extension goes back to the default.
  SetArchiveExtension("dat");
  // With "dat" the damaged data.dat is refused, and there is no plain data/x.txt to fall back on.
  EXPECT_EQ(ReadAll("data\\x.txt"), "<none>");
  SetArchiveExtension("");
  EXPECT_EQ(ReadAll("data\\x.txt"), "in data.DXA");
  // Leaves the extension, sink and root as the other tests expect.
  SetArchiveExtension("dat");
  SetLogSink({});
  SetDataRoot(".");
}

TEST_F(FileLayerTest, NameMissingFromAMatchedArchiveFailsWithTheMessage) {
  Pack("data.dat", {{"system/menu.png", B("x"), false}});
  // Once data.dat matches the leading folder, a name missing from it fails even though a plain
  // file of that name exists.
  test::WriteFile(dir_.path() / "data/system/title.png", "plain file is not a fallback");
  log_.clear();
  EXPECT_EQ(FileRead_open("data\\system\\title.png"), 0);
  std::string message = kArchiveMissingNameMessage;
  // The constant ends in a line break; the search uses the text without it.
  message.pop_back();  // the trailing line break
  EXPECT_NE(log_.find(message), std::string::npos) << log_;
  EXPECT_NE(log_.find("data\\system\\title.png"), std::string::npos) << log_;
}

TEST_F(FileLayerTest, DeeperFolderArchiveWhenNoOuterArchive) {
  test::WriteFile(dir_.path() / "data/readme.txt", "plain");
  // No data.dat exists at the root, so the search goes one folder deeper and matches "System.DAT"
  // whatever its case; data\readme.txt lies outside that folder and is read plain.
  Pack("data/System.DAT", {{"menu.png", B("inner archive"), false}});
  EXPECT_EQ(ReadAll("data\\system\\menu.png"), "inner archive");
  EXPECT_EQ(ReadAll("data\\readme.txt"), "plain");
}

TEST_F(FileLayerTest, LastMatchedArchiveServesPathsBelowItsFolder) {
  // The file layer keeps the archive matched last and reuses it for paths below that archive's
  // folder.
  Pack("data/system.dat", {{"menu.png", B("inner"), false}, {"title.png", B("inner title"), false}});
  EXPECT_EQ(ReadAll("data\\system\\menu.png"), "inner");
  // An outer archive appearing later does not take over paths below the archive matched
  // last (no new search) ...
  Pack("data.dat", {{"system/title.png", B("outer title"), false}, {"other/a.txt", B("outer"), false}});
  EXPECT_EQ(ReadAll("data\\system\\title.png"), "inner title");
  // ... while a path outside it searches again and finds the outer one.
  EXPECT_EQ(ReadAll("data\\other\\a.txt"), "outer");
  // Reading data\other made data.dat the last matched archive, so the same path now comes from the
  // outer one.
  EXPECT_EQ(ReadAll("data\\system\\title.png"), "outer title");
}

TEST_F(FileLayerTest, DamagedArchiveIsSkippedWithALogLine) {
  // Starting with "DX" is not enough to be accepted; the archive is refused with a log line naming
  // it, and the plain file serves the read.
  test::WriteFile(dir_.path() / "data.dat", "DX but not really an archive at all");
  test::WriteFile(dir_.path() / "data/system/menu.png", "plain");
  log_.clear();
  EXPECT_EQ(ReadAll("data\\system\\menu.png"), "plain");
  EXPECT_NE(log_.find("data.dat"), std::string::npos) << log_;
  EXPECT_NE(log_.find("refused"), std::string::npos) << log_;
}

// A damaged or missing data.dat with no plain content to fall back on once left the game
// running on nothing after one warning. Start-up asks this check and ends with a message.
TEST_F(FileLayerTest, ContentFolderCheckNamesWhatIsMissingOrDamaged) {
  // Each case sets up data.dat and the data folder, then checks CheckContentFolder's verdict and
  // the words it gives as the reason.
  const struct {
    const char* name;
    const char* archive;  // bytes of data.dat; "" for none, "pack" for a good archive
    bool plainContent;    // data/define/ exists
    bool saveOnly;        // data/savedata.dat exists
    bool readable;
    const char* why;
  } cases[] = {
      {"plain folder", "", true, false, true, ""},
      {"good archive", "pack", false, true, true, ""},
      {"nothing", "", false, false, false, "neither the folder \"data\" nor the archive \"data.dat\""},
      {"only the save file", "", false, true, false, "neither"},
      {"damaged archive", "DX but not really an archive at all", false, true, false, "\"data.dat\" is damaged"},
      {"damaged archive, plain content", "DX but not really an archive at all", true, false, true, ""},
  };
  for (const auto& c : cases) {
    // Both are removed first so that no case sees the files of the one before it.
    std::filesystem::remove_all(dir_.path() / "data");
    std::filesystem::remove_all(dir_.path() / "data.dat");
    if (std::string(c.archive) == "pack") {
      Pack("data.dat", {{"define/a.txt", B("x"), false}});
    } else if (*c.archive) {
      test::WriteFile(dir_.path() / "data.dat", c.archive);
    }
    if (c.plainContent) test::WriteFile(dir_.path() / "data/define/a.txt", "x");
    if (c.saveOnly) test::WriteFile(dir_.path() / "data/savedata.dat", "x");
    std::string why;
    EXPECT_EQ(CheckContentFolder("data", why), c.readable) << c.name;
    // find("") is 0, so an empty why matches anything; readable cases therefore check separately
    // that why stays empty.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    if (c.readable) {
      EXPECT_EQ(why, "") << c.name;
    }
  }
}

TEST_F(FileLayerTest, ArchiveReplacedOnDiskIsReadAgain) {
  Pack("data.dat", {{"a.txt", B("first"), false}});
  EXPECT_EQ(ReadAll("data\\a.txt"), "first");
  // The second pack overwrites data.dat with different, longer content; the read must return the
  // new bytes, not anything kept from the first archive.
  Pack("data.dat", {{"a.txt", B("second, longer"), false}});
  EXPECT_EQ(ReadAll("data\\a.txt"), "second, longer");
}

// An archive packed under another key is refused, so the plain file serves the read; once the
// layer has that key string, the same archive opens.
TEST_F(FileLayerTest, ArchiveUnderAnotherKeyIsRefused) {
  archiveWriteOptions options;
  options.key = MakeArchiveKey("not the game key");
  Bytes bytes;
  std::string error;
  ASSERT_TRUE(BuildArchive({{"a.txt", B("x"), false}}, options, bytes, &error));
  test::WriteFile(dir_.path() / "data.dat",
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  test::WriteFile(dir_.path() / "data/a.txt", "plain");
  EXPECT_EQ(ReadAll("data\\a.txt"), "plain");
  SetArchiveKeyString("not the game key");
  EXPECT_EQ(ReadAll("data\\a.txt"), "x");
}

// ResolvePlainPath gives a disk path to write to: existing folders are matched without regard to
// case, while a new file name is kept as given.
TEST_F(FileLayerTest, ResolvePlainPathForFilesTheGameWrites) {
  test::WriteFile(dir_.path() / "Data/old.txt", "x");
  std::string out;
  ASSERT_TRUE(ResolvePlainPath("data\\savedata.dat", out));
  EXPECT_EQ(out, dir_.path().string() + "/Data/savedata.dat");  // existing folder matched, new name kept
  // A path that leaves the data root gets no write path.
  EXPECT_FALSE(ResolvePlainPath("..\\savedata.dat", out));
}

}  // namespace
}  // namespace vq
