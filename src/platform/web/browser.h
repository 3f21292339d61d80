#pragma once
// What the browser build needs of the page it runs in (Emscripten only).

namespace vq::platform::web {

// Hands control back to the browser until its next turn, so that the canvas is shown and
// input, audio and timers are served. The game's loop blocks; Asyncify unwinds it here and
// resumes it where it was.
void YieldToBrowser();

}  // namespace vq::platform::web
