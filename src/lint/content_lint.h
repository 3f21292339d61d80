#pragma once
// The content checker behind vqlint: loads a content tree with the engine's own loaders
// (collecting the problems they report, see platform/content_problem.h), follows every
// reference the content makes, and reports each problem at the file and line that caused it.
#include <cstdint>
#include <string>
#include <vector>

namespace vq {

enum class lintLevel { Error = 0, Warning = 1, Note = 2 };

struct lintMessage {
  std::string file;  // content path with "/" ("data/object/en_bat.srb"); empty when no file
  int line = 0;      // 1-based; 0 when the whole file is meant
  std::string key;   // key, section or command the problem is about; may be empty
  lintLevel level = lintLevel::Warning;
  std::string text;
};

// "file:line: key: level: problem" (parts that are empty are left out).
std::string FormatLintMessage(const lintMessage& message);

struct lintOptions {
  // A key one edit away from a key the engine reads is an error, not a warning.
  bool strict = false;
};

// Checks the content under the current data root (plain "data" folder, "data" archive, or
// both, found as the game finds them). Starts the headless platform when none runs.
// Messages come sorted by file and line.
std::vector<lintMessage> LintContent(const lintOptions& options = {});

// What the engine opens by fixed name; the demo content check walks the same lists. The
// player's voices are the player's own list (PlayerVoicePaths).
constexpr int kFixedContentPathCount = 29;
extern const char* const kContentLanguages[3];  // data\language\NAME
extern const char* const kFixedContentPaths[kFixedContentPathCount];

// Width and height from a PNG header; false when the bytes are not a PNG.
bool PngSize(const std::vector<std::uint8_t>& bytes, int& width, int& height);
// False when a .png, .ogg, .wav or .wmv content file does not start as that kind of file
// starts (a missing file counts as empty); true for other kinds.
bool StartsAsItsKind(const std::string& path);

}  // namespace vq
