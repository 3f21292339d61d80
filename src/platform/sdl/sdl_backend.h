#pragma once
// The real backend: an SDL2 window with an OpenGL 3.3 core context (through libepoxy).
// The game draws in 800 x 480 game units into a picture of the render scale's size
// (WindowSettings::renderScale: fixed, or following the window). A picture of the size
// of the window's drawable is drawn straight into the window; any other is drawn off
// screen and ScreenFlip scales it into the window (aspect kept, black bars). Captures
// have the picture's size.
// Keyboard and pad 1 come from SDL; F12 writes "screenshot-NNNN.png" into the working
// directory; Alt+Enter toggles full screen.
#include <cstdint>
#include <vector>

namespace vq::platform {

// Draw calls issued by the running SDL backend's 2D batcher since it started
// (0 when none runs). For tests and benchmarks.
std::uint64_t SdlDrawCallCount();

// The icon the running SDL backend gave its window last (false when none). For tests.
bool SdlWindowIcon(int& width, int& height, std::vector<std::uint8_t>& rgba);

// Draws what is queued and waits until the GPU has finished every command so far
// (glFinish), so that a benchmark times the rendering and not just its submission.
void SdlFinishGpuWork();

// Counts the pixels that pass the depth test from SdlBeginPixelCount to
// SdlEndPixelCount (an occlusion query; queued drawing is flushed at both ends), so a
// benchmark can say how many screens of pixels each part of a frame writes. 0 when no
// SDL backend runs.
void SdlBeginPixelCount();
std::uint64_t SdlEndPixelCount();

// Whether the running SDL backend draws the picture straight into the window (false when
// none runs).
bool SdlDrawsIntoWindow();
// Tests and benchmarks: with false, the picture is drawn off screen and copied into the
// window even when it has the window's size (the way to compare both). Takes effect at once.
void SdlAllowDirectDrawing(bool allowed);
// Changes the running SDL backend's render scale (as WindowSettings::renderScale; the
// window keeps its size). Takes effect at once.
void SdlSetRenderScale(int scale);
// Pictures the running SDL backend made after its first one (one per window size change).
int SdlPictureRebuilds();

}  // namespace vq::platform
