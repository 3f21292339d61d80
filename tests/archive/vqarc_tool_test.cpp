// The vqarc command line: help on standard output, exit statuses, and errors that name the
// file and the system's reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace vq {
namespace {

// status holds the tool's exit code; -1000 means it did not exit normally.
struct toolRun {
  int status = -1;
  std::string out, err;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tool runs inside folder, so relative arguments and the out.txt and err.txt captures all sit
// there.
toolRun RunTool(const std::string& arguments, const std::filesystem::path& folder) {
  const std::string command =
      "cd \"" + folder.string() + "\" && \"" + VQ_ARCHIVE_TOOL + "\" " + arguments + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  toolRun run;
  // WIFEXITED and WEXITSTATUS decode std::system's status; a process killed by a signal gets
  // -1000, which no expected status equals.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
  run.out = ReadText(folder / "out.txt");
  run.err = ReadText(folder / "err.txt");
  return run;
}

TEST(VqarcTool, HelpGoesToStandardOutputAndExplainsEveryOption) {
  test::TempDir dir;
  // Help must also win when it follows a command and its arguments.
  for (const char* help : {"--help", "-h", "list x.dat --help"}) {
    const toolRun run = RunTool(help, dir.path());
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_TRUE(run.err.empty()) << run.err;
    for (const char* item : {"pack DIR ARCHIVE", "unpack ARCHIVE DIR", "list ARCHIVE", "--version N", "--store",
                             "--key STRING", "--help"}) {
      EXPECT_NE(run.out.find(item), std::string::npos) << item << " is not explained\n" << run.out;
    }
  }
}

TEST(VqarcTool, FailuresNameTheFileAndTheReason) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "in" / "a.txt", "hello");
  struct Case {
    const char* arguments;
    int status;
    const char* message;
  };
  // Status 1 is for file and folder failures, status 2 for a command line the tool rejects.
  const Case cases[] = {
      {"list missing.dat", 1, "vqarc: missing.dat: cannot open the file: No such file or directory"},
      {"unpack missing.dat out", 1, "missing.dat: cannot open the file: No such file or directory"},
      {"pack in no-folder/a.dat", 1, "cannot write no-folder/a.dat: No such file or directory"},
      {"pack missing a.dat", 1, "missing: not a folder"},
      {"", 2, "no command given"},
      {"frob x", 2, "unknown command \"frob\""},
      {"pack in", 2, "wrong number of arguments for pack"},
      {"pack in a.dat --version 5", 2, "--version must be 1 to 4, not \"5\""},
      {"pack in a.dat --version", 2, "--version needs a number"},
      {"list a.dat --bogus", 2, "unknown option \"--bogus\""},
  };
  for (const Case& c : cases) {
    const toolRun run = RunTool(c.arguments, dir.path());
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
  }
  // None of the command lines aimed at a.dat was accepted, so no a.dat may have been created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.dat")) << "a refused command line writes nothing";
}

TEST(VqarcTool, PackThenListShowsTheFiles) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "in" / "sub" / "b.txt", "twelve bytes");
  ASSERT_EQ(RunTool("pack in a.dat --store", dir.path()).status, 0);
  const toolRun list = RunTool("list a.dat", dir.path());
  EXPECT_EQ(list.status, 0) << list.err;
  // "twelve bytes" is 12 bytes, and with --store the packed size equals the size.
  EXPECT_NE(list.out.find("          12           12  sub/b.txt (stored)"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace vq
