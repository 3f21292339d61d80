#pragma once

namespace vq {

// The whole process: start-up, then the scene loop. Returns only for --help or a bad option.
int RunGame(int argc, char** argv);

// The window's icon, a content picture (also found in the archives).
inline constexpr const char* kWindowIconPath = "data\\system\\icon.png";

// Platform set-up from the configuration: window, screen mode, 3D defaults, archives.
// Returns 0, or -1 when the platform cannot start.
int SetupPlatform();

}  // namespace vq
