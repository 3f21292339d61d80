/*
 * Turns the command line into a launchOptions value, or into an error text and no value.
 * ParseLaunchOptions walks argv once and dispatches on each option; one that takes values first
 * checks through `needs` that enough arguments follow, reads numbers with ParseNumber and makes
 * paths absolute with TakePath. Screenshot frames are checked against --frames only after the
 * loop, so the order of those options does not matter. LaunchOptionsHelp is the usage text.
 */
#include "app/options.h"

#include <charconv>
#include <cstring>
#include <filesystem>

namespace vq {
namespace {

// Bounds both the width and the height given to --screenshot-size, which must each lie in
// 1..16384.
constexpr int kMaxScreenshotSide = 16384;  // pixels; a larger PNG is no test's business

template <typename T>
bool ParseNumber(const char* text, T& value) {
  // The whole text must be a number: from_chars stops at the first character it cannot use, so
  // "12x", "" and " 12" fail the ptr == end test, and a value too large for T fails on ec; e.g.
  // "4294967296" for the 32-bit seed.
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end;
}

// A relative path names a file in the folder the command was run in.
bool TakePath(const char* option, const char* text, std::string& path, std::string& error) {
  // An empty value is refused here with its own message rather than being resolved like a real
  // path.
  if (*text == '\0') {
    error = std::string(option) + " needs a path, not an empty text";
    return false;
  }
  std::error_code code;
  const std::filesystem::path absolute = std::filesystem::absolute(text, code);
  if (code) {
    error = std::string(option) + ": cannot resolve \"" + text + "\": " + code.message();
    return false;
  }
  // lexical_normal only rewrites the text, e.g. "/run/./out/../rec.txt" becomes "/run/rec.txt";
  // the file itself need not exist.
  path = absolute.lexically_normal().string();
  return true;
}

}  // namespace

const char* LaunchOptionsHelp() {
  return "usage: quellvarinostrade [options]\n"
         "  --headless              run without a window (virtual clock, no sound device)\n"
         "  --frames N              end with exit code 0 after N frames\n"
         "  --record FILE           record the pad word of every frame (line N is frame N)\n"
         "  --replay FILE           play back a recorded pad word per frame (a regular file)\n"
         "  --seed N                seed the random-number generator\n"
         "  --screenshot-at N FILE  write frame N (counted from 0) as a PNG picture; may be repeated\n"
         "  --screenshot-size WxH   resample screenshots (--screenshot-at, F12) to W x H pixels\n"
         "                          (default: the picture's own size, 800 x 480 times the render scale)\n"
         "  --data-dir DIR          folder holding data/ or data.dat (default: the executable's)\n"
         "  --stage N               start stage N (0..9) at once, skipping the front end\n"
         "  --trace FILE            write one CSV line per frame of stage play (player, score, objects)\n"
         "  --autoplay              the autopilot plays from the logo to the ending; ends with exit code 0\n"
         "                          on the title that follows the ending (or a game over)\n"
         "  --autoplay-careless     the same, but the autopilot walks into enemies without fighting\n"
         "  --verbose               log info and debug lines\n"
         "  --watch                 reload what changed in the data folder at every map change, or at once\n"
         "                          with F5 in a stage; logs what was reloaded (shows info lines)\n"
         "  --help                  show this text\n"
         "Relative paths are taken from the folder the command is run in.\n";
}

std::optional<launchOptions> ParseLaunchOptions(int argc, const char* const* argv, std::string& error) {
  launchOptions options;
  // Index 0 is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // True when `count` more arguments follow the option; e.g. with argc 3 and "--seed" at i = 2,
    // 2 + 1 is not below 3, so the seed is missing.
    auto needs = [&](int count) {
      if (i + count < argc) return true;
      error = "option " + arg + " needs " + (count == 1 ? "a value" : "two values");
      return false;
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--autoplay-careless") {
      // The careless mode implies autoplay, so it needs no second option.
      options.autoplay = true;
      options.autoplayCareless = true;
    } else if (arg == "--help" || arg == "-h") {
      options.showHelp = true;
    } else if (arg == "--frames") {
      if (!needs(1)) return std::nullopt;
      // argv[++i] moves past the value as it reads it; a negative count is refused because -1 is
      // the "no limit" default.
      if (!ParseNumber(argv[++i], options.frames) || options.frames < 0) {
        error = "--frames needs a frame count, not \"" + std::string(argv[i]) + "\"";
        return std::nullopt;
      }
    } else if (arg == "--seed") {
      if (!needs(1)) return std::nullopt;
      std::uint32_t seed = 0;
      if (!ParseNumber(argv[++i], seed)) {
        error = "--seed needs a number from 0 to 4294967295, not \"" + std::string(argv[i]) + "\"";
        return std::nullopt;
      }
      // Any parsed number, 0 included, makes the optional present and so seeds the generator.
      options.seed = seed;
    } else if (arg == "--record") {
      if (!needs(1)) return std::nullopt;
      // argv[i] is the option's own name, used in TakePath's error text; i moves past the path
      // only once it is taken.
      if (!TakePath(argv[i], argv[i + 1], options.recordPath, error)) return std::nullopt;
      ++i;
    } else if (arg == "--replay") {
      if (!needs(1)) return std::nullopt;
      if (!TakePath(argv[i], argv[i + 1], options.replayPath, error)) return std::nullopt;
      ++i;
    } else if (arg == "--stage") {
      if (!needs(1)) return std::nullopt;
      if (!ParseNumber(argv[++i], options.stage) || options.stage < 0 || options.stage > 9) {
        error = "--stage needs a stage number from 0 to 9, not \"" + std::string(argv[i]) + "\"";
        return std::nullopt;
      }
    } else if (arg == "--trace") {
      if (!needs(1)) return std::nullopt;
      if (!TakePath(argv[i], argv[i + 1], options.tracePath, error)) return std::nullopt;
      ++i;
    } else if (arg == "--data-dir") {
      if (!needs(1)) return std::nullopt;
      if (!TakePath(argv[i], argv[i + 1], options.dataDir, error)) return std::nullopt;
      ++i;
    } else if (arg == "--screenshot-at") {
      if (!needs(2)) return std::nullopt;
      screenshotRequest shot;
      // Both values were checked present by needs(2); the frame is read first, its path then sits
      // at argv[i + 1].
      if (!ParseNumber(argv[++i], shot.frame) || shot.frame < 0) {
        error = "--screenshot-at needs a frame number, not \"" + std::string(argv[i]) + "\"";
        return std::nullopt;
      }
      if (!TakePath("--screenshot-at", argv[i + 1], shot.path, error)) return std::nullopt;
      ++i;
      // The option may be repeated; each request is kept in the order given.
      options.screenshots.push_back(std::move(shot));
    } else if (arg == "--screenshot-size") {
      if (!needs(1)) return std::nullopt;
      const std::string size = argv[++i];
      // The split is at the first lowercase 'x': "800x480" gives "800" and "480", while "800X480",
      // "800x" or "8x4x2" fail the number checks.
      const std::size_t x = size.find('x');
      if (x == std::string::npos || !ParseNumber(size.substr(0, x).c_str(), options.screenshotWidth) ||
          !ParseNumber(size.substr(x + 1).c_str(), options.screenshotHeight) || options.screenshotWidth < 1 ||
          options.screenshotHeight < 1 || options.screenshotWidth > kMaxScreenshotSide ||
          options.screenshotHeight > kMaxScreenshotSide) {
        error = "--screenshot-size needs a size WxH of 1 to " + std::to_string(kMaxScreenshotSide) +
                " pixels a side (for example 800x480), not \"" + size + "\"";
        return std::nullopt;
      }
    } else {
      // A stray value that follows no option also lands here.
      error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  // Frame N is written at the end of frame N, so a run of --frames F shows frames 0..F-1.
  for (const screenshotRequest& shot : options.screenshots) {
    // Only when --frames was given; e.g. with --frames 100, frame 99 is accepted and frame 100 is
    // refused.
    if (options.frames >= 0 && shot.frame >= options.frames) {
      error = "--screenshot-at " + std::to_string(shot.frame) + " \"" + shot.path +
              "\": the run ends before that frame (--frames " + std::to_string(options.frames) + " shows frames 0 to " +
              std::to_string(options.frames - 1) + ")";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace vq
