// vqlint: checks a content tree the way the game loads it and names every problem as
// "file:line: key: level: problem".
//   vqlint [--strict] DATA_DIR_OR_ARCHIVE...
// A folder may be the game folder (holding "data" and/or "data.dat") or the "data" folder
// itself; an archive is read as the game reads "data.dat". A folder and an archive given
// together are checked as the game sees them: every path from the archive.
// Exit status: 0 clean, 1 errors (or warnings with --strict), 2 bad command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "archive/rc4.h"
#include "lint/content_lint.h"
#include "platform/file.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: vqlint [--strict] [--quiet-notes] DATA_DIR_OR_ARCHIVE...\n"
    "\n"
    "Loads a content tree as the game does (a game folder holding data/ and/or data.dat,\n"
    "a data folder, an archive, or a folder and an archive together) and follows every\n"
    "reference: lists to files, objects to textures, sounds, voices and other objects,\n"
    "maps to models, objects, camera types, scenarios and music, scripts to pictures,\n"
    "macros, sounds and maps. Each problem is one line:\n"
    "  file:line: key: level: problem\n"
    "with level error, warning or note (unused files, keys with no effect).\n"
    "\n"
    "  --strict       warnings count as failures, and a key one edit away from a\n"
    "                 key the engine reads is an error\n"
    "  --quiet-notes  do not print notes\n"
    "\n"
    "Exit status: 0 clean, 1 errors (or warnings with --strict), 2 bad command line.\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "vqlint: %s\n%s", problem, kUsage);
  return 2;
}

// A fresh folder that holds links named as the game expects them.
struct linkRoot {
  fs::path path;
  linkRoot() {
    path = fs::temp_directory_path() / ("vqlint-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~linkRoot() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool strict = false, quietNotes = false;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--strict") {
      strict = true;
    } else if (arg == "--quiet-notes") {
      quietNotes = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else {
      inputs.emplace_back(arg);
    }
  }
  if (inputs.empty()) return Usage("no content given");

  // Sort the inputs into one data folder and one archive.
  fs::path folder, archive;
  for (const fs::path& in : inputs) {
    std::error_code ec;
    if (fs::is_directory(in, ec)) {
      fs::path data = fs::is_directory(in / "data") ? in / "data" : in;
      if (fs::is_regular_file(in / "data.dat") && archive.empty()) archive = in / "data.dat";
      if (!fs::is_directory(in / "data") && fs::is_regular_file(in / "data.dat")) data.clear();
      if (!data.empty()) {
        if (!folder.empty()) return Usage("give at most one data folder");
        folder = data;
      }
    } else if (fs::is_regular_file(in, ec)) {
      if (!archive.empty()) return Usage("give at most one archive");
      archive = in;
    } else {
      return Usage(("no such file or folder: " + in.string()).c_str());
    }
  }

  linkRoot root;
  if (!folder.empty()) fs::create_directory_symlink(fs::absolute(folder), root.path / "data");
  if (!archive.empty()) fs::create_symlink(fs::absolute(archive), root.path / "data.dat");
  // As the game's start-up sets them (vqarc packs with the same key).
  vq::SetArchiveExtension("dat");
  vq::SetArchiveKeyString(vq::MakeArchiveKeyString().c_str());
  vq::SetDataRoot(root.path.string());
  vq::SetLogLevel(vq::LogLevel::Warning);

  vq::lintOptions options;
  options.strict = strict;
  const std::vector<vq::lintMessage> messages = vq::LintContent(options);
  int errors = 0, warnings = 0, notes = 0;
  for (const vq::lintMessage& m : messages) {
    if (m.level == vq::lintLevel::Error) ++errors;
    if (m.level == vq::lintLevel::Warning) ++warnings;
    if (m.level == vq::lintLevel::Note) {
      ++notes;
      if (quietNotes) continue;
    }
    std::printf("%s\n", vq::FormatLintMessage(m).c_str());
  }
  std::fprintf(stderr, "vqlint: %d errors, %d warnings, %d notes\n", errors, warnings, notes);
  return errors > 0 || (strict && warnings > 0) ? 1 : 0;
}
