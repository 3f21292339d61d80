#pragma once
// A failed save or config write shown to the player: a dark band at the foot of the screen
// naming the file, drawn by EndFrame over whatever screen comes next, for
// kWriteNoticeFrames frames. Each failure is shown once (see TakeWriteFailure); several
// waiting failures are shown one after another.
#include <string>

namespace vq {

constexpr int kWriteNoticeFrames = 240;  // 4 s at 60 frames per second
// The band: the bottom 28 pixels of the 800 x 480 picture.
constexpr int kWriteNoticeTop = 452;
constexpr int kWriteNoticeBottom = 480;

// The text shown for a file that could not be written (its name without folders), in the
// given language (settings.language when -1), as code page 932 bytes.
std::string WriteNoticeText(const std::string& path, int language = -1);
// Puts the glyphs of the notice's words into the glyph atlas (the scene loop calls it as
// each screen starts, while the screen is black, once the first frame has been shown); the
// file name, and the words of a notice before then, are rasterised when shown.
void PrepareWriteNotice();
// Draws the notice of this frame, if any, and counts its frame (EndFrame, before the flip).
void DrawWriteNotice();
// Forgets the notice being shown (tests; failures not yet shown stay waiting).
void ResetWriteNotice();

}  // namespace vq
