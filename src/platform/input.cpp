/*
 * Turns backend key and pad state into the game's pad-1 word. A 32-entry map holds up to two
 * keyboard keys per pad bit, and CombinePadWithKeyboard ORs into the raw pad bits every bit whose
 * key is down. The map starts with the arrows on bits 0 to 3 and ten keys on bits 4 to 13.
 * SetJoypadInputToKeyInput rebinds entries and ResetJoypadKeyMapping restores the defaults. Key
 * names for config files come from a fixed table searched in both directions.
 */
#include "platform/input.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/backend.h"

namespace vq {
namespace {

constexpr int kMappedBits = 32;  // any pad bit can carry a key (buttons may be configured up to bit 31)
constexpr int kKeysPerBit = 2;

// Keyboard keys that drive each pad bit; 0 marks an unused slot.
using KeyMap = std::array<std::array<int, kKeysPerBit>, kMappedBits>;

// Bits 14 to 31 start with no key. Button keys fill bits 4 to 13 in buttonKeys order, so Z drives
// bit 4 and Back drives bit 13.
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

// Built on first use and shared by every caller until reset.
KeyMap& Map() {
  static KeyMap map = DefaultKeyMap();
  return map;
}

// USB HID usage numbers of the named keys.
struct keyNameEntry {
  int key;
  const char* name;
};
// Both lookups scan this table in order and return the first match.
constexpr keyNameEntry kKeyNames[] = {
    {4, "A"},
    {5, "B"},
    {6, "C"},
    {7, "D"},
    {8, "E"},
    {9, "F"},
    {10, "G"},
    {11, "H"},
    {12, "I"},
    {13, "J"},
    {14, "K"},
    {15, "L"},
    {16, "M"},
    {17, "N"},
    {18, "O"},
    {19, "P"},
    {20, "Q"},
    {21, "R"},
    {22, "S"},
    {23, "T"},
    {24, "U"},
    {25, "V"},
    {26, "W"},
    {27, "X"},
    {28, "Y"},
    {29, "Z"},
    {30, "1"},
    {31, "2"},
    {32, "3"},
    {33, "4"},
    {34, "5"},
    {35, "6"},
    {36, "7"},
    {37, "8"},
    {38, "9"},
    {39, "0"},
    {40, "Return"},
    {41, "Escape"},
    {42, "Backspace"},
    {43, "Tab"},
    {44, "Space"},
    {45, "-"},
    {46, "="},
    {47, "["},
    {48, "]"},
    {49, "\\"},
    {51, ";"},
    {52, "'"},
    {53, "`"},
    {54, ","},
    {55, "."},
    {56, "/"},
    {58, "F1"},
    {59, "F2"},
    {60, "F3"},
    {61, "F4"},
    {62, "F5"},
    {63, "F6"},
    {64, "F7"},
    {65, "F8"},
    {66, "F9"},
    {67, "F10"},
    {68, "F11"},
    {69, "F12"},
    {73, "Insert"},
    {74, "Home"},
    {75, "Page Up"},
    {76, "Delete"},
    {77, "End"},
    {78, "Page Down"},
    {79, "Right"},
    {80, "Left"},
    {81, "Down"},
    {82, "Up"},
    {84, "Keypad /"},
    {85, "Keypad *"},
    {86, "Keypad -"},
    {87, "Keypad +"},
    {88, "Keypad Enter"},
    {89, "Keypad 1"},
    {90, "Keypad 2"},
    {91, "Keypad 3"},
    {92, "Keypad 4"},
    {93, "Keypad 5"},
    {94, "Keypad 6"},
    {95, "Keypad 7"},
    {96, "Keypad 8"},
    {97, "Keypad 9"},
    {98, "Keypad 0"},
    {99, "Keypad ."},
    {224, "Left Ctrl"},
    {225, "Left Shift"},
    {226, "Left Alt"},
    {228, "Right Ctrl"},
    {229, "Right Shift"},
    {230, "Right Alt"},
};

}  // namespace

const char* KeyName(int key) {
  for (const keyNameEntry& entry : kKeyNames) {
    if (entry.key == key) return entry.name;
  }
  return nullptr;
}

// Lengths are compared before characters, and characters are compared after tolower, so "left
// shift" finds 225. A null or unknown name gives -1.
int KeyFromName(const char* name) {
  if (!name) return -1;
  const std::size_t length = std::strlen(name);
  for (const keyNameEntry& entry : kKeyNames) {
    if (std::strlen(entry.name) != length) continue;
    bool same = true;
    for (std::size_t i = 0; i < length && same; ++i) {
      same =
          std::tolower(static_cast<unsigned char>(entry.name[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    }
    if (same) return entry.key;
  }
  return -1;
}

// Only a named key can be bound, and reserved keys are then excluded.
bool IsBindableKey(int key) {
  if (!KeyName(key)) return false;
  // Escape quits, F5 reloads content under --watch, F12 takes screenshots, arrows move.
  return key != KEY_INPUT_ESCAPE && key != KEY_INPUT_F5 && key != KEY_INPUT_F12 && key != KEY_INPUT_RIGHT &&
         key != KEY_INPUT_LEFT && key != KEY_INPUT_DOWN && key != KEY_INPUT_UP;
}

int GetHitKeyStateAll(std::uint8_t keys[kKeyCount]) {
  platform::Backend().GetKeys(keys);
  return 0;
}

// Codes outside 0..255 read as not pressed; the whole keyboard is fetched even for one key.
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
      // Slots holding 0 or a code past 255 are skipped. With the default map and Z (29) held, bit
      // 4 is set, which is PAD_INPUT_1.
      if (key > 0 && key < kKeyCount && keys[key]) word |= 1u << bit;
    }
  }
  return word;
}

std::uint32_t GetJoypadInputState() {
  platform::CBackend& backend = platform::Backend();
  // While the window is inactive, neither the pad nor the keyboard is read, so the game sees no
  // input.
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
    // Each set bit of padMask gets key as its only key, dropping the earlier one; for example,
    // mask 0x30 binds bits 4 and 5 together. Bindings of the same key on other bits stay.
    if (padMask & (1u << bit)) Map()[bit] = {key, 0};
  }
}

void ResetJoypadKeyMapping() { Map() = DefaultKeyMap(); }

}  // namespace vq
