#include "core/frame.h"

#include "core/exit.h"
#include "core/write_notice.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/memory_use.h"
#include "platform/platform.h"

namespace vq {

namespace {

struct FrameTiming {
  int frameIndex = 0;      // 0..59
  int cycleStart = 0;      // ms at the end of the cycle's frame 0
  int lastFrameEnd = 0;    // ms at the end of the previous frame; 0 before the first
  long long frames = 0;    // frames finished
  bool frameOpen = false;  // a poll began a frame that has not ended yet
};

FrameTiming timing;
frameHooks hooks;

// A frame to be written keeps its picture past its flip (see KeepFrameForCapture).
void KeepPictureOfNextFrame() {
  for (const frameScreenshot& shot : hooks.screenshots) {
    if (shot.frame == timing.frames) KeepFrameForCapture();
  }
}

void RunFrameHooks() {
  for (const frameScreenshot& shot : hooks.screenshots) {
    // The frame just flipped is still in the back buffer of both backends.
    if (timing.frames == shot.frame + 1 && SaveScreenPng(shot.path) != 0) ExitGame(1);
  }
  if (hooks.afterFrame) hooks.afterFrame(timing.frames);
  if (hooks.exitAfterFrames >= 0 && timing.frames >= hooks.exitAfterFrames) {
    LogInfo("ran %lld frames; ending", timing.frames);
    platform::LogMemoryCheckpoint("the end");
    ExitGame(0);
  }
}

// The frame just finished: the hooks see its picture (the last one flipped, or drawn when
// the frame ended without a flip).
void FinishFrame() {
  timing.frameOpen = false;
  ++timing.frames;
  RunFrameHooks();
  KeepPictureOfNextFrame();
}

}  // namespace

frameHooks& FrameHooks() { return hooks; }

void WaitFrame() {
  const int now = GetNowCount();
  int wait = 0;
  if (timing.frameIndex != 0) {
    const int target = static_cast<int>(timing.frameIndex * 1000.0 * 0.016666666666666666 + timing.cycleStart);
    wait = target - now;
  } else if (timing.lastFrameEnd != 0) {
    wait = timing.cycleStart + 1000 - now;
  }
  if (wait > 0) SleepMilliseconds(wait);
  const int end = GetNowCount();
  if (timing.frameIndex == 0) timing.cycleStart = end;
  timing.lastFrameEnd = end;
  timing.frameIndex = (timing.frameIndex + 1) % 60;
  if (playClockRunning) playClock += 1;
  FinishFrame();
}

void BeginFrame() {
  if (timing.frameOpen) FinishFrame();
  if (timing.frames == 0) KeepPictureOfNextFrame();
  timing.frameOpen = true;
}

void ResetFrameTiming() {
  const long long frames = timing.frames;
  const bool frameOpen = timing.frameOpen;
  timing = FrameTiming{};
  timing.frames = frames;
  timing.frameOpen = frameOpen;
}

long long FrameCount() { return timing.frames; }

void DrawFadeBox(int alpha) {
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
  DrawBox(0, 0, 800, 480, GetColor(0, 0, 0), true);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
}

bool DrawMenuFade(bool& fadingIn, bool leaving, int step) {
  if (!DrawFadeStep(fadingIn, leaving, step)) return false;
  ScreenFlip();
  return true;
}

bool DrawFadeStep(bool& fadingIn, bool leaving, int step) {
  if (fadingIn) {
    screenFade -= step;
    if (screenFade <= 0) {
      screenFade = 0;
      fadingIn = false;
    }
    DrawFadeBox(screenFade);
  } else if (leaving) {
    screenFade += step;
    if (screenFade >= 255) {
      screenFade = 255;
      DrawFadeBox(255);
      return true;
    }
    DrawFadeBox(screenFade);
  }
  return false;
}

void EndFrame() {
  DrawWriteNotice();  // a failed save or config write, over whatever this frame shows
  ScreenFlip();
  WaitFrame();
  if (ProcessMessage() == -1) ExitGame(-1);
}

}  // namespace vq
