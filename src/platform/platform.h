#pragma once
// Window, frame, timing and process services. Game code reaches the backend only
// through these functions and the other headers of this folder. Functions return
// 0 on success and -1 on failure where a result is given, as the game expects.
#include <cstdint>
#include <string>
#include <vector>

namespace vq {

enum class BackendKind { Sdl, Headless };

// Settings taken before PlatformInit.
void SetBackendKind(BackendKind kind);
BackendKind GetBackendKind();
void SetMainWindowText(const std::string& title);
// Windowed: an 800 x 480 window. Full screen: an 800 x 600 mode.
void ChangeWindowMode(bool windowed);
void SetGraphMode(int width, int height, int colourBits, int refreshRate);
// Part of the 800 x 600 full-screen back buffer shown on the screen: (0, -60)-(800, 540)
// letterboxes the 800 x 480 picture, (0, 0)-(800, 480) stretches it.
void SetGraphDisplayArea(int x1, int y1, int x2, int y2);
void SetWaitVSyncFlag(bool wait);
// Pixels of the picture per game unit: 0 follows the window (the picture takes the size it
// is shown at), 1 draws 800 x 480 pixels (the default), 2..4 that many times more on each
// side. Game coordinates stay 800 x 480 at every scale. Values outside 0..4 count as 0.
void SetRenderScale(int scale);
// Pixels per game unit of the picture drawn now (1 headless).
float GetRenderScale();
// Kept for the start-up sequence: the game always runs while its window is inactive.
void SetAlwaysRunFlag(bool alwaysRun);

// Makes the picture at the content path (found in the archives like any content file) the
// window's icon; call after PlatformInit and the archive settings. 0 on success, -1 when
// there is no such picture (a debug line only: the window keeps the system's icon).
int SetWindowIcon(const std::string& path);

// Opens the window (or the headless stand-in). 0 on success, -1 on failure.
int PlatformInit();
// Closes everything; safe to call when never initialised.
void PlatformEnd();
bool PlatformIsInitialised();

// Frame.
int ClearDrawScreen();
int ScreenFlip();
// Pumps window events; -1 once the window was closed or a quit was requested.
int ProcessMessage();
void RequestQuit();
// From now on SIGINT and SIGTERM ask the game to quit as closing the window does: the next
// ProcessMessage returns -1.
void CatchTerminationSignals();
void SetBackgroundColor(int r, int g, int b);
// Clips all drawing to the rectangle (screen pixels, x2/y2 exclusive).
int SetDrawArea(int x1, int y1, int x2, int y2);
// Switches full screen on or off while running (Alt+Enter).
void ToggleFullScreen();

// Window activation: flag and a callback called on the game thread from inside
// ProcessMessage/ScreenFlip whenever the active state changes.
int GetWindowActiveFlag();
using ActiveStateCallback = int (*)(int active, void* userData);
void SetActiveStateChangeCallBackFunction(ActiveStateCallback callback, void* userData);

// Milliseconds from the platform clock, masked to 31 bits. The headless backend
// runs a virtual clock that only moves when the game sleeps or advances it.
int GetNowCount();
void SleepMilliseconds(int milliseconds);
// Headless only: moves the virtual clock (tests use it to simulate slow frames).
void AdvanceVirtualClock(int milliseconds);

// A modal message for the player (also written to the log).
void ShowMessageBox(const std::string& caption, const std::string& text);

// Reads the current back-buffer picture as RGBA rows, top row first, at the picture's size
// (800 x 480 times the render scale).
bool CaptureScreen(std::vector<std::uint8_t>& rgba, int& width, int& height);
// The picture of the frame being drawn stays readable after its ScreenFlip (a picture drawn
// straight into the window is otherwise gone once shown); for screenshots of a frame.
void KeepFrameForCapture();
// Screenshots (SaveScreenPng, F12) are resampled to width x height pixels; 0 x 0 keeps the
// picture's size.
void SetScreenshotSize(int width, int height);
// Writes the current picture as PNG; 0 on success.
int SaveScreenPng(const std::string& path);

}  // namespace vq
