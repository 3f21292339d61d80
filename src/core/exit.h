#pragma once
// Ending the process. The game ends only through here: -1 on a quit request or a
// platform failure, 0 for Escape and the title's quit item.

namespace vq {

// Runs the exit handler (recording flush, platform shutdown) and ends the process.
[[noreturn]] void ExitGame(int code);
// Work to run once before the process ends (registered by start-up).
void SetExitHandler(void (*handler)());
// An output the run was asked for (a trace, an input recording, a screenshot) could not be
// written completely; the reason is logged by the caller. A run that would end with code 0
// ends with 1 instead; a quit request or failure (-1) keeps its code.
void MarkOutputFailed();
bool OutputFailed();

}  // namespace vq
