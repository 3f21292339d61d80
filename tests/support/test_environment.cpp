// Linked into every test program: the environment the tests assume, set before main() so
// that SDL and the game programs the tests start see it. No window system and no sound card
// are needed (a developer's own SDL_VIDEODRIVER or SDL_AUDIODRIVER is kept), and the C
// locale: without a Language key in config.ini the game takes the locale's language, and
// the tests expect the game's own default whatever the machine's locale is.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kEnvironmentSet = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("LC_ALL", "C", 1);
  return true;
}();

}  // namespace
