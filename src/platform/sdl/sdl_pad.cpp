/*
 * Turns SDL game controller state into pad bits and keeps one opened controller as pad 1.
 * PadBitsFromSnapshot maps a snapshot to bits through kButtonBits plus stick and trigger
 * thresholds. CPadDevice::Bits reads the live controller into a fresh snapshot on each call and
 * ORs in the presses OnButtonDown collected during the last pump. Device events call OnDeviceAdded
 * and OnDeviceRemoved, and removing pad 1 closes it and reopens the first controller still
 * present.
 */
#include "platform/sdl/sdl_pad.h"

#include <SDL2/SDL.h>

#include "platform/input.h"
#include "platform/log.h"

namespace vq::platform {
namespace {

// These asserts tie the snapshot arrays to SDL's enum order, so indexing buttons and axes by SDL
// enum values stays in bounds.
static_assert(controllerSnapshot::kButtons == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);
static_assert(controllerSnapshot::kAxes == SDL_CONTROLLER_AXIS_MAX);

struct buttonBit {
  SDL_GameControllerButton button;
  std::uint32_t bit;
};

// Each SDL button sets one bit. The d-pad entries share their bits with the left stick, so either
// one sets the direction.
constexpr buttonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_INPUT_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_INPUT_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_INPUT_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_INPUT_UP},
    {SDL_CONTROLLER_BUTTON_A, PAD_INPUT_1},
    {SDL_CONTROLLER_BUTTON_B, PAD_INPUT_2},
    {SDL_CONTROLLER_BUTTON_X, PAD_INPUT_3},
    {SDL_CONTROLLER_BUTTON_Y, PAD_INPUT_4},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_INPUT_5},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_INPUT_6},
    {SDL_CONTROLLER_BUTTON_START, PAD_INPUT_START},
    {SDL_CONTROLLER_BUTTON_BACK, PAD_INPUT_BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_INPUT_11},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_INPUT_12},
};

}  // namespace

std::uint32_t PadBitsFromSnapshot(const controllerSnapshot& snapshot) {
  std::uint32_t bits = 0;
  for (const buttonBit& entry : kButtonBits) {
    if (snapshot.buttons[entry.button]) bits |= entry.bit;
  }
  // Each axis is tested on its own, so a diagonal sets two bits. For example, y = 20000 is above
  // 10922 (32767 / 3), so it sets down.
  const int x = snapshot.axes[SDL_CONTROLLER_AXIS_LEFTX], y = snapshot.axes[SDL_CONTROLLER_AXIS_LEFTY];
  if (y > kStickDeadZone) bits |= PAD_INPUT_DOWN;
  if (y < -kStickDeadZone) bits |= PAD_INPUT_UP;
  if (x < -kStickDeadZone) bits |= PAD_INPUT_LEFT;
  if (x > kStickDeadZone) bits |= PAD_INPUT_RIGHT;
  if (snapshot.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] > kTriggerThreshold) bits |= PAD_INPUT_7;
  if (snapshot.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] > kTriggerThreshold) bits |= PAD_INPUT_8;
  return bits;
}

void CPadDevice::OpenFirst() {
  // The loop stops once a controller opens. OnDeviceAdded skips devices that are not game
  // controllers.
  for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) OnDeviceAdded(i);
}

void CPadDevice::Close() {
  if (controller_) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  instanceId_ = -1;
}

void CPadDevice::OnDeviceAdded(int deviceIndex) {
  // A controller plugged in while one is already open is ignored. It can only become pad 1 through
  // OpenFirst after a removal.
  if (controller_ || !SDL_IsGameController(deviceIndex)) return;
  controller_ = SDL_GameControllerOpen(deviceIndex);
  if (!controller_) {
    LogWarning("game controller %d could not be opened: %s", deviceIndex, SDL_GetError());
    return;
  }
  instanceId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
  const char* name = SDL_GameControllerName(controller_);
  LogInfo("pad 1 is the game controller \"%s\"", name ? name : "(unnamed)");
}

void CPadDevice::OnDeviceRemoved(int instanceId) {
  // Removal events for any other controller leave pad 1 untouched.
  if (!controller_ || instanceId != instanceId_) return;
  LogInfo("pad 1 was disconnected");
  Close();
  OpenFirst();
}

void CPadDevice::OnButtonDown(int instanceId, int button) {
  if (!controller_ || instanceId != instanceId_) return;
  for (const buttonBit& entry : kButtonBits) {
    // Buttons not in kButtonBits, such as the guide button, set no bit.
    if (entry.button == button) presses_ |= entry.bit;
  }
}

std::uint32_t CPadDevice::Bits() const {
  if (!controller_) return 0;
  controllerSnapshot snapshot;
  for (int b = 0; b < controllerSnapshot::kButtons; ++b) {
    snapshot.buttons[b] = SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)) != 0;
  }
  for (int a = 0; a < controllerSnapshot::kAxes; ++a) {
    snapshot.axes[a] = SDL_GameControllerGetAxis(controller_, static_cast<SDL_GameControllerAxis>(a));
  }
  return PadBitsFromSnapshot(snapshot) | presses_;
}

// This counts every connected game controller, whether or not pad 1 is open.
int CPadDevice::Count() {
  int count = 0;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) ++count;
  }
  return count;
}

}  // namespace vq::platform
