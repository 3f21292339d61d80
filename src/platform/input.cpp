#include "platform/input.h"

#include <array>
#include <cstring>

#include "platform/backend.h"
#include "platform/headless/headless_backend.h"

namespace vq {
namespace {

constexpr int kMappedBits = 32;  // any pad bit can carry a key (buttons may be configured up to bit 31)
constexpr int kKeysPerBit = 2;

// Keyboard keys that drive each pad bit; 0 marks an unused slot.
using KeyMap = std::array<std::array<int, kKeysPerBit>, kMappedBits>;

KeyMap DefaultKeyMap() {
  KeyMap map{};
  map[0] = {KEY_INPUT_DOWN, 0};
  map[1] = {KEY_INPUT_LEFT, 0};
  map[2] = {KEY_INPUT_RIGHT, 0};
  map[3] = {KEY_INPUT_UP, 0};
  const int buttonKeys[] = {KEY_INPUT_Z, KEY_INPUT_X, KEY_INPUT_C, KEY_INPUT_A,      KEY_INPUT_S,
                            KEY_INPUT_D, KEY_INPUT_Q, KEY_INPUT_W, KEY_INPUT_RETURN, KEY_INPUT_BACK};
  for (int i = 0; i < 10; ++i) map[4 + i] = {buttonKeys[i], 0};
  return map;
}

KeyMap& Map() {
  static KeyMap map = DefaultKeyMap();
  return map;
}

}  // namespace

int GetHitKeyStateAll(std::uint8_t keys[kKeyCount]) {
  platform::Backend().GetKeys(keys);
  return 0;
}

int CheckHitKey(int key) {
  if (key < 0 || key >= kKeyCount) return 0;
  std::uint8_t keys[kKeyCount];
  platform::Backend().GetKeys(keys);
  return keys[key] ? 1 : 0;
}

std::uint32_t CombinePadWithKeyboard(std::uint32_t padBits, const std::uint8_t keys[kKeyCount]) {
  std::uint32_t word = padBits;
  const KeyMap& map = Map();
  for (int bit = 0; bit < kMappedBits; ++bit) {
    for (int key : map[bit]) {
      if (key > 0 && key < kKeyCount && keys[key]) word |= 1u << bit;
    }
  }
  return word;
}

std::uint32_t GetJoypadInputState() {
  platform::CBackend& backend = platform::Backend();
  if (!backend.IsWindowActive()) return 0;
  std::uint8_t keys[kKeyCount];
  backend.GetKeys(keys);
  return CombinePadWithKeyboard(backend.GetPadBits(), keys);
}

int GetJoypadNum() { return platform::Backend().GetPadCount(); }

std::uint32_t GetJoypadPadOnlyState() {
  platform::CBackend& backend = platform::Backend();
  return backend.IsWindowActive() ? backend.GetPadBits() : 0;
}

void SetJoypadInputToKeyInput(std::uint32_t padMask, int key) {
  for (int bit = 0; bit < kMappedBits; ++bit) {
    if (padMask & (1u << bit)) Map()[bit] = {key, 0};
  }
}

void ResetJoypadKeyMapping() { Map() = DefaultKeyMap(); }

void SetHeadlessKeyState(int key, bool down) {
  if (key >= 0 && key < kKeyCount) platform::HeadlessDevices().keys[key] = down ? 1 : 0;
}

void SetHeadlessPadBits(std::uint32_t bits) { platform::HeadlessDevices().padBits = bits; }

}  // namespace vq
