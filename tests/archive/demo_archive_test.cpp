// The archive tool packs the demo content folder; every file read back through the
// engine's file layer from the archive equals the plain file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/rc4.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadDisk(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DemoArchiveTest, EveryDemoFileReadsBackFromTheArchive) {
  const fs::path content = VQ_DEMO_CONTENT;
  ASSERT_TRUE(fs::is_directory(content)) << "demo content not assembled at " << content;
  test::TempDir dir;
  // Work on a snapshot: other tests run the game in the same folder and may write its save
  // file while this test runs.
  const fs::path snapshot = dir.path() / "snapshot";
  std::error_code ec;
  for (fs::recursive_directory_iterator it(content, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    const fs::path target = snapshot / fs::relative(it->path(), content, ignored);
    if (it->is_directory(ignored)) {
      fs::create_directories(target, ignored);
    } else if (it->is_regular_file(ignored) && it->path().filename().string().find("savedata") == std::string::npos) {
      fs::create_directories(target.parent_path(), ignored);
      fs::copy_file(it->path(), target, ignored);
    }
  }
  ASSERT_FALSE(ec) << ec.message();
  const fs::path archive = dir.path() / "data.dat";
  const std::string command = std::string("\"") + VQ_ARCHIVE_TOOL + "\" pack \"" + snapshot.string() + "\" \"" +
                              archive.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // Only the archive sits under the data root, so nothing can come from a plain file.
  SetDataRoot(dir.path().string());
  SetArchiveExtension("dat");
  SetArchiveKeyString(MakeArchiveKeyString().c_str());
  int files = 0;
  for (const auto& item : fs::recursive_directory_iterator(snapshot)) {
    if (!item.is_regular_file()) continue;
    std::string path = "data";
    for (const auto& part : fs::relative(item.path(), snapshot)) path += "\\" + part.string();
    std::vector<std::uint8_t> fromArchive;
    ASSERT_TRUE(ReadContentFile(path, fromArchive)) << path;
    EXPECT_EQ(fromArchive, ReadDisk(item.path())) << path;
    EXPECT_EQ(FileRead_size(path.c_str()), static_cast<std::int64_t>(fromArchive.size())) << path;
    ++files;
  }
  EXPECT_GT(files, 0);
  SetDataRoot(".");
}

}  // namespace
}  // namespace vq
