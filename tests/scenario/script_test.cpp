// The script reader on its own: line cutting, fields, command words, messages, numbers
// and file names.
#include <gtest/gtest.h>

#include <string>

#include "define/define_file.h"
#include "scenario/scenario_script.h"

namespace vq {
namespace {

// Wraps the out-parameter call so each check can take the parsed line by value.
scenarioLine Split(const std::string& raw) {
  scenarioLine line;
  SplitScenarioLine(raw, line);
  return line;
}

TEST(ScenarioScriptTest, FieldsAreCutOrFilledToFifteen) {
  const scenarioLine few = Split("img,3,a.png");
  EXPECT_EQ(few.fields[0], "img");
  EXPECT_EQ(few.fields[2], "a.png");
  EXPECT_EQ(few.fields[3], "0") << "missing fields read as \"0\"";
  EXPECT_EQ(few.fields[14], "0");
  // Counts only the three fields actually written, not the fifteen slots that are filled.
  EXPECT_EQ(few.written, 3);

  const scenarioLine empty = Split("m,");
  EXPECT_EQ(empty.fields[1], "") << "an empty field written in the line stays empty";

  std::string many = "c";
  for (int i = 1; i <= 20; ++i) many += "," + std::to_string(i);
  // The line is "c,1,…,20", which is 21 fields, so field k holds the text of k and the last six
  // are dropped.
  const scenarioLine cut = Split(many);
  EXPECT_EQ(cut.fields[14], "14") << "fields after the fifteenth are dropped";

  // Tabs go from every field, so "\tm,\ta\tb\t" reads as "m" and "ab".
  EXPECT_EQ(Split("\tm,\ta\tb\t").fields[1], "ab") << "tabs are removed everywhere";
}

TEST(ScenarioScriptTest, LinesAreCutAt255BytesWithoutSplittingACharacter) {
  const std::string longText(300, 'x');
  // The input is 302 bytes. Cutting it to 255 leaves 253 of the 300 x's in field 1.
  EXPECT_EQ(Split("m," + longText).fields[1].size(), 253u) << "255 bytes including \"m,\"";

  // 252 bytes, then a double-byte character across the 255-byte boundary: it is dropped whole.
  const std::string edge = "m," + std::string(252, 'y') + "\x82\xA0" + "zz";
  const std::string field = Split(edge).fields[1];
  // The first 254 bytes are "m," and 252 y's. The lead byte would be byte 255 and its trail byte
  // 256, so keeping the lead alone would split the pair, and both bytes go.
  EXPECT_EQ(field.size(), 252u);
  EXPECT_EQ(field.back(), 'y');

  // A trail byte equal to ',' never occurs, but one equal to '\\' or '@' does: kept as text.
  EXPECT_EQ(Split("m,\x95\x5C,2").fields[1], "\x95\x5C");
}

TEST(ScenarioScriptTest, ScriptLinesKeepNumbersAndDropLineBreaks) {
  CScenarioScript script;
  script.SetText("\xEF\xBB\xBFm,a\r\n\r\nwait,3\nend", "t.sce");
  scenarioLine line;
  ASSERT_TRUE(script.ReadLine(line));
  EXPECT_EQ(line.number, 1);
  EXPECT_EQ(line.fields[1], "a") << "CR removed";
  ASSERT_TRUE(script.ReadLine(line));
  EXPECT_EQ(line.fields[0], "");
  ASSERT_TRUE(script.ReadLine(line));
  EXPECT_EQ(line.number, 3);
  EXPECT_EQ(line.fields[1], "3");
  ASSERT_TRUE(script.ReadLine(line));
  EXPECT_EQ(line.fields[0], "end") << "the last line needs no line break";
  EXPECT_FALSE(script.ReadLine(line));
}

TEST(ScenarioScriptTest, CommandWords) {
  const struct {
    const char* word;
    scenarioCommand command;
  } rows[] = {
      {"m", scenarioCommand::Message},
      {"pause", scenarioCommand::Pause},
      {"imgdelete_all", scenarioCommand::ImgDeleteAll},
      {"jump_map", scenarioCommand::JumpMap},
      {"M", scenarioCommand::Unknown},
      {"pause ", scenarioCommand::Unknown},
      {"", scenarioCommand::Comment},
      {"; a note", scenarioCommand::Comment},
      {"// a note", scenarioCommand::Comment},
  };
  // Matching is exact and case-sensitive, so "M" and "pause " are Unknown. Empty words and words
  // starting with ";" or "//" are comments.
  for (const auto& row : rows) EXPECT_EQ(FindScenarioCommand(row.word), row.command) << '"' << row.word << '"';
}

// The word list the linter suggests from and the fuzz test draws from: every command once,
// in the order of scenarioCommand.
TEST(ScenarioScriptTest, CommandWordListNamesEveryCommandInOrder) {
  const auto words = ScenarioCommandWords();
  // The word count is one less than JumpMap's value.
  ASSERT_EQ(words.size(), static_cast<std::size_t>(scenarioCommand::JumpMap) - 1);
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Word k must map to Message + k, so the list follows the enum order with no gaps or repeats.
    EXPECT_EQ(static_cast<int>(FindScenarioCommand(words[k])),
              static_cast<int>(scenarioCommand::Message) + static_cast<int>(k))
        << '"' << words[k] << '"';
  }
  EXPECT_EQ(words.front(), "m");
  EXPECT_EQ(words.back(), "jump_map");
}

TEST(ScenarioScriptTest, MessagesSplitAtAtSignsOutsideDoubleByteCharacters) {
  std::string lines[3];
  EXPECT_EQ(SplitMessageLines("a@b", lines, 3), 2);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "b");
  // "ァ" is 0x83 0x40: its trail byte is '@' and must not break the line.
  EXPECT_EQ(SplitMessageLines("\x83\x40@x", lines, 3), 2);
  EXPECT_EQ(lines[0], "\x83\x40");
  // Five pieces are counted, but only the first three land in the array, so lines[2] is "3".
  EXPECT_EQ(SplitMessageLines("1@2@3@4@5", lines, 3), 5) << "the count tells the caller lines were dropped";
  EXPECT_EQ(lines[2], "3");
}

TEST(ScenarioScriptTest, PlainIntegersAndSafeNames) {
  // Surrounding spaces and a leading sign are accepted. A sign alone, blanks alone and decimals
  // are not.
  for (const char* good : {"0", "-12", "+7", "  42  "}) EXPECT_TRUE(IsPlainInteger(good)) << good;
  for (const char* bad : {"", "abc", "12x", "1.5", "-", " "}) EXPECT_FALSE(IsPlainInteger(bad)) << bad;
  // Both '/' and '\\' act as separators. ".." is rejected only as a whole path part, so "x..y.png"
  // passes.
  for (const char* good : {"a.png", "sub\\b.png", "c/d.ogg", "x..y.png"})
    EXPECT_TRUE(IsSafeScenarioFileName(good)) << good;
  // A leading separator or a drive colon makes a path absolute, and any ".." part, even the last
  // one, is refused.
  for (const char* bad : {"", "..\\a.png", "a/../../b.png", "\\abs.png", "/abs.png", "c:\\x.png", "sub/.."})
    EXPECT_FALSE(IsSafeScenarioFileName(bad)) << bad;
}

// Numbers ParseInt would wrap do not fit their field: 99999999999999 would read as 276447232.
TEST(ScenarioScriptTest, NumbersPastTheIntRangeDoNotFit) {
  const struct {
    const char* text;
    bool fits;
  } rows[] = {
      {"2147483647", true},
      {"2147483648", false},
      {"-2147483648", true},
      {"-2147483649", false},
      {" +2147483647 ", true},
      {"99999999999999", false},
      {"4294967298", false},
      {"99999999999x", false},
      {"00000000000000000001", true},
      {"", true},
      {"abc", true},
      {"12x", true},
      {"-", true},
      {"1.99999999999", true},
      {"-99999999999999999999999999", false},
  };
  for (const auto& row : rows) {
    int value = 0;
    // Only outOfRange counts as not fitting. Text that is not a number at all, like "abc" or "-",
    // comes back with some other result, so those rows are marked as fitting.
    EXPECT_EQ(CheckInt(row.text, &value) != numberCheck::outOfRange, row.fits) << "\"" << row.text << "\"";
  }
}

}  // namespace
}  // namespace vq
