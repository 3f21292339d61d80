#pragma once
// Where the 800 x 480 picture lands in the window, and how many pixels it has. Pure
// arithmetic, no GL.
#include "platform/backend.h"

namespace vq::platform {

// A rectangle in window pixels, origin at the top left.
struct presentRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The picture's place in a drawable of drawableWidth x drawableHeight pixels.
//  - Windowed (or full screen entered from a window with Alt+Enter): the picture is
//    scaled to fit with its aspect kept, centred, black bars on the other axis.
//  - Full screen chosen at start-up: the screen mode's settings.width x
//    settings.height screen is fitted into the drawable the same way, and the part
//    of the back buffer given by the display area (settings.displayX1..displayY2)
//    fills it; (0, -60)-(800, 540) letterboxes the picture on 800 x 600, (0, 0)-
//    (800, 480) stretches it. A display area of zero size counts as (0, 0)-(800, 480).
presentRect ComputePresentRect(int drawableWidth, int drawableHeight, const WindowSettings& settings, bool fullScreen);

// The picture's size in pixels: kPictureWidth x kPictureHeight times the render scale.
struct pictureSize {
  int width = 0, height = 0;
  bool operator==(const pictureSize&) const = default;
};

// The size of the picture for a render scale (WindowSettings::renderScale): 1..kMaxRenderScale
// fixed, 0 follows the window: the picture takes the size of its place `rect` in the window
// (ComputePresentRect), kept to the game's aspect (a stretched place gives the largest
// picture of the game's aspect that fits it), never smaller than 800 x 480. Each side is at
// most `maxSide` (the GL limit of a framebuffer), the aspect kept.
pictureSize ComputePictureSize(const presentRect& rect, int renderScale, int maxSide);

}  // namespace vq::platform
