// The content checker on the assembled demo: clean as shipped, and exactly the expected
// messages for an object, a list entry and a script broken on purpose.
#include "lint/content_lint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/rc4.h"
#include "define/define_file.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "define/texture_registry.h"
#include "object/object_preset.h"
#include "platform/content_problem.h"
#include "platform/file.h"
#include "platform/log.h"
#include "stage/appear_point.h"
#include "stage/camera.h"
#include "stage/jump_point.h"
#include "stage/model.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Formats each message with FormatLintMessage and keeps the checker's order, so a test can compare
// the whole output with one EXPECT_EQ against a list of expected text lines.
std::vector<std::string> Lines(const std::vector<vq::lintMessage>& messages) {
  std::vector<std::string> out;
  for (const vq::lintMessage& m : messages) out.push_back(vq::FormatLintMessage(m));
  return out;
}

// Indents each line by two spaces and ends it with a newline. It is used only for failure output,
// and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "  " + l + "\n";
  return s;
}

// Opens in append mode, so the text lands after the file's existing lines; binary mode writes "\n"
// as is on every platform. The stream is a temporary, so it is closed and flushed at the end of
// this statement, before the checker reads the file.
void Append(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

// Each test gets a fresh temporary root. SetUp prepares the headless platform and archive
// settings, and TearDown points the data root back at "." so no later test reads the deleted
// temporary folder.
class ContentLint : public ::testing::Test {
 protected:
  // The archive extension and key are set before any content is read. The c_str pointer is used
  // within the full expression, while the temporary string still lives.
  void SetUp() override {
    vq::test::StartHeadlessPlatform();
    vq::SetArchiveExtension("dat");
    vq::SetArchiveKeyString(vq::MakeArchiveKeyString().c_str());
    // A fatal failure in SetUp keeps the test body from running. A demo that was never built then
    // shows as this one message rather than as a long list of lint differences.
    ASSERT_TRUE(fs::is_directory(fs::path(VQ_DEMO_GAME_DIR) / "data")) << "build the demo_content target first";
  }
  // CopyDemo pointed the data root at root_, which is deleted with the fixture, so it is reset
  // here.
  void TearDown() override { vq::SetDataRoot("."); }

  // A plain copy of the demo's data folder, to break.
  void CopyDemo() {
    // Each test breaks its own copy, never the shipped demo; fs::copy throws if the copy fails.
    fs::copy(fs::path(VQ_DEMO_GAME_DIR) / "data", root_.path() / "data", fs::copy_options::recursive);
    // Every later LintContent or loader call in the test reads from this copy.
    vq::SetDataRoot(root_.path().string());
  }
  // The copied data folder; it has content only after CopyDemo.
  fs::path Data() const { return root_.path() / "data"; }

  // The fixture owns this temporary directory, which lasts as long as the test.
  vq::test::TempDir root_;
};

TEST_F(ContentLint, DemoIsClean) {
  CopyDemo();
  const auto lines = Lines(vq::LintContent());
  // The demo as shipped must give no message at all, not even a note.
  EXPECT_TRUE(lines.empty()) << Join(lines);
}

// One object (listed in stage 1) and the script its pick-up starts hold one fault each.
TEST_F(ContentLint, BrokenContentGivesExactlyTheExpectedMessages) {
  CopyDemo();
  // en_probe gets a file below; en_nothing has none, which gives the first expected error.
  // Appended after the list's existing lines, en_nothing sits on the tenth line.
  Append(Data() / "define" / "obj_1.txt", "en_probe\nen_nothing\n");
  // Each commented line holds one fault and the other lines are valid. The first field of
  // detection_itemget_state, 4242, names the script 4242.sce written next, which is how the
  // checker comes to read it.
  vq::test::WriteFile(Data() / "object" / "en_probe.srb",
                      "; a probe with one fault per line\n"             // 1
                      "[setting]\n"                                     // 2
                      "HP = 10\n"                                       // 3
                      "3D_model = 0\n"                                  // 4
                      "tex = enemies.png,8,8,64,64\n"                   // 5
                      "collision = gone.gltf\n"                         // 6  missing file
                      "motion_total = 2\n"                              // 7
                      "\n"                                              // 8
                      "[motion_0]\n"                                    // 9
                      "loopstate = 1\n"                                 // 10
                      "anime_total = 2\n"                               // 11
                      "anime = 0,1\n"                                   // 12
                      "anime_intervall = 6\n"                           // 13 misspelt key
                      "callobject_total = 1\n"                          // 14
                      "callobject_0 = 0,en_ghost,0,1,0,0,0,0,0,0,0\n"   // 15 unknown object
                      "callobject_state_0 = 1,0,700,0,0,0,0,0,0,0,0\n"  // 16 out of range
                      "detection_itemget = 0,0,10,10,10\n"              // 17
                      "detection_itemget_state = 4242,0,0\n"            // 18 starts 4242.sce
                      "\n"                                              // 19
                      "[motion_1\n"                                     // 20 broken header
                      "loopstate = 9\n");                               // 21
  // The script the pick-up starts: one fault on each of the commented lines, with "m", "wait" with
  // a plain count, and "end" left valid.
  vq::test::WriteFile(Data() / "scenario" / "4242.sce",
                      "m,Hello\n"                             // 1
                      "img,120,moon_red.png,0,0,0,0,0,0,0\n"  // 2 no such slot
                      "waitt,10\n"                            // 3 misspelt command
                      "wait,99999999999999\n"                 // 4 past the int range
                      "wait,12x\n"                            // 5 not a whole number
                      "end\n");                               // 6
  // The list runs in the checker's order: stage list first, then the object file and the script,
  // each by line. The file column uses "/", while quoted paths inside a text keep the game's
  // backslashes. motion_total counts 2, but the header "[motion_1" is broken, so that section is
  // reported missing. The callobject_0 text carries the game's own words before the checker's
  // parenthesised explanation.
  const std::vector<std::string> expected = {
      "data/define/obj_1.txt:10: en_nothing: error: no object file \"data\\object\\en_nothing.srb\"; the object is "
      "empty",
      "data/object/en_probe.srb:6: collision: error: model \"data\\model\\object\\gone.gltf\" not found "
      "(missing model data/model/object/gone.gltf)",
      "data/object/en_probe.srb:7: motion_total: error: 2 counted, but [motion_1] is missing",
      "data/object/en_probe.srb:13: anime_intervall: warning: unknown key; it is never read (did you mean "
      "anime_interval?)",
      "data/object/en_probe.srb:15: callobject_0: error: en_ghostのオブジェクト定義が見つかりません。 (spawns unknown "
      "object \"en_ghost\")",
      "data/object/en_probe.srb:16: callobject_state_0: warning: 700 is past the limit of 600; 600 is used",
      "data/object/en_probe.srb:20: [motion_1: error: malformed section header: no \"]\" on this line",
      "data/scenario/4242.sce:2: img: error: picture slot 120 is outside 0-99",
      "data/scenario/4242.sce:3: waitt: warning: unknown command; the line is skipped (did you mean wait?)",
      "data/scenario/4242.sce:4: wait: error: field 1 \"99999999999999\" is outside the whole numbers a field "
      "holds; read as the field's default",
      "data/scenario/4242.sce:5: wait: warning: field 1 \"12x\" is not a whole number; read as 12",
  };
  const auto lines = Lines(vq::LintContent());
  // The whole list is compared, order included, so an extra, missing or reordered message fails
  // the test.
  EXPECT_EQ(lines, expected) << "got:\n" << Join(lines);
}

// What changes behaviour in an object file, said by the game at load and by vqlint at the
// same line with the same words: a misspelt key (an error under --strict when one edit away),
// a value outside its range, a section never read, a broken header. A known key that this
// object does not read is only a note of vqlint's.
TEST_F(ContentLint, ObjectFileProblemsAreSaidByTheGameAndByVqlintAlike) {
  CopyDemo();
  // Listing en_typo in stage 1 makes both the checker and the stage 1 load read it.
  Append(Data() / "define" / "obj_1.txt", "en_typo\n");
  vq::test::WriteFile(Data() / "object" / "en_typo.srb",
                      "[setting]\n"                      // 1
                      "HP = 10\n"                        // 2
                      "3D_model = 0\n"                   // 3
                      "tex = enemies.png,8,8,64,64\n"    // 4
                      "motion_total = 1\n"               // 5
                      "fulcrm = 1\n"                     // 6
                      "[motion_0]\n"                     // 7
                      "loopstate = 1\n"                  // 8
                      "anime_interval = -4\n"            // 9
                      "anime_total = 2\n"                // 10
                      "anime = 0,1\n"                    // 11
                      "mvoe_xyz = 40,0\n"                // 12
                      "sparkle = 3\n"                    // 13
                      "playsound_total = 1\n"            // 14
                      "playsound_0 = 0,300,0,0,0,0,0\n"  // 15
                      "anime3D_frame = 0,10,100\n"       // 16
                      "[motoin_1]\n"                     // 17
                      "loopstate = 9\n"                  // 18
                      "[motion_3\n"                      // 19
                      "loopstate = 9\n");                // 20
  using L = vq::lintLevel;
  // One row per expected message: its line in en_typo.srb, key, text, whether the game's load log
  // says it too, and its level with and without --strict.
  struct shapeCase {
    int line;
    const char* key;
    const char* text;
    bool gameSays;
    L level, strictLevel;
  };
  // Only fulcrm and mvoe_xyz rise to errors under strict, because each is one edit from a known
  // key; sparkle has no suggestion and stays a warning. anime3D_frame is a note of the checker
  // alone, so its gameSays is false.
  const shapeCase cases[] = {
      {6, "fulcrm", "unknown key; it is never read (did you mean fulcrum?)", true, L::Warning, L::Error},
      {9, "anime_interval", "-4 is below the least of 0; 0 is used", true, L::Warning, L::Warning},
      {12, "mvoe_xyz", "unknown key; it is never read (did you mean move_xyz?)", true, L::Warning, L::Error},
      {13, "sparkle", "unknown key; it is never read", true, L::Warning, L::Warning},
      {15, "playsound_0", "field 2: 300 is past the limit of 255; 255 is used", true, L::Warning, L::Warning},
      {16, "anime3D_frame", "not read here (a count or switch of this section leaves it out)", false, L::Note, L::Note},
      {17, "[motoin_1]", "section is never read", true, L::Warning, L::Warning},
      {19, "[motion_3", "malformed section header: no \"]\" on this line", true, L::Error, L::Error},
  };
  const std::string shown = "data/object/en_typo.srb";
  // Keeps only messages about en_typo.srb. The rest of the demo, clean as DemoIsClean shows, then
  // cannot disturb the comparison.
  auto ofTheObject = [&](const std::vector<vq::lintMessage>& messages) {
    std::vector<std::string> out;
    for (const vq::lintMessage& m : messages)
      if (m.file == shown) out.push_back(vq::FormatLintMessage(m));
    return out;
  };
  // All three lists come from the same rows, so the checker and the game must agree word for word
  // on each text.
  std::vector<std::string> expected, expectedStrict, expectedGame;
  for (const shapeCase& c : cases) {
    expected.push_back(vq::FormatLintMessage({shown, c.line, c.key, c.level, c.text}));
    expectedStrict.push_back(vq::FormatLintMessage({shown, c.line, c.key, c.strictLevel, c.text}));
    // The game's form has a backslash path and no level between key and text.
    if (c.gameSays)
      expectedGame.push_back("data\\object\\en_typo.srb:" + std::to_string(c.line) + ": " + c.key + ": " + c.text);
  }
  const auto lines = ofTheObject(vq::LintContent());
  EXPECT_EQ(lines, expected) << "got:\n" << Join(lines);
  vq::lintOptions strict;
  strict.strict = true;
  // Strict changes only the levels; the texts and their order stay as in the run without it.
  const auto strictLines = ofTheObject(vq::LintContent(strict));
  EXPECT_EQ(strictLines, expectedStrict) << "got:\n" << Join(strictLines);

  // The game, loading the sets as at a start and a stage entry (twice: said once).
  std::vector<std::string> log;
  // Each line is cut from where the object's path begins, dropping whatever the log puts before
  // it. Lines about other files are ignored.
  vq::SetLogSink([&](vq::LogLevel, const std::string& line) {
    const std::size_t at = line.find("data\\object\\en_typo.srb:");
    if (at != std::string::npos) log.push_back(line.substr(at));
  });
  // Starts from no remembered problems, so any holding back of repeats seen below comes only from
  // these loads.
  vq::ForgetContentProblems();
  vq::ClearObjectDefinitions();
  // Set -1, then stage 1, then -1 again. Each expected line must still appear once, so the
  // repeated load adds nothing.
  vq::LoadObjectDefinitions(-1);
  vq::LoadObjectDefinitions(1);
  vq::LoadObjectDefinitions(-1);
  vq::ClearObjectDefinitions();
  vq::SetLogSink({});
  // Sorting both sides makes the check independent of the order in which the loaders happen to
  // log.
  std::sort(log.begin(), log.end());
  std::sort(expectedGame.begin(), expectedGame.end());
  EXPECT_EQ(log, expectedGame) << "got:\n" << Join(log);
}

// Files nothing names are notes; a duplicate section and a line that is no entry are found
// in any definition file the engine reads.
TEST_F(ContentLint, UnusedFilesDuplicateSectionsAndStrayLines) {
  CopyDemo();
  // Nothing names spare.png, which earns it the unused-file note.
  vq::test::WriteFile(Data() / "tex" / "spare.png", "\x89PNG");
  // Two [cameratype] headers: the first is reported at its own header as hidden by the later one.
  // The last line separates key and value with a tab, so it is not read as an entry.
  vq::test::WriteFile(Data() / "define" / "camtype.prs",
                      "[cameratype]\ncameratype_total = 1\n"  // 1-2: hidden by line 3
                      "[cameratype]\ncameratype_total = 5\n"  // 3-4
                      "cameratype_0 = 1,0.1,0,0,70,-520,0,10,6000,60\n"
                      "cameratype_1 = 1,0.06,0,0,110,-760,0,10,8000,60\n"
                      "cameratype_2 = 1,0.14,0,0,60,-440,0,10,5000,58\n"
                      "cameratype_3 = 0,0,0,0,0,-520,0,10,6000,60\n"
                      "cameratype_4 = 1,0.1,0,120,70,-520,0,10,6000,60\n"  // 9
                      "cameratype_5\t= 1\n");                              // 10: a tab
  const auto lines = Lines(vq::LintContent());
  // Sorted by file, define comes before tex; the note has no line number because it concerns the
  // whole file.
  const std::vector<std::string> expected = {
      "data/define/camtype.prs:1: [cameratype]: error: duplicate section: a later [cameratype] hides this one",
      "data/define/camtype.prs:10: warning: not a \"key = value\" line (a tab, or no \"=\"): it is never read; start "
      "remarks with \";\"",
      "data/tex/spare.png: note: no list, object, map or script uses this file",
  };
  EXPECT_EQ(lines, expected) << "got:\n" << Join(lines);
}

// Line numbers and lookups of the definition reader that the checker relies on.
TEST(DefineFileLines, LineOfEntriesAndHeaderProblems) {
  vq::CDefineFile f;
  // Mixes \r\n and \n endings and includes a remark before any section, a ";" line, an unclosed
  // "[a" and a later [a].
  f.SetText("remark\r\n[a]\r\nx = 1\r\n; y = 2\r\ny = 3\n[b]\nz = 4\n[a\nw = 5\n[a]\nq = 6\n");
  // Lines count from 1, with \r\n and \n counted alike.
  EXPECT_EQ(f.LineOf("b", "z"), 7);
  // A key that is absent from an existing section falls back to the section's header line.
  EXPECT_EQ(f.LineOf("b", "missing"), 6);  // the header
  // 0 means the section was not found at all.
  EXPECT_EQ(f.LineOf("nowhere", "z"), 0);
  // Exactly one header problem: the unclosed "[a". It is not flagged as a duplicate, because the
  // header that runs on gets a different name from the earlier [a].
  ASSERT_EQ(f.HeaderProblems().size(), 1u);
  EXPECT_EQ(f.HeaderProblems()[0].line, 8);
  EXPECT_FALSE(f.HeaderProblems()[0].duplicate);
  EXPECT_EQ(f.HeaderProblems()[0].name, "a");
  // [a] is the one that runs on from line 8 to "]" of line 10: "a\nw = 5\n[a" is its name.
  std::vector<std::string> keys;
  // Only the first character of each section name is kept, so q, which sits in the section whose
  // name runs on over several lines, reads as "a:q". "w = 5" is part of that name, not an entry;
  // the remark and the ";" line give no entries either.
  for (const auto& e : f.Entries()) keys.push_back(e.section.substr(0, 1) + ":" + e.key + "@" + std::to_string(e.line));
  EXPECT_EQ(keys, (std::vector<std::string>{"a:x@3", "a:y@5", "b:z@7", "a:q@11"}));
}

}  // namespace

// The game's own load messages point at the line that caused them, once per asking line.
TEST(GameLoadMessages, NameFileLineAndKey) {
  // This test has no fixture, so it starts the platform and picks its own root.
  vq::test::StartHeadlessPlatform();
  vq::test::TempDir root;
  const fs::path d = root.path() / "data";
  // walker has a file and ghost has none; the texture list is empty, so gone.png names no known
  // image.
  vq::test::WriteFile(d / "define" / "obj_common.txt", "walker\nghost\n");
  vq::test::WriteFile(d / "define" / "tex_common.txt", "");
  // tex names an image the list lacks (third line), and callobject_0 spawns "nobody", which no
  // list names (eighth line).
  vq::test::WriteFile(d / "object" / "walker.srb",
                      "[setting]\n3D_model = 0\ntex = gone.png,1,1,64,64\nmotion_total = 1\n"
                      "[motion_0]\nloopstate = 1\ncallobject_total = 1\n"
                      "callobject_0 = 0,nobody,0,1,0,0,0,0,0,0,0\n");
  vq::SetDataRoot(root.path().string());
  std::vector<std::string> log;
  vq::SetLogSink([&](vq::LogLevel, const std::string& line) { log.push_back(line); });
  vq::ClearObjectDefinitions();
  // One load of set -1; each message below must appear exactly once.
  vq::LoadObjectDefinitions(-1);
  vq::SetLogSink({});
  vq::SetDataRoot(".");
  // Matches by substring, so any prefix the log adds to a line does not matter.
  auto count = [&](const std::string& text) {
    return std::count_if(log.begin(), log.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("data\\object\\walker.srb:3: tex: gone.pngの画像定義が見つかりません。"), 1) << Join(log);
  EXPECT_EQ(count("data\\object\\walker.srb:8: callobject_0: nobodyのオブジェクト定義が見つかりません。"), 1)
      << Join(log);
  EXPECT_EQ(count("data\\define\\obj_common.txt:2: ghost: no object file \"data\\object\\ghost.srb\""), 1) << Join(log);
  // ghost has no object file, so no model path may be reported for it.
  EXPECT_EQ(count("data\\model\\object\\"), 0) << "no model error for a missing object file\n" << Join(log);
}

TEST(GameLoadMessages, MapArrangementNamesTheLine) {
  vq::test::StartHeadlessPlatform();
  vq::test::TempDir root;
  // The jump total of 300 is above 256 (fourth line), and object_0's sixth field, 7, is its facing
  // (seventh line).
  vq::test::WriteFile(root.path() / "data" / "map" / "mp01009.srm",
                      "[setting]\n[arrangement]\n; zones\njump_map_point_total = 300\n[object_normal]\nobject_total = "
                      "1\nobject_0 = walker,0,0,0,0,7,1\n");
  vq::SetDataRoot(root.path().string());
  std::vector<std::string> log;
  vq::SetLogSink([&](vq::LogLevel, const std::string& line) { log.push_back(line); });
  // The path is given in the game's backslash form. The two constructors read [arrangement] and
  // [object_normal] of this open file and log what they find there.
  vq::CDefineFile file;
  file.Open("data\\map\\mp01009.srm");
  vq::CJumpPoint jumps(file);
  vq::CAppearPoint spawns(file, "object_normal");
  // The sink and the root are reset before the checks run.
  vq::SetLogSink({});
  vq::SetDataRoot(".");
  const std::string all = Join(log);
  EXPECT_NE(all.find("data\\map\\mp01009.srm:4: [arrangement] jump_map_point_total 300 is outside 0..256"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("data\\map\\mp01009.srm:7: [object_normal] object_0: facing 7 is not 0, 1 or 2"),
            std::string::npos)
      << all;
}

// vqlint reads the records the log would have written: the same problems, with file, line,
// section and key apart.
TEST(GameLoadMessages, MapArrangementRecordsAreTheLinesOfTheLog) {
  vq::test::StartHeadlessPlatform();
  vq::test::TempDir root;
  // The total is 2, but only jump_map_point_0 exists, and its target "a/b" is not a map name. The
  // absent jump_map_point_1 is reported at the total's line.
  vq::test::WriteFile(root.path() / "data" / "map" / "mp01009.srm",
                      "[setting]\n[arrangement]\njump_map_point_total = 2\njump_map_point_0 = a/b,0\n[object_normal]\n"
                      "object_total = 1\nobject_0 = walker,0,0,0,0,7,1\n");
  vq::SetDataRoot(root.path().string());
  // Each call opens its own CDefineFile, so the two loads read the file independently.
  auto load = [] {
    vq::CDefineFile file;
    file.Open("data\\map\\mp01009.srm");
    vq::CJumpPoint jumps(file);
    vq::CAppearPoint spawns(file, "object_normal");
  };
  std::vector<std::string> log;
  vq::SetLogSink([&](vq::LogLevel, const std::string& line) { log.push_back(line); });
  // The first load runs with only the log sink. The second adds the record sink, and the log keeps
  // collecting through both.
  load();
  std::vector<vq::contentProblem> records;
  vq::SetContentProblemSink([&](const vq::contentProblem& p) { records.push_back(p); });
  load();
  vq::SetContentProblemSink({});
  vq::SetLogSink({});
  vq::SetDataRoot(".");
  struct expectedRecord {
    int line;
    const char* section;
    const char* key;
    const char* text;
  };
  const expectedRecord expected[] = {
      {4, "arrangement", "jump_map_point_0", "target map \"a/b\" is not a map name; no jump zone"},
      {3, "arrangement", "jump_map_point_1", "is missing (jump_map_point_total 2); no jump zone"},
      {7, "object_normal", "object_0", "facing 7 is not 0, 1 or 2; the object faces the player"},
  };
  // Both ASSERTs stop the test before the loop could index past either list.
  ASSERT_EQ(records.size(), std::size(expected)) << Join(log);
  // Over both loads the log holds exactly three lines, so log[i] pairs with records[i].
  ASSERT_EQ(log.size(), records.size()) << "the log has each record once, and nothing besides\n" << Join(log);
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(log[i]);
    EXPECT_EQ(records[i].at.file, "data\\map\\mp01009.srm");
    EXPECT_EQ(records[i].at.line, expected[i].line);
    EXPECT_EQ(records[i].at.section, expected[i].section);
    EXPECT_EQ(records[i].at.key, expected[i].key);
    EXPECT_EQ(records[i].severity, vq::problemSeverity::Warning);
    EXPECT_EQ(records[i].text, expected[i].text);
    // ContentProblemLine rebuilds the log's text from a record, and it must match the logged line
    // exactly.
    EXPECT_EQ(vq::ContentProblemLine(records[i]), log[i]);
  }
}

// Every registry loader names file and line (and key where there is one) in the game's
// log, and a missing file is said once, at the line that asked for it, however often the
// set is loaded.
TEST(GameLoadMessages, RegistriesNameFileAndLineOnce) {
  struct loadCase {
    const char* name;
    // Relative paths with "/" are joined onto each case's temporary root.
    std::vector<std::pair<std::string, std::string>> files;  // path below the root, text
    std::function<void()> load;
    std::vector<std::string> expected;  // each found exactly once in the log
  };
  // Each case writes faulty files, runs its loader, and names the lines the log must hold. The
  // macro case has a total above 50, a frame above its limit, and a listed macro without a file.
  const std::vector<loadCase> cases = {
      {"macro list and macro file",
       {{"data/define/scmlist.txt", "fade\ngone\n"},
        {"data/macro/fade.scm", "[setting]\nseq_total = 99\n[seq_0]\nseq_frame = 99999999,0,0\n"}},
       [] { vq::LoadMacros(); },
       {"data\\macro\\fade.scm:2: [setting] seq_total 99 is outside 0..50",
        "data\\macro\\fade.scm:4: [seq_0] seq_frame: 99999999 is past the limit of 16777216",
        "data\\define\\scmlist.txt:2: no macro file \"data\\macro\\gone.scm\""}},
      {"sound lists",
       {{"data/define/bgmlist.txt", "[bgm]\nbgm_total = 1\n\nbgm_0 = gone.ogg,0,0\n"},
        {"data/define/selist.txt", "[se]\nse_total = 100000\n"}},
       [] {
         vq::LoadBGMList();
         // Loaded twice, yet the missing sound must appear once. The blank third line puts bgm_0
         // on the fourth.
         vq::LoadBGMList();
         vq::LoadSEList();
       },
       {"data\\define\\bgmlist.txt:4: [bgm] bgm_0: sound \"data\\bgm\\gone.ogg\" not found",
        "data\\define\\selist.txt:2: [se] se_total = 100000 is past the limit of"}},
      {"texture list",
       {{"data/define/tex_common.txt", "gone.png\n\n"}},
       [] {
         vq::LoadTextures(-1);
         // Loaded twice; the blank second line is also reported only once.
         vq::LoadTextures(-1);
       },
       {"data\\define\\tex_common.txt:1: image \"data\\tex\\gone.png\" not found",
        "data\\define\\tex_common.txt:2: the line has no texture name"}},
      {"texture animations",
       {{"data/define/uv_1.txt", "water\nnone\n"},
        {"data/txa/water.txa", "[setting]\ntex_anime_total = 1\n[tex_anime_0]\nlayer_total = 99\n"}},
       [] { vq::LoadTextureAnimations(1); },
       {"data\\txa\\water.txa:4: [tex_anime_0] layer_total 99 is outside 0..48",
        "data\\define\\uv_1.txt:2: no texture animation file \"data\\txa\\none.txa\""}},
      {"camera types",
       {{"data/define/camtype.prs", "[cameratype]\n; the table\ncameratype_total = 99\n"}},
       [] { vq::LoadCameraTypes("data\\define\\camtype.prs"); },
       {"data\\define\\camtype.prs:3: [cameratype] cameratype_total 99; the table holds 10"}},
      {"a broken header, at a normal start (said once however often the file is read)",
       {{"data/define/camtype.prs", "[cameratype]\ncameratype_total = 1\n[cameratype\ncameratype_0 = 1\n"}},
       [] {
         vq::LoadCameraTypes("data\\define\\camtype.prs");
         // Read twice; the broken header is still said once.
         vq::LoadCameraTypes("data\\define\\camtype.prs");
       },
       {"data\\define\\camtype.prs:3: [cameratype: malformed section header: no \"]\" on this line"}},
      {"scenery model of a map",
       {{"data/map/mp01001.srm", "[setting]\nmap_visible = gone.gltf,0,0\n"}},
       [] {
         vq::CDefineFile map;
         map.Open("data\\map\\mp01001.srm");
         for (int entry = 0; entry < 2; ++entry) {
           // Each of the two passes builds a fresh requester naming [setting] map_visible,
           // declared before scenery so it lives while the model is built. The missing model is
           // then reported at that place, and only once.
           vq::CContentRequester asking(map.Place("setting", "map_visible"));
           vq::CModel scenery(map);
         }
       },
       {"data\\map\\mp01001.srm:2: [setting] map_visible: model \"data\\model\\gone.gltf\" not found"}},
  };
  for (const loadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh platform, forgotten problems and its own root, so it cannot see
    // another case's files or already-said problems.
    vq::test::StartHeadlessPlatform();
    vq::ForgetContentProblems();
    vq::test::TempDir root;
    for (const auto& [path, text] : c.files) vq::test::WriteFile(root.path() / path, text);
    vq::SetDataRoot(root.path().string());
    std::vector<std::string> log;
    vq::SetLogSink([&](vq::LogLevel, const std::string& line) { log.push_back(line); });
    c.load();
    vq::SetLogSink({});
    // Releases whatever the loaders kept, so the next case starts empty.
    vq::ReleaseSoundLists();
    vq::ClearTextures();
    vq::ClearTextureAnimations();
    vq::SetDataRoot(".");
    for (const std::string& text : c.expected) {
      const auto count = std::count_if(log.begin(), log.end(),
                                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
      // Exactly 1: zero means the line was never said, and two means a repeated load said it
      // again.
      EXPECT_EQ(count, 1) << text << "\ngot:\n" << Join(log);
    }
  }
}
