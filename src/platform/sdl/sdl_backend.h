#pragma once
// The real backend: an SDL2 window with an OpenGL 3.3 core context (through libepoxy).
// The game draws into an 800 x 480 offscreen picture that ScreenFlip scales into the
// window (aspect kept, black bars), so captures do not depend on the window size.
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

}  // namespace vq::platform
