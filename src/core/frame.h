#pragma once
// Frame pacing and the services every scene frame uses.
#include <string>
#include <vector>

#include "core/session.h"

namespace vq {

// The fade (screenFade) and the play clock (playClock, playClockRunning) are fields of the
// session record (core/session.h).

// Waits for the next 1/60 s slot. Targets are absolute inside a cycle of 60
// frames, so a late frame is made up by the next ones; each cycle is anchored
// at the real end of its frame 0, so a long stall is never made up across cycles.
void WaitFrame();
// Forgets the schedule (the next call behaves like the very first one).
void ResetFrameTiming();
// Frames finished since start-up; during a frame, that frame's number counted from 0.
// A frame begins at its input poll (UpdateInput calls BeginFrame), so frame N is the frame
// whose pad word is the Nth of a recording or replay, and it ends at its WaitFrame. A frame
// that ends without waiting (a scene's black last frame is flipped and the scene returns;
// a frame that leaves a map draws and returns) ends when the next frame begins. A
// WaitFrame with no poll since the last frame ended counts as a frame of its own.
long long FrameCount();
// Called by UpdateInput: ends the previous frame if it did not wait, and begins one.
void BeginFrame();

// Draws the black fade box over the picture at alpha `alpha` and switches blending off.
void DrawFadeBox(int alpha);
// The fade of a menu scene, drawn at the end of its frame: while fadingIn, screenFade falls
// by step until 0 (then fadingIn is cleared); once leaving, it rises by step. Returns true
// when the fade-out has reached full black: the black frame is then drawn and flipped,
// and the scene leaves its loop without ending the frame.
bool DrawMenuFade(bool& fadingIn, bool leaving, int step);
// DrawMenuFade without the flip: at full black the black box is drawn and true returned,
// and the frame is not shown (the play scene loads the next map behind it).
bool DrawFadeStep(bool& fadingIn, bool leaving, int step);
// The end of a standard scene frame: the notice of a failed save or config write (see
// core/write_notice.h), ScreenFlip, WaitFrame, ProcessMessage; ends the
// process with exit code -1 when the platform asks to quit.
void EndFrame();

// Development options applied at the end of every frame.
struct frameScreenshot {
  long long frame = 0;  // frames counted from 0; written at the end of that frame
  std::string path;
};
// The hooks run once at the end of every frame (see FrameCount for where a frame ends).
struct frameHooks {
  long long exitAfterFrames = -1;  // end with exit code 0 after this many frames (-1: never)
  // A screenshot that cannot be written completely ends the run with exit code 1.
  std::vector<frameScreenshot> screenshots;
  // Called at the end of every frame with the frames finished, before the exit check (benchmarks).
  void (*afterFrame)(long long frame) = nullptr;
  bool restartAtTitle = false;  // a scene with no successor leads to the title instead of the end
};
frameHooks& FrameHooks();

}  // namespace vq
