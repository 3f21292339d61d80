// The definition reader's matching rules, number parsers, comma fields and line lists.
#include "define/define_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

// One row of the lookup table. wantInt is what GetInt gives for the same section and key, so it
// shows how the found text parses. For example, "4294967297" is 2^32 + 1, which wraps to 1 in 32
// bits, and "\t1" gives 0 because a leading tab is not skipped.
struct lookupCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* wantString;
  int wantInt;
};

// Every row is one file and one lookup; wantString is the GetString result.
const lookupCase kLookupCases[] = {
    {"no section header", "k=1\r\n", "a", "k", "", 0},
    {"later section of the same name wins", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "2", 2},
    {"first matching line wins", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1", 1},
    {"indented entry is not found", "[a]\r\n k=1\r\n", "a", "k", "", 0},
    {"tab before equals is not found", "[a]\r\nk\t=1\r\n", "a", "k", "", 0},
    {"tab after equals is kept in the value", "[a]\r\nk=\t1\r\n", "a", "k", "\t1", 0},
    {"no spaces", "[a]\r\nk=5\r\n", "a", "k", "5", 5},
    {"space before equals", "[a]\r\nk =5\r\n", "a", "k", "5", 5},
    {"three spaces around equals", "[a]\r\nk   =   5\r\n", "a", "k", "5", 5},
    {"trailing spaces belong to the value", "[a]\r\nname=tex.png  \r\n", "a", "name", "tex.png  ", 0},
    {"negative with trailing text", "[a]\r\nk=-12x\r\n", "a", "k", "-12x", -12},
    {"explicit plus", "[a]\r\nk=+7\r\n", "a", "k", "+7", 7},
    {"not a number", "[a]\r\nk=x\r\n", "a", "k", "x", 0},
    {"count followed by a remark", "[a]\r\nk_total=3 // three\r\n", "a", "k_total", "3 // three", 3},
    {"key must end at space or equals", "[a]\r\nbgm_10=x\r\n", "a", "bgm_1", "", 0},
    {"prefix key skipped, exact key later", "[a]\r\nbgm_10=x\r\nbgm_1=y\r\n", "a", "bgm_1", "y", 0},
    {"empty value skipped, later line found", "[a]\r\nk=\r\nk=4\r\n", "a", "k", "4", 4},
    {"spaces-only value is one space", "[a]\r\nk=   \r\n", "a", "k", " ", 0},
    {"section name is case-sensitive", "[Setting]\r\nk=1\r\n", "setting", "k", "", 0},
    {"key is case-sensitive", "[a]\r\nK=1\r\n", "a", "k", "", 0},
    {"entry on the header line", "[a]k=9\r\n", "a", "k", "9", 9},
    {"lone LF line ends", "[a]\nx=1\nk=3\n", "a", "k", "3", 3},
    {"lone CR line ends", "[a]\rk=3\r", "a", "k", "3", 3},
    {"form feed starts a line", "[a]\r\n\fk=3\r\n", "a", "k", "3", 3},
    {"text before the first header is not read", "k=1\r\n[a]\r\nx=2\r\n", "a", "k", "", 0},
    {"key of another section is not seen", "[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", "", 0},
    {"last line without line end", "[a]\r\nk=42", "a", "k", "42", 42},
    {"header not at line start is no header", "[a]\r\n x[b]\r\nk=1\r\n", "a", "k", "1", 1},
    {"empty brackets are no header", "[a]\r\n[]\r\nk=1\r\n", "a", "k", "1", 1},
    {"commented-out entry never matches", "[a]\r\n;k=1\r\n//k=2\r\nk=3\r\n", "a", "k", "3", 3},
    {"Shift-JIS value bytes", "[a]\r\nname=\x83\x65\x83\x58\x83\x67\r\n", "a", "name", "\x83\x65\x83\x58\x83\x67", 0},
    {"32-bit wrap", "[a]\r\nk=4294967297\r\n", "a", "k", "4294967297", 1},
};

// Each row gets a fresh reader, so nothing set by one row's text can answer the next row's lookup.
// Both getters are checked on the same lookup, and the row name goes into any failure message.
TEST(DefineFileTest, LookupTable) {
  for (const lookupCase& c : kLookupCases) {
    CDefineFile file;
    file.SetText(c.text);
    EXPECT_EQ(file.GetString(c.section, c.key), c.wantString) << c.name;
    EXPECT_EQ(file.GetInt(c.section, c.key), c.wantInt) << c.name;
  }
}

// The expected section name holds the CR LF and "k=1", so the first k=1 is part of the name and
// not an entry. Only the k=2 after the "]" is found, and a lookup under plain "a" finds no
// section.
TEST(DefineFileTest, HeaderNameMayRunAcrossLines) {
  // A header without its closing bracket on the line takes everything up to the next "]".
  CDefineFile file;
  file.SetText("[a\r\nk=1]\r\nk=2\r\n");
  EXPECT_TRUE(file.HasSection("a\r\nk=1"));
  EXPECT_EQ(file.GetInt("a\r\nk=1", "k"), 2);
  EXPECT_FALSE(file.HasSection("a"));
}

TEST(DefineFileTest, TextStopsAtTheFirstNulByte) {
  CDefineFile file;
  // The explicit length keeps the embedded NUL and the text after it in the string. That is 10
  // bytes, the NUL, 10 more and the literal's own terminator, 22 in all. Without the length, the
  // string would end at the NUL and the test would show nothing.
  file.SetText(std::string("[a]\r\nk=1\r\n\0[b]\r\nk=2\r\n", 22));
  EXPECT_EQ(file.GetInt("a", "k"), 1);
  EXPECT_FALSE(file.HasSection("b"));
}

class DefineFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { SetDataRoot(dir_.path().string()); }
  void TearDown() override { SetDataRoot("."); }
  test::TempDir dir_;
};

// The path is given with backslashes and is resolved under the data root set in SetUp. The entry
// also has spaces around "=", which the lookup rules allow.
TEST_F(DefineFileOnDisk, OpensThroughTheFileLayerWithBackslashes) {
  test::WriteFile(dir_.path() / "data/define/list.txt", "[setting]\r\nseq_total = 4\r\n");
  CDefineFile file;
  file.Open("data\\define\\list.txt");
  EXPECT_EQ(file.GetInt("setting", "seq_total"), 4);
}

// A failed Open leaves the reader empty rather than still holding the earlier file's sections. So
// a lookup after it gives 0 and no section, never a stale value.
TEST_F(DefineFileOnDisk, MissingFileAfterGoodFileEmptiesTheReader) {
  test::WriteFile(dir_.path() / "good.txt", "[a]\r\nk=1\r\n");
  CDefineFile file;
  file.Open("good.txt");
  ASSERT_EQ(file.GetInt("a", "k"), 1);
  file.Open("missing.txt");
  EXPECT_EQ(file.GetInt("a", "k"), 0);
  EXPECT_FALSE(file.HasSection("a"));
}

TEST_F(DefineFileOnDisk, ReopeningTheSamePathReadsNothing) {
  test::WriteFile(dir_.path() / "f.txt", "[a]\r\nk=1\r\n");
  CDefineFile file;
  file.Open("f.txt");
  test::WriteFile(dir_.path() / "f.txt", "[a]\r\nk=2\r\n");
  file.Open("f.txt");
  EXPECT_EQ(file.GetInt("a", "k"), 1);  // the text read first stays
  CDefineFile fresh;
  fresh.Open("");  // a new reader already "holds" the empty path
  EXPECT_EQ(fresh.Text(), "");
}

// The filler pushes section [b] past 400000 bytes. Finding last=77 shows the parser got the file
// to its end.
TEST_F(DefineFileOnDisk, FileLongerThanTheOldBufferIsReadWhole) {
  std::string text = "[a]\r\n";
  while (text.size() < 400000) text += "filler_line=0123456789\r\n";
  text += "[b]\r\nlast=77\r\n";
  test::WriteFile(dir_.path() / "big.txt", text);
  CDefineFile file;
  file.Open("big.txt");
  EXPECT_EQ(file.GetInt("b", "last"), 77);
}

// Every reader of text content refuses a file past kMaxTextFileBytes before reading it, with
// one line naming the file, and reads one of exactly that size. Before, a 3 GB map or script
// was read whole and ended the process with std::bad_alloc.
TEST_F(DefineFileOnDisk, TextFilesPastTheSizeLimitAreRefusedWithOneLineNamingThem) {
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  ForgetContentProblems();
  // Pads the ten-byte definition text with spaces to exactly the given size. The entry k=5 stays
  // readable, and the cases at and past the limit differ by one byte only.
  const auto sized = [](std::int64_t size) {
    std::string text = "[a]\r\nk=5\r\n";
    text.resize(static_cast<std::size_t>(size), ' ');
    return text;
  };
  const struct {
    const char* what;
    const char* path;
    std::int64_t size;
    // For a refused file, each lambda returns true if anything at all was taken, so false means
    // nothing was read.
    std::function<bool(const std::string& path)> reads;  // true when the content was taken
  } cases[] = {
      {"definition file at the limit", "data/map/fits.srm", kMaxTextFileBytes,
       [](const std::string& path) {
         CDefineFile file;
         file.Open(path);
         // At exactly the limit, the value must come through and no open problem may be recorded.
         return file.GetInt("a", "k") == 5 && file.OpenProblem().empty();
       }},
      {"definition file one byte past", "data/map/large.srm", kMaxTextFileBytes + 1,
       [](const std::string& path) {
         CDefineFile file;
         file.Open(path);
         EXPECT_NE(file.OpenProblem().find("is refused"), std::string::npos);
         return file.HasSection("a");
       }},
      {"line list one byte past", "data/define/obj_1.txt", kMaxTextFileBytes + 1,
       [](const std::string& path) {
         std::vector<std::string> lines;
         // With ||, either a true result or any line left in the vector counts as read.
         return ReadLineList(path, lines) || !lines.empty();
       }},
      {"line list at the limit", "data/define/obj_2.txt", kMaxTextFileBytes,
       [](const std::string& path) {
         std::vector<std::string> lines;
         // The padding spaces form a third line without a line end, so a file read whole gives
         // "[a]", "k=5" and then more lines.
         return ReadLineList(path, lines) && lines.size() > 2 && lines[1] == "k=5";
       }},
      {"scenario script one byte past", "data/scenario/1.sce", kMaxTextFileBytes + 1,
       [](const std::string& path) {
         std::vector<std::uint8_t> bytes;
         // Scenario scripts go through ReadContentFile and must be refused by the same text limit.
         return ReadContentFile(path, bytes) || !bytes.empty();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    warnings.clear();
    test::WriteFile(dir_.path() / c.path, sized(c.size));
    std::string path = c.path;
    // Files are created with '/' paths, but the readers get backslash paths, and the warning must
    // name the path in that backslash form.
    std::replace(path.begin(), path.end(), '/', '\\');
    // Only a size strictly greater than the limit is refused; a file of exactly kMaxTextFileBytes
    // is read.
    const bool refused = c.size > kMaxTextFileBytes;
    EXPECT_EQ(c.reads(path), !refused);
    if (refused) {
      ASSERT_EQ(warnings.size(), 1u);
      // For "data\\map\\large.srm" the line reads "\"data\\map\\large.srm\" is refused: N bytes is
      // past the limit of M bytes", with N = M + 1.
      EXPECT_NE(warnings[0].find("\"" + path + "\" is refused: " + std::to_string(c.size) +
                                 " bytes is past the limit of " + std::to_string(kMaxTextFileBytes) + " bytes"),
                std::string::npos)
          << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
  }
  SetLogSink({});
}

// A file of gigabytes (sparse here: it takes no disk) is refused from its size alone: nothing
// of it is allocated or read.
TEST_F(DefineFileOnDisk, AThreeGigabyteMapIsRefusedWithoutReadingIt) {
  const std::filesystem::path huge = dir_.path() / "data" / "map" / "mp01001.srm";
  test::WriteFile(huge, "[setting]\r\n");
  std::error_code error;
  // 3 << 30 is 3221225472 bytes, the number the problem text must quote. If the file system cannot
  // make the file that large, the test is skipped rather than failed.
  std::filesystem::resize_file(huge, std::uintmax_t{3} << 30, error);
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  CDefineFile file;
  file.Open("data\\map\\mp01001.srm");
  EXPECT_FALSE(file.HasSection("setting"));
  EXPECT_NE(file.OpenProblem().find("3221225472 bytes is past the limit"), std::string::npos) << file.OpenProblem();
}

// The limit is chosen by the extension of the last path part, and ".SCE" shows that case does not
// matter. In "data\\x.srm\\noext" the ".srm" belongs to a folder and the file has no extension, so
// the media limit applies. LowerFileSizeLimits(100) caps the limit at 100, and 0 brings back the
// built-in one.
TEST(FileSizeLimits, TextAndMediaFilesHaveTheirOwnLimits) {
  EXPECT_EQ(ContentSizeLimit("data\\map\\mp01001.srm"), kMaxTextFileBytes);
  EXPECT_EQ(ContentSizeLimit("data\\scenario\\1.SCE"), kMaxTextFileBytes);
  EXPECT_EQ(ContentSizeLimit("data\\define\\obj_1.txt"), kMaxTextFileBytes);
  EXPECT_EQ(ContentSizeLimit("data\\tex\\sky.png"), kMaxMediaFileBytes);
  EXPECT_EQ(ContentSizeLimit("data\\bgm\\a.ogg"), kMaxMediaFileBytes);
  EXPECT_EQ(ContentSizeLimit("data\\x.srm\\noext"), kMaxMediaFileBytes);
  LowerFileSizeLimits(100);
  EXPECT_EQ(ContentSizeLimit("data\\tex\\sky.png"), 100);
  LowerFileSizeLimits(0);
  EXPECT_EQ(ContentSizeLimit("data\\tex\\sky.png"), kMaxMediaFileBytes);
}

// Numbers checked against their type: what ParseInt / ParseFloat would wrap, and text with no
// digit at all, are told apart from numbers (remarks after the digits stay allowed).
TEST(CheckNumberTest, Table) {
  // Compare "214748364.8": as an int it is 214748364 after truncation, but the float check rejects
  // it because its digits taken together, 2147483648, do not fit 32 bits. Likewise "1.000000000"
  // has ten digits and fits, while "1.0000000000" has eleven and does not.
  const struct {
    const char* text;
    numberCheck intCheck;
    int intValue;
    numberCheck floatCheck;
    float floatValue;
  } cases[] = {
      {"12", numberCheck::ok, 12, numberCheck::ok, 12.0f},
      {" -7 remark", numberCheck::ok, -7, numberCheck::ok, -7.0f},
      {"+3", numberCheck::ok, 3, numberCheck::ok, 3.0f},
      {"2147483647", numberCheck::ok, 2147483647, numberCheck::ok, 2147483647.0f},
      {"-2147483648", numberCheck::ok, -2147483647 - 1, numberCheck::ok, -2147483648.0f},
      {"2147483648", numberCheck::outOfRange, 0, numberCheck::outOfRange, 0.0f},
      {"99999999999999", numberCheck::outOfRange, 0, numberCheck::outOfRange, 0.0f},
      {"000000000000000000012", numberCheck::ok, 12, numberCheck::ok, 12.0f},
      {"2.5", numberCheck::ok, 2, numberCheck::ok, 2.5f},
      {".5", numberCheck::notNumber, 0, numberCheck::ok, 0.5f},
      {"214748364.7", numberCheck::ok, 214748364, numberCheck::ok, 214748364.7f},
      {"214748364.8", numberCheck::ok, 214748364, numberCheck::outOfRange, 0.0f},
      {"1.000000000", numberCheck::ok, 1, numberCheck::ok, 1.0f},
      {"1.0000000000", numberCheck::ok, 1, numberCheck::outOfRange, 0.0f},
      {"abc", numberCheck::notNumber, 0, numberCheck::notNumber, 0.0f},
      {"", numberCheck::notNumber, 0, numberCheck::notNumber, 0.0f},
      {"-", numberCheck::notNumber, 0, numberCheck::notNumber, 0.0f},
      {".", numberCheck::notNumber, 0, numberCheck::notNumber, 0.0f},
      {"\t5", numberCheck::notNumber, 0, numberCheck::notNumber, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int i = 0;
    float f = 0.0f;
    // When the check is not ok, the output is left at 0. The rows for out-of-range and non-number
    // text all expect 0.
    EXPECT_EQ(CheckInt(c.text, &i), c.intCheck);
    EXPECT_EQ(i, c.intValue);
    EXPECT_EQ(CheckFloat(c.text, &f), c.floatCheck);
    EXPECT_EQ(f, c.floatValue);
    // A number that fits is exactly what the plain parsers give.
    if (c.intCheck == numberCheck::ok) {
      EXPECT_EQ(i, ParseInt(c.text));
    }
    if (c.floatCheck == numberCheck::ok) {
      EXPECT_EQ(f, ParseFloat(c.text));
    }
  }
}

// ParseInt skips leading spaces but not tabs, takes one sign, and stops at the first non-digit.
// "2147483648" wraps to INT_MIN, and a null pointer gives 0.
TEST(ParseIntTest, Table) {
  const struct {
    const char* text;
    int want;
  } cases[] = {{"0", 0},
               {"123", 123},
               {"-45", -45},
               {"+7", 7},
               {"   9", 9},
               {"\t9", 0},
               {"12abc", 12},
               {"abc", 0},
               {"", 0},
               {"-", 0},
               {"--3", 0},
               {"- 3", 0},
               {"2147483647", 2147483647},
               {"2147483648", -2147483647 - 1},
               {"1 2", 1}};
  for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.want) << '"' << c.text << '"';
  EXPECT_EQ(ParseInt(nullptr), 0);
}

// ParseFloat stops at a second dot, so "1.2.3" gives 1.2. It accepts a missing integer part, as in
// ".5", and a missing fraction, as in "3.".
TEST(ParseFloatTest, Table) {
  const struct {
    const char* text;
    float want;
  } cases[] = {{"0.01", 0.01f},
               {"-3", -3.0f},
               {".5", 0.5f},
               {"1.2.3", 1.2f},
               {" 2.5", 2.5f},
               {"\t2.5", 0.0f},
               {"+1.25", 1.25f},
               {"-0.5x", -0.5f},
               {"abc", 0.0f},
               {"", 0.0f},
               {"100", 100.0f},
               {"3.", 3.0f},
               {"123456.789", 123456.789f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ParseFloat(c.text), c.want) << '"' << c.text << '"';
}

TEST(ParseFloatTest, SinglePrecisionDivisionOfOneAccumulator) {
  // 0.1 is 1 / 10 computed in float: the same float as the literal 0.1f.
  EXPECT_EQ(ParseFloat("0.1"), 1.0f / 10.0f);
  // Ten significant digits overflow the 32-bit accumulator: 12345678901 wraps.
  const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(12345678901ull));
  EXPECT_EQ(ParseFloat("1234567.8901"), static_cast<float>(wrapped) / 10000.0f);
  // So many fraction digits that the divisor wraps to zero: no infinity.
  EXPECT_TRUE(std::isfinite(ParseFloat("0.00000000000000000000000000000000001")));
}

// Text is split at commas into exactly count fields; extra fields are dropped, and fields past the
// end of the text become "0". A field that exists but is empty stays "". So "a," gives "a", "" and
// "0", and "a , b" keeps its spaces.
TEST(SplitFieldsTest, Table) {
  using V = std::vector<std::string>;
  const struct {
    const char* text;
    std::size_t count;
    V want;
  } cases[] = {
      {"abc", 3, {"abc", "0", "0"}}, {"a,b,c,d", 3, {"a", "b", "c"}}, {" a", 1, {" a"}},
      {"", 3, {"0", "0", "0"}},      {"a,,b", 3, {"a", "", "b"}},     {",a", 2, {"", "a"}},
      {"a,", 3, {"a", "", "0"}},     {"a , b", 2, {"a ", " b"}},      {"x", 0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitFields(c.text, c.count), c.want) << '"' << c.text << '"';
}

class LineListTest : public DefineFileOnDisk {};

// CR LF and a lone LF both end a line, so "\n\r\n" yields one empty line. The last line is kept
// even without a line end. A missing file gives false.
TEST_F(LineListTest, LinesCrLfLfAndLastLineWithoutEnd) {
  test::WriteFile(dir_.path() / "list.txt", "a,1\r\nb,2\n\r\nc,3");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadLineList("list.txt", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a,1", "b,2", "", "c,3"}));
  EXPECT_FALSE(ReadLineList("nothing.txt", lines));
}

// The 600-byte line comes out as 255 + 255 + 90 bytes.
TEST_F(LineListTest, LongLinesComeInPiecesOf255Bytes) {
  const std::string exact(255, 'x');
  const std::string longer(600, 'y');
  test::WriteFile(dir_.path() / "list.txt", exact + "\r\n" + longer + "\r\nend\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadLineList("list.txt", lines));
  // A line of exactly 255 bytes is one piece, not followed by an empty one.
  EXPECT_EQ(lines, (std::vector<std::string>{exact, std::string(255, 'y'), std::string(255, 'y'), std::string(90, 'y'),
                                             "end"}));
}

TEST_F(LineListTest, DoubleByteCharacterIsNeverSplitAtTheCut) {
  // 254 single bytes, then a Shift-JIS character (0x83 0x41): it does not fit in the
  // 255 bytes left, so the first piece has 254 bytes and the character opens the next.
  const std::string head(254, 'a');
  const std::string kana = "\x83\x41";
  test::WriteFile(dir_.path() / "list.txt", head + kana + "b\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadLineList("list.txt", lines));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], head);
  EXPECT_EQ(lines[1], kana + "b");

  // 253 bytes then the character: it fits exactly.
  test::WriteFile(dir_.path() / "list2.txt", std::string(253, 'a') + kana + "c");
  ASSERT_TRUE(ReadLineList("list2.txt", lines));
  // 253 bytes plus the two-byte character is exactly 255, so the first piece holds the whole
  // character. The "c" is the 256th byte and opens the next piece.
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(253, 'a') + kana, "c"}));
}

TEST_F(LineListTest, GetsWithATinyBufferStillProgresses) {
  test::WriteFile(dir_.path() / "list.txt", "\x83\x41\x83\x42");
  // A handle of 0 means the open failed.
  int h = FileRead_open("list.txt");
  ASSERT_NE(h, 0);
  char buffer[2];
  int pieces = 0;
  while (!FileRead_eof(h) && pieces < 10) {
    ASSERT_GE(FileRead_gets(buffer, sizeof buffer, h), 0);
    ++pieces;
  }
  // With a two-byte buffer each call takes one byte, so the four bytes need four calls. At end of
  // file, gets returns -1.
  EXPECT_EQ(pieces, 4);  // no room for a whole character: bytes one by one
  EXPECT_EQ(FileRead_gets(buffer, sizeof buffer, h), -1);
  FileRead_close(h);
}

}  // namespace
}  // namespace vq
