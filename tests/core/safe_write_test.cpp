// Replacing a file through a temporary one: what is at the file's name, or at the
// temporary's, decides whether the write may go ahead; nothing is written through a link.
#include "core/safe_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct replaceCase {
  const char* name;
  // Puts something at dir/"file" or dir/"file.tmp"; dir/"victim" holds "victim".
  std::function<void(const std::filesystem::path& dir)> make;
  bool written;      // the new bytes reach dir/"file"
  const char* says;  // in the warning when not written
  // The kind of what stays at dir/"file" afterwards (S_IFREG when written).
  unsigned kindAfter;
};

class ReplaceTest : public ::testing::TestWithParam<replaceCase> {};

TEST_P(ReplaceTest, WritesOnlyWhereItMay) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "file", victim = dir.path() / "victim";
  test::WriteFile(victim, "victim");
  GetParam().make(dir.path());
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  const bool ok = WriteFileReplacing(file.string(), "new");
  SetLogSink({});
  std::string failed;
  while (TakeWriteFailure(failed)) {
  }
  EXPECT_EQ(ok, GetParam().written);
  EXPECT_EQ(ReadText(victim), "victim") << "nothing is written through a link";
  struct stat after {};
  ASSERT_EQ(::lstat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, GetParam().kindAfter);
  if (GetParam().written) {
    EXPECT_EQ(ReadText(file), "new");
    EXPECT_TRUE(warnings.empty());
  } else {
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(GetParam().says), std::string::npos) << warnings[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(
        replaceCase{"RegularFile", [](const std::filesystem::path& d) { test::WriteFile(d / "file", "old"); }, true, "",
                    S_IFREG},
        replaceCase{"LeftoverTemporaryIsRemoved",
                    [](const std::filesystem::path& d) {
                      test::WriteFile(d / "file", "old");
                      test::WriteFile(d / "file.tmp", "half of an interrupted write");
                    },
                    true, "", S_IFREG},
        replaceCase{"TemporaryIsALink",
                    [](const std::filesystem::path& d) {
                      test::WriteFile(d / "file", "old");
                      std::filesystem::create_symlink(d / "victim", d / "file.tmp");
                    },
                    false, "a symbolic link in the way", S_IFREG},
        replaceCase{"DeviceNode",
                    [](const std::filesystem::path& d) {
                      ASSERT_EQ(::mknod((d / "file").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "needs root";
                    },
                    false, "a character device has the file's name", S_IFCHR},
        replaceCase{"Fifo", [](const std::filesystem::path& d) { ASSERT_EQ(::mkfifo((d / "file").c_str(), 0600), 0); },
                    false, "a FIFO has the file's name", S_IFIFO}),
    [](const auto& info) { return std::string(info.param.name); });

// A path the user chose (the input recording): the temporary gets a name of its own, so a
// FILE.tmp of theirs is kept, and a link at the path is refused rather than replaced.
TEST(ReplaceTest, UniqueTemporaryAndRefusedLink) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "file";
  test::WriteFile(dir.path() / "file.tmp", "theirs");
  replaceOptions options;
  options.uniqueTemporary = true;
  options.refuseSymlink = true;
  SetLogSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(WriteFileReplacing(file.string(), "new", options));
  EXPECT_EQ(ReadText(file), "new");
  EXPECT_EQ(ReadText(dir.path() / "file.tmp"), "theirs");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";

  test::WriteFile(dir.path() / "victim", "victim");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link");
  EXPECT_FALSE(WriteFileReplacing((dir.path() / "link").string(), "new", options));
  SetLogSink({});
  std::string failed;
  while (TakeWriteFailure(failed)) {
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link"));
  EXPECT_EQ(ReadText(dir.path() / "victim"), "victim");
}

}  // namespace
}  // namespace vq
