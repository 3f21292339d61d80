#pragma once
// Ending the process. The game ends only through here: -1 on a quit request or a
// platform failure, 0 for Escape and the title's quit item.

namespace vq {

// Runs the exit handler (recording flush, platform shutdown) and ends the process.
[[noreturn]] void ExitGame(int code);
// Work to run once before the process ends (registered by start-up).
void SetExitHandler(void (*handler)());

}  // namespace vq
