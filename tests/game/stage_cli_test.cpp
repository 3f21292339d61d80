// The game executable's stage options: --stage starts a stage at once, --trace writes one
// CSV line per played frame, relative to the folder the game was started in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/play_trace.h"
#include "support/test_support.h"

namespace vq {
namespace {

int RunGameIn(const std::filesystem::path& folder, const std::string& arguments) {
  const std::string command = "cd \"" + folder.string() + "\" && \"" + VQ_GAME_EXECUTABLE + "\" --data-dir \"" +
                              VQ_GAME_DIR + "\" " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(StageOptionsTest, StageStartsAtOnceAndTheTraceHasOneLinePerPlayedFrame) {
  test::TempDir dir;
  ASSERT_EQ(RunGameIn(dir.path(), "--headless --stage 0 --frames 120 --trace play.csv"), 0);
  const std::vector<std::string> lines = Lines(dir.path() / "play.csv");
  ASSERT_GE(lines.size(), 2u) << "the trace lands in the folder the game was started in";
  EXPECT_EQ(lines[0], kTraceHeader);
  // Every frame of the run is a stage frame: no front end before it.
  EXPECT_EQ(lines.size(), 1u + 120u);
  EXPECT_EQ(lines[1].rfind("0,mp00001,100.000,", 0), 0u) << lines[1];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 14) << lines[i];
  }
}

TEST(StageOptionsTest, StageOutsideTheGameIsRefused) {
  test::TempDir dir;
  EXPECT_NE(RunGameIn(dir.path(), "--headless --stage 10 --frames 10"), 0);
  EXPECT_NE(RunGameIn(dir.path(), "--headless --stage x --frames 10"), 0);
  EXPECT_NE(RunGameIn(dir.path(), "--headless --trace"), 0);
}

}  // namespace
}  // namespace vq
