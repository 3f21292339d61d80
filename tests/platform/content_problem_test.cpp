// Content problems: the line the log writes for a record, the sink that replaces the log, and
// problems said once per requester.
#include "platform/content_problem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"

namespace vq {
namespace {

// The log lines players and content authors have always read, one per way a loader names the
// place: a record must give back exactly that line.
TEST(ContentProblemLine, WritesEveryPlaceAsTheLoadersAlwaysHave) {
  const char* const map = "data\\map\\mp01001.srm";
  const struct {
    contentPlace at;
    placeJoin join;
    const char* text;
    const char* line;
  } cases[] = {
      {{map, 10, "setting", "playbgm"},
       placeJoin::Colons,
       "volume 900 is outside 0..255; clamped",
       "data\\map\\mp01001.srm:10: [setting] playbgm: volume 900 is outside 0..255; clamped"},
      {{map, 4, "arrangement", "jump_map_point_total"},
       placeJoin::KeyThenText,
       "300 is outside 0..256; clamped",
       "data\\map\\mp01001.srm:4: [arrangement] jump_map_point_total 300 is outside 0..256; clamped"},
      {{"data\\object\\en_bat.srb", kLineNotSaid, "motion_0", "detection_hit"},
       placeJoin::FileThenSection,
       "2000000 is past the limit of 1048576; 1048576 is used",
       "data\\object\\en_bat.srb [motion_0] detection_hit: 2000000 is past the limit of 1048576; 1048576 is used"},
      {{"data\\object\\en_bat.srb", kLineNotSaid, "setting", "tex"},
       placeJoin::FileThenSectionKeyThenText,
       "(cell width): 9000 is past the limit of 8192; 8192 is used",
       "data\\object\\en_bat.srb [setting] tex (cell width): 9000 is past the limit of 8192; 8192 is used"},
      {{"data\\object\\en_bat.srb", 3, "", "SCORE"},
       placeJoin::Colons,
       "\"lots\" is not a number; 0 is used",
       "data\\object\\en_bat.srb:3: SCORE: \"lots\" is not a number; 0 is used"},
      // A line of 0 is said: the entry is not in the file.
      {{"data\\macro\\float.scm", 0, "seq_3", "seq_frame"},
       placeJoin::Colons,
       "macro float: sequence 3 leads to sequence 9, which does not exist",
       "data\\macro\\float.scm:0: [seq_3] seq_frame: macro float: sequence 3 leads to sequence 9, which does not "
       "exist"},
      {{map, kLineNotSaid, "arrangement", "detection_camera_0"},
       placeJoin::Colons,
       "camera type 44 is outside 0..9; the camera keeps type 0",
       "data\\map\\mp01001.srm: [arrangement] detection_camera_0: camera type 44 is outside 0..9; the camera keeps "
       "type 0"},
      {{"data\\define\\uv_2.txt", 51},
       placeJoin::Colons,
       "54 lines; only the first 50 are read",
       "data\\define\\uv_2.txt:51: 54 lines; only the first 50 are read"},
      {{"data\\define\\obj_2.txt"},
       placeJoin::Colons,
       "116 lines are past the limit of 100; the rest is ignored",
       "data\\define\\obj_2.txt: 116 lines are past the limit of 100; the rest is ignored"},
      {{}, placeJoin::Colons, "image \"data\\tex\\a.png\" not found", "image \"data\\tex\\a.png\" not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ContentProblemLine({c.at, problemSeverity::Warning, c.text, "", c.join}), c.line);
  }
}

struct ContentProblemSinkTest : ::testing::Test {
  std::vector<contentProblem> records;
  std::vector<std::pair<LogLevel, std::string>> log;
  void SetUp() override {
    ForgetContentProblems();
    SetLogSink([this](LogLevel level, const std::string& line) { log.emplace_back(level, line); });
  }
  void TearDown() override {
    SetContentProblemSink({});
    SetLogSink({});
    ForgetContentProblems();
  }
  void Collect() {
    SetContentProblemSink([this](const contentProblem& p) { records.push_back(p); });
  }
};

// Without a sink of its own the log reads each record, at the record's level.
TEST_F(ContentProblemSinkTest, TheLogWritesEachRecordAtItsLevel) {
  ReportContentProblem({"data\\map\\mp01001.srm", 9, "setting", "boss_map"}, problemSeverity::Warning,
                       placeJoin::KeyThenText, "%d is outside 0..%d; not a boss map", 99, 16);
  ReportContentProblem({"data\\map\\mp01001.srm"}, problemSeverity::Error,
                       "the map file is empty; an empty map is loaded");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, LogLevel::Warning);
  EXPECT_EQ(log[0].second, "data\\map\\mp01001.srm:9: [setting] boss_map 99 is outside 0..16; not a boss map");
  EXPECT_EQ(log[1].first, LogLevel::Error);
  EXPECT_EQ(log[1].second, "data\\map\\mp01001.srm: the map file is empty; an empty map is loaded");
}

// A sink replaces the log: it gets the record with every part apart, and the log gets nothing.
TEST_F(ContentProblemSinkTest, ASinkGetsTheRecordInsteadOfTheLog) {
  Collect();
  ReportContentProblem({"data\\map\\mp01001.srm", 9, "setting", "boss_map"}, problemSeverity::Warning,
                       placeJoin::KeyThenText, "%d is outside 0..%d; not a boss map", 99, 16);
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(records.size(), 1u);
  const contentProblem& p = records[0];
  EXPECT_EQ(p.at.file, "data\\map\\mp01001.srm");
  EXPECT_EQ(p.at.line, 9);
  EXPECT_EQ(p.at.section, "setting");
  EXPECT_EQ(p.at.key, "boss_map");
  EXPECT_EQ(p.severity, problemSeverity::Warning);
  EXPECT_EQ(p.text, "99 is outside 0..16; not a boss map");
  EXPECT_EQ(p.subject, "");
}

// A load's problem is placed at the innermost requester and said once per requester; without
// one it names no place, and the file it is about is its subject.
TEST_F(ContentProblemSinkTest, RequestersPlaceLoadProblemsOnceEach) {
  Collect();
  const std::string picture = "data\\tex\\gone.png";
  for (int pass = 0; pass < 2; ++pass) {
    CContentRequester map({"data\\map\\mp01001.srm", 5, "setting", "map_tex_bg"});
    LogContentProblem(picture, "image \"%s\" not found", picture.c_str());
    {
      CContentRequester list({"data\\define\\tex_1.txt", 2});
      LogContentProblem(picture, "image \"%s\" not found", picture.c_str());
    }
  }
  LogContentProblem(picture, "image \"%s\" not found", picture.c_str());
  LogContentProblem(picture, "image \"%s\" not found", picture.c_str());
  ASSERT_EQ(records.size(), 3u) << "each requester once, and once without one";
  EXPECT_EQ(ContentProblemLine(records[0]),
            "data\\map\\mp01001.srm:5: [setting] map_tex_bg: image \"data\\tex\\gone.png\" not found");
  EXPECT_EQ(records[0].subject, "") << "the requester is the place";
  EXPECT_EQ(ContentProblemLine(records[1]), "data\\define\\tex_1.txt:2: image \"data\\tex\\gone.png\" not found");
  EXPECT_EQ(records[2].at.file, "");
  EXPECT_EQ(records[2].subject, picture);
  EXPECT_EQ(ContentProblemLine(records[2]), "image \"data\\tex\\gone.png\" not found");

  ForgetContentProblems();
  LogContentProblem(picture, "image \"%s\" not found", picture.c_str());
  EXPECT_EQ(records.size(), 4u) << "forgotten problems are said again";
}

}  // namespace
}  // namespace vq
