#pragma once
// Pad 1 from an SDL game controller: which controller is pad 1 (hot-plug) and how
// its buttons and axes become pad bits.
//
// Bits: d-pad and left stick drive 0 down, 1 left, 2 right, 3 up (stick dead zone
// kStickDeadZone). Buttons, as documented in platform/input.h:
//   4 A (south), 5 B (east), 6 X (west), 7 Y (north), 8 left shoulder, 9 right
//   shoulder, 10 left trigger, 11 right trigger (past kTriggerThreshold), 12 start,
//   13 back, 14 left stick press, 15 right stick press.
#include <cstdint>

struct _SDL_GameController;

namespace vq::platform {

constexpr int kStickDeadZone = 32767 / 3;     // of the axis range -32768..32767
constexpr int kTriggerThreshold = 32767 / 3;  // of the trigger range 0..32767

// A controller's state, independent of SDL (SDL_GameControllerButton and
// SDL_GameControllerAxis order).
struct controllerSnapshot {
  static constexpr int kButtons = 15;  // SDL_CONTROLLER_BUTTON_A .. DPAD_RIGHT
  static constexpr int kAxes = 6;      // LEFTX, LEFTY, RIGHTX, RIGHTY, TRIGGERLEFT, TRIGGERRIGHT
  bool buttons[kButtons]{};
  int axes[kAxes]{};
};

std::uint32_t PadBitsFromSnapshot(const controllerSnapshot& snapshot);

// Keeps one open controller as pad 1; the first one plugged in wins and the next
// one takes over when it goes.
class CPadDevice {
 public:
  // Opens the first controller present (call after SDL_INIT_GAMECONTROLLER).
  void OpenFirst();
  void Close();
  // SDL_CONTROLLERDEVICEADDED carries a device index, ...REMOVED an instance id.
  void OnDeviceAdded(int deviceIndex);
  void OnDeviceRemoved(int instanceId);

  // A button press seen while pumping events counts until the next pump, so a press that
  // begins and ends between two polls (within one frame) is still seen by one poll.
  // SDL_CONTROLLERBUTTONDOWN carries the instance id and the SDL_GameControllerButton.
  void OnButtonDown(int instanceId, int button);
  // Called before each event pump: presses of the previous pump are forgotten.
  void ClearPresses() { presses_ = 0; }

  // The controller's held buttons and stick, with the presses of the last pump.
  std::uint32_t Bits() const;
  bool IsOpen() const { return controller_ != nullptr; }
  // Controllers connected (pad 1 and the others).
  static int Count();

 private:
  _SDL_GameController* controller_ = nullptr;
  int instanceId_ = -1;
  std::uint32_t presses_ = 0;
};

}  // namespace vq::platform
