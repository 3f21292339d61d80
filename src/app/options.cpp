#include "app/options.h"

#include <charconv>
#include <cstring>

namespace vq {
namespace {

template <typename T>
bool ParseNumber(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

const char* LaunchOptionsHelp() {
  return "usage: quellvarinostrade [options]\n"
         "  --headless              run without a window (virtual clock, no sound device)\n"
         "  --frames N              end with exit code 0 after N frames\n"
         "  --record FILE           record the pad word of every frame\n"
         "  --replay FILE           play back a recorded pad word per frame\n"
         "  --seed N                seed the random-number generator\n"
         "  --screenshot-at N FILE  write frame N as a PNG picture\n"
         "  --data-dir DIR          folder holding config.ini and data/ (default: the executable's)\n"
         "  --stage N               start stage N (0..9) at once, skipping the front end\n"
         "  --trace FILE            write one CSV line per frame of stage play (player, score, objects)\n"
         "  --autoplay              the autopilot plays from the logo to the ending; ends with exit code 0\n"
         "                          on the title that follows the ending (or a game over)\n"
         "  --autoplay-careless     the same, but the autopilot walks into enemies without fighting\n"
         "  --verbose               log info and debug lines\n"
         "  --help                  show this text\n";
}

std::optional<launchOptions> ParseLaunchOptions(int argc, const char* const* argv, std::string& error) {
  launchOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto needs = [&](int count) {
      if (i + count < argc) return true;
      error = "option " + arg + " needs " + (count == 1 ? "a value" : "two values");
      return false;
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--autoplay-careless") {
      options.autoplay = true;
      options.autoplayCareless = true;
    } else if (arg == "--help" || arg == "-h") {
      options.showHelp = true;
    } else if (arg == "--frames") {
      if (!needs(1)) return std::nullopt;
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
      options.seed = seed;
    } else if (arg == "--record") {
      if (!needs(1)) return std::nullopt;
      options.recordPath = argv[++i];
    } else if (arg == "--replay") {
      if (!needs(1)) return std::nullopt;
      options.replayPath = argv[++i];
    } else if (arg == "--stage") {
      if (!needs(1)) return std::nullopt;
      if (!ParseNumber(argv[++i], options.stage) || options.stage < 0 || options.stage > 9) {
        error = "--stage needs a stage number from 0 to 9, not \"" + std::string(argv[i]) + "\"";
        return std::nullopt;
      }
    } else if (arg == "--trace") {
      if (!needs(1)) return std::nullopt;
      options.tracePath = argv[++i];
    } else if (arg == "--data-dir") {
      if (!needs(1)) return std::nullopt;
      options.dataDir = argv[++i];
    } else if (arg == "--screenshot-at") {
      if (!needs(2)) return std::nullopt;
      if (!ParseNumber(argv[++i], options.screenshotFrame) || options.screenshotFrame < 0) {
        error = "--screenshot-at needs a frame number, not \"" + std::string(argv[i]) + "\"";
        return std::nullopt;
      }
      options.screenshotPath = argv[++i];
    } else {
      error = "unknown option \"" + arg + "\"";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace vq
