#pragma once
// Command-line options for development and testing. Players start the game without any.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vq {

// One --screenshot-at request: the picture of frame `frame` (counted from 0) into `path`.
struct screenshotRequest {
  long long frame = 0;
  std::string path;
};

// Paths are absolute: a relative one is taken from the folder the game was started in,
// before start-up changes the working directory to the game's folder.
struct launchOptions {
  bool headless = false;
  long long frames = -1;   // end with exit code 0 after this many frames
  std::string recordPath;  // write the pad word of every frame
  std::string replayPath;  // read the pad word of every frame
  std::optional<std::uint32_t> seed;
  std::vector<screenshotRequest> screenshots;
  int screenshotWidth = 0, screenshotHeight = 0;  // screenshots resampled to this size; 0: the picture's
  std::string dataDir;                            // folder holding config.ini and data/ (default: the executable's)
  int stage = -1;                                 // start this stage (0..9) directly, skipping the front end
  std::string tracePath;                          // one CSV line per frame of stage play
  // The autopilot plays from the logo; the run ends on the title after the ending or a
  // game over. careless: it walks into enemies without fighting (the game-over path).
  bool autoplay = false;
  bool autoplayCareless = false;
  bool verbose = false;
  bool watch = false;  // reload changed content of the data folder (hot reload for authors)
  bool showHelp = false;
};

// Parses argv; on a bad option returns nothing and fills `error`.
std::optional<launchOptions> ParseLaunchOptions(int argc, const char* const* argv, std::string& error);
const char* LaunchOptionsHelp();

}  // namespace vq
