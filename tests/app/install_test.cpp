// The installed game: cmake --install into a temporary prefix, the installed game run headless
// keeps config.ini and the save file in the user's data folder and writes nothing under the
// prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/pad_words.h"
#include "support/test_support.h"

namespace vq {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty stream, so a missing log or file reads as empty text
// rather than failing the test here.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The status from std::system is decoded as the shell's exit status; a command ended by a signal
// gives -1000, which lies outside 0 to 255 and so never matches an expected exit status.
int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

// Every entry under the folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder) {
  // Keys are full path strings, so two snapshots compare entry by entry through std::map equality
  // on path, size and time.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
  // The error_code overloads keep an entry that cannot be inspected from throwing; such an entry
  // gets size 0.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    std::error_code error;
    const std::uintmax_t size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
    // A symbolic link's time is left at the default value because last_write_time follows the link
    // to its target; only the link's presence is then compared.
    entries[entry.path().string()] = {size, fs::symlink_status(entry.path()).type() == fs::file_type::symlink
                                                ? fs::file_time_type{}
                                                : entry.last_write_time(error)};
  }
  return entries;
}

// Pad words: one line per frame, `presses` maps frames to the word pressed on that frame.
void WriteReplay(const fs::path& path, int frames, const std::map<int, unsigned>& presses) {
  std::ofstream out(path);
  for (int i = 0; i < frames; ++i) {
    const auto it = presses.find(i);
    out << std::hex << (it == presses.end() ? 0u : it->second) << "\n";
  }
}

using test::kCancel;
using test::kDecide;
using test::kDown;
using test::kPause;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // VQ_CMAKE_COMMAND and VQ_BUILD_DIR are joined to the literals around them at compile time;
    // the install output goes to work_ so a failed install prints it. Each test installs afresh
    // into its own prefix_.
    ASSERT_EQ(RunCommand("\"" VQ_CMAKE_COMMAND "\" --install \"" VQ_BUILD_DIR "\" --prefix \"" +
                         prefix_.path().string() + "\" > \"" + (work_.path() / "install.log").string() + "\" 2>&1"),
              0)
        << ReadText(work_.path() / "install.log");
  }
  // Runs the installed game from the work folder with the given environment.
  int Game(const std::string& environment, const std::string& arguments, std::string& log) {
    const fs::path logFile = work_.path() / "game.log";
    // env sets the variables for the game only, not for this process; the game is started through
    // its link under games/, as a user would.
    const int status = RunCommand("cd \"" + work_.path().string() + "\" && env " + environment + " \"" +
                                  (prefix_.path() / "games" / "quellvarinostrade").string() + "\" " + arguments +
                                  " > /dev/null 2> \"" + logFile.string() + "\"");
    // The shell's > truncates game.log, so after each call it holds only that run's log.
    log = ReadText(logFile);
    return status;
  }
  // prefix_ is the install target, work_ the working folder holding logs and recordings, user_
  // stands in for the home folder.
  test::TempDir prefix_, work_, user_;
};

TEST_F(InstallTest, FilesLandInTheUsualPlaces) {
  const fs::path p = prefix_.path();
  for (const char* file :
       {"lib/quellvarinostrade/quellvarinostrade", "lib/quellvarinostrade/data.dat", "lib/quellvarinostrade/vqarc",
        "share/applications/quellvarinostrade.desktop", "share/icons/hicolor/scalable/apps/quellvarinostrade.svg",
        "share/doc/quellvarinostrade/copyright", "share/doc/quellvarinostrade/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(p / file)) << file;
  }
  // Each icon has the pixel size of its folder (the PNG header's width and height).
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const std::string png = ReadText(p / "share/icons/hicolor" / folder / "apps/quellvarinostrade.png");
    ASSERT_GE(png.size(), 24u) << folder;
    const auto byte = [&](int i) { return static_cast<unsigned char>(png[static_cast<std::size_t>(i)]); };
    // Bytes 16 to 19 of a PNG are the IHDR width and 20 to 23 its height, big-endian, which is why
    // at least 24 bytes are required above.
    EXPECT_EQ(byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19), size) << folder;
    EXPECT_EQ(byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23), size) << folder;
  }
  // The game under its own name, the tools under names that carry it.
  const std::pair<const char*, const char*> links[] = {{"games/quellvarinostrade", "quellvarinostrade"},
                                                       {"games/quellvarinostrade-vqarc", "vqarc"}};
  for (const auto& [name, program] : links) {
    const fs::path link = p / name;
    ASSERT_TRUE(fs::is_symlink(link)) << link;
    // fs::equivalent resolves the link, so this holds only when the link points at the program
    // file itself.
    EXPECT_TRUE(fs::equivalent(link, p / "lib/quellvarinostrade" / program)) << link;
  }
  EXPECT_TRUE(fs::is_regular_file(p / "share/man/man6/quellvarinostrade.6.gz"));
  EXPECT_TRUE(fs::is_regular_file(p / "share/man/man1/quellvarinostrade-vqarc.1.gz"));
  EXPECT_FALSE(fs::exists(p / "bin")) << "nothing under a name that could clash in bin/";
  const std::string desktop = ReadText(p / "share/applications/quellvarinostrade.desktop");
  EXPECT_NE(desktop.find("Name=VellmoraII Quellvarinostrade\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Exec=quellvarinostrade\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("Icon=quellvarinostrade\n"), std::string::npos) << desktop;
}

TEST_F(InstallTest, InstalledGameKeepsSettingsAndSaveInTheUsersFolder) {
  // Taken before any run, so anything the game writes under the prefix later shows as a changed or
  // new entry.
  const auto before = Snapshot(prefix_.path());
  const fs::path xdg = user_.path() / "xdg";
  const fs::path folder = xdg / "quellvarinostrade";
  const std::string environment = "XDG_DATA_HOME=\"" + xdg.string() + "\" HOME=\"" + user_.path().string() + "\"";

  // Through the logo and the opening to the title, down to Options, then leave them: config.ini.
  WriteReplay(
      work_.path() / "options.rec", 700,
      {{100, kDecide}, {250, kDecide}, {350, kDown}, {360, kDown}, {370, kDecide}, {540, kCancel}, {550, kDecide}});
  std::string log;
  // The frame limit equals the recording's 700 lines, so the run ends as the replay runs out.
  ASSERT_EQ(Game(environment, "--headless --verbose --frames 700 --replay options.rec", log), 0) << log;
  EXPECT_NE(log.find("kept in the user's folder \"" + folder.string() + "\""), std::string::npos) << log;
  const std::string config = ReadText(folder / "config.ini");
  EXPECT_NE(config.find("[Key_Config]"), std::string::npos) << "the options screen wrote its settings\n" << log;

  // Stage 0, pause, back to the title: leaving the stage writes the save file.
  std::map<int, unsigned> presses;
  // Decide on frames 60, 90, ..., 570: 18 presses to step through the screens before the stage.
  for (int i = 60; i < 600; i += 30) presses[i] = kDecide;
  presses[700] = kPause;
  presses[720] = kDown;
  presses[730] = kDown;
  presses[740] = kDecide;
  WriteReplay(work_.path() / "quit.rec", 1000, presses);
  ASSERT_EQ(Game(environment, "--headless --verbose --frames 1000 --stage 0 --replay quit.rec", log), 0) << log;
  EXPECT_TRUE(fs::is_regular_file(folder / "data" / "savedata.dat")) << log;

  // Any entry added, removed, resized or rewritten under the prefix makes the maps differ.
  EXPECT_EQ(Snapshot(prefix_.path()), before) << "nothing is written under the installation prefix";
  // Only the last run's log is left in game.log, so this checks the stage run.
  EXPECT_EQ(ReadText(work_.path() / "game.log").find("[error]"), std::string::npos) << log;
}

TEST_F(InstallTest, WithoutXdgDataHomeTheFolderIsUnderHome) {
  std::string log;
  // env -u removes XDG_DATA_HOME from the game's environment, leaving HOME as the only guide to
  // the data folder.
  ASSERT_EQ(Game("-u XDG_DATA_HOME HOME=\"" + user_.path().string() + "\"", "--headless --verbose --frames 5", log), 0)
      << log;
  const fs::path folder = user_.path() / ".local/share/quellvarinostrade";
  EXPECT_NE(log.find("kept in the user's folder \"" + folder.string() + "\""), std::string::npos) << log;
  // The folder is created by the run itself; it did not exist under the fresh user_ folder.
  EXPECT_TRUE(fs::is_directory(folder / "data"));
}

}  // namespace
}  // namespace vq
