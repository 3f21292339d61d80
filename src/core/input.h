#pragma once
// The one logical pad of the game: pad 1 and the keyboard as one 32-bit word,
// polled once per frame, with per-bit history to tell a new press from a hold.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/session.h"

namespace vq {

// Bit numbers of the pad word: the directions are bits 0..3, the buttons bits 4..31.
inline constexpr int kPadDown = 0, kPadLeft = 1, kPadRight = 2, kPadUp = 3;
inline constexpr int kPadDirectionBits = 4;
// The pad word with only the given bit down (a replay line or a pad source's word).
constexpr std::uint32_t PadMask(int bit) { return 1u << bit; }

// The five game buttons, in the order of settings.keyConfig, which maps each to a pad bit.
enum class gameButton { Decide = 0, Cancel = 1, Button2 = 2, Button3 = 3, Pause = 4 };

// buttonBlocked (the session record, core/session.h): 1 makes pad bit i read as up
// whatever the pad says (set by the scenario player).

// Start-up state: nothing blocked, every bit counted as held, so a button that is
// down at the first poll reads as held until it has been released once.
void ResetInput();
// One poll; called first in every frame. Escape ends the process with exit code 0.
void UpdateInput();
// 0 up (or blocked), 1 newly pressed this frame, 2 held for more than one frame.
int GetButton(int bit);
// The pad bit is newly pressed this frame (GetButton gives 1).
bool Pressed(int bit);
// The pad bit a game button is mapped to (settings.keyConfig).
int PadBit(gameButton button);
// GetButton of the game button's pad bit.
int GetButton(gameButton button);
// The game button is newly pressed this frame: down, not blocked, up at the poll before.
bool Pressed(gameButton button);
// The pad word of the last poll.
std::uint32_t GetPadWord();
// Pad 1 alone, without the keyboard, read now (for assigning pad buttons). While a
// replay runs it is the replayed word of the last poll.
std::uint32_t GetPadOnlyWord();

// The keyboard key newly pressed at the last poll (down now, up at the poll before), the
// lowest code when several are; -1 when none (for assigning keys in the options). Keys down
// at the first poll after ResetInput count as held. Replays do not carry the keyboard: while
// one runs this is -1.
int GetNewKeyPress();

// Recording and replaying the pad word of every poll, so a run can be reproduced: line N
// of a recording (comments and empty lines not counted) is the pad word of frame N (see
// FrameCount in core/frame.h), also while the window is inactive (the 0 it reads).
// Replay files hold one hexadecimal word per line (up to 8 digits, "0x" allowed; text that
// is no number reads as 0 with a warning); lines starting with '#' are comments. When a
// replay runs out, the pad reads 0 from then on. Both return false (logged) when the file
// cannot be used. A replay is refused whole when it is not a regular file (a folder, FIFO or
// device), holds more than kMaxReplayFrames words, a line longer than kMaxReplayLineLength
// characters or a number of more than kMaxPadWordDigits digits. A recording holds exactly
// the words polled, replayed ones included, whether or not a replay runs; it replaces only a
// regular file (a link, device or folder at the path is refused at the start) and is
// written at exit through a temporary file of a unique name; a recording that cannot be
// written completely is logged and makes the exit status 1 (MarkOutputFailed).
inline constexpr std::size_t kMaxReplayFrames = std::size_t{60} * 60 * 60 * 10;  // 10 hours at 60 Hz
inline constexpr std::size_t kMaxPadWordDigits = 8;
inline constexpr std::size_t kMaxReplayLineLength = 128;
bool StartInputRecording(const std::string& path);
bool StartInputReplay(const std::string& path);
// Writes out a recording (called at exit).
void FinishInputRecording();
// Returns to live input.
void StopInputReplay();

// A program that plays (the autopilot): when set, it is asked for the pad word of every
// poll instead of the devices; a replay still wins, and a recording records its words,
// so an autopiloted run can be replayed frame for frame. Empty: the devices again.
using padSource = std::function<std::uint32_t()>;
void SetPadSource(padSource source);

}  // namespace vq
