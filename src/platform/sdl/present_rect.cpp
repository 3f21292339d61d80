/*
 * Works out where the picture goes in a drawable and how many pixels it gets. ComputePresentRect
 * fits either the picture or the full-screen mode into the drawable with its aspect kept, then
 * stretches the display area over that fit. ComputePictureSize turns a render scale, or the size
 * of that place, into picture pixels within a side limit.
 */
#include "platform/sdl/present_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/gl_context.h"

namespace vq::platform {
namespace {

// The largest rectangle of aspect width:height that fits the drawable, centred.
presentRect FitKeepingAspect(int drawableWidth, int drawableHeight, int width, int height) {
  presentRect rect;
  // Any size of zero or less gives the all-zero rectangle.
  if (drawableWidth <= 0 || drawableHeight <= 0 || width <= 0 || height <= 0) return rect;
  const double scale =
      std::min(static_cast<double>(drawableWidth) / width, static_cast<double>(drawableHeight) / height);
  rect.width = static_cast<int>(std::lround(width * scale));
  rect.height = static_cast<int>(std::lround(height * scale));
  // For example, 800 x 480 in 1920 x 1080 gives scale min(2.4, 2.25) = 2.25, so 1800 x 1080 at x
  // 60, y 0.
  rect.x = (drawableWidth - rect.width) / 2;
  rect.y = (drawableHeight - rect.height) / 2;
  return rect;
}

}  // namespace

presentRect ComputePresentRect(int drawableWidth, int drawableHeight, const WindowSettings& settings, bool fullScreen) {
  if (!fullScreen || settings.windowed) {
    return FitKeepingAspect(drawableWidth, drawableHeight, kPictureWidth, kPictureHeight);
  }
  const presentRect screen = FitKeepingAspect(drawableWidth, drawableHeight, settings.width, settings.height);
  int x1 = settings.displayX1, y1 = settings.displayY1, x2 = settings.displayX2, y2 = settings.displayY2;
  // An empty or inverted display area falls back to the whole picture.
  if (x2 <= x1 || y2 <= y1) {
    x1 = 0;
    y1 = 0;
    x2 = kPictureWidth;
    y2 = kPictureHeight;
  }
  // Back-buffer point p lands at screen.x + (p - x1) * screen.width / (x2 - x1).
  const double scaleX = static_cast<double>(screen.width) / (x2 - x1);
  const double scaleY = static_cast<double>(screen.height) / (y2 - y1);
  presentRect rect;
  // A display area starting at y1 = -60 with scaleY 1 puts the picture 60 pixels down.
  rect.x = screen.x + static_cast<int>(std::lround(-x1 * scaleX));
  rect.y = screen.y + static_cast<int>(std::lround(-y1 * scaleY));
  rect.width = static_cast<int>(std::lround(kPictureWidth * scaleX));
  rect.height = static_cast<int>(std::lround(kPictureHeight * scaleY));
  return rect;
}

pictureSize ComputePictureSize(const presentRect& rect, int renderScale, int maxSide) {
  double scale = 1.0;
  if (renderScale >= 1) {
    scale = std::min(renderScale, kMaxRenderScale);
  } else if (rect.width > 0 && rect.height > 0) {
    scale =
        std::min(static_cast<double>(rect.width) / kPictureWidth, static_cast<double>(rect.height) / kPictureHeight);
  }
  // Both the fixed scale and the window-following scale are raised to 1 here, before any side cap.
  scale = std::max(scale, 1.0);
  if (maxSide > 0) {
    // The cap may bring the scale below 1 again; maxSide 400 gives 0.5.
    scale =
        std::min({scale, static_cast<double>(maxSide) / kPictureWidth, static_cast<double>(maxSide) / kPictureHeight});
  }
  pictureSize size;
  // Each side is kept at least one pixel.
  size.width = std::max(1, static_cast<int>(std::lround(kPictureWidth * scale)));
  size.height = std::max(1, static_cast<int>(std::lround(kPictureHeight * scale)));
  return size;
}

}  // namespace vq::platform
