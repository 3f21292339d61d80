#pragma once
// Keyboard and pad 1. Key codes are USB HID usage numbers (0..255), so backends
// can pass their scan codes through unchanged.
#include <cstdint>

namespace vq {

enum : int {
  KEY_INPUT_A = 4,
  KEY_INPUT_C = 6,
  KEY_INPUT_D = 7,
  KEY_INPUT_Q = 20,
  KEY_INPUT_S = 22,
  KEY_INPUT_V = 25,
  KEY_INPUT_W = 26,
  KEY_INPUT_X = 27,
  KEY_INPUT_Z = 29,
  KEY_INPUT_RETURN = 40,
  KEY_INPUT_ESCAPE = 41,
  KEY_INPUT_BACK = 42,
  KEY_INPUT_TAB = 43,
  KEY_INPUT_SPACE = 44,
  KEY_INPUT_F1 = 58,
  KEY_INPUT_F5 = 62,
  KEY_INPUT_F12 = 69,
  KEY_INPUT_RIGHT = 79,
  KEY_INPUT_LEFT = 80,
  KEY_INPUT_DOWN = 81,
  KEY_INPUT_UP = 82,
  KEY_INPUT_LCONTROL = 224,
  KEY_INPUT_LSHIFT = 225,
  KEY_INPUT_LALT = 226,
  KEY_INPUT_RALT = 230,
};
constexpr int kKeyCount = 256;

// Pad 1 bits. Directions are bits 0 to 3 (d-pad and left stick). The buttons of a
// game controller sit on bits 4 and up:
//   bit 4 A (south)   bit 5 B (east)    bit 6 X (west)    bit 7 Y (north)
//   bit 8 left shoulder   bit 9 right shoulder   bit 10 left trigger   bit 11 right trigger
//   bit 12 start   bit 13 back   bit 14 left stick press   bit 15 right stick press
enum : std::uint32_t {
  PAD_INPUT_DOWN = 1u << 0,
  PAD_INPUT_LEFT = 1u << 1,
  PAD_INPUT_RIGHT = 1u << 2,
  PAD_INPUT_UP = 1u << 3,
  PAD_INPUT_1 = 1u << 4,
  PAD_INPUT_2 = 1u << 5,
  PAD_INPUT_3 = 1u << 6,
  PAD_INPUT_4 = 1u << 7,
  PAD_INPUT_5 = 1u << 8,
  PAD_INPUT_6 = 1u << 9,
  PAD_INPUT_7 = 1u << 10,
  PAD_INPUT_8 = 1u << 11,
  PAD_INPUT_START = 1u << 12,
  PAD_INPUT_BACK = 1u << 13,
  PAD_INPUT_11 = 1u << 14,
  PAD_INPUT_12 = 1u << 15,
};

// Names of the keys a player may give a game button, as config.ini stores them ("Z", "Space",
// "Left Shift", "Keypad 5"): nullptr for a code without a name. Lookup by name ignores case;
// -1 for an unknown name. Escape (quits), F12 (screenshots) and the arrows (directions) have
// names but are reserved: IsBindableKey is false for them.
const char* KeyName(int key);
int KeyFromName(const char* name);
bool IsBindableKey(int key);

// Whole keyboard: keys[k] is 1 while key k is down.
int GetHitKeyStateAll(std::uint8_t keys[kKeyCount]);
int CheckHitKey(int key);
// Pad 1 combined with the keyboard through the key mapping (0 while no window is active).
std::uint32_t GetJoypadInputState();
int GetJoypadNum();
// Pad 1 alone, without the keyboard (for assigning pad buttons).
std::uint32_t GetJoypadPadOnlyState();
// Maps a keyboard key onto the pad-1 bit(s) of padMask, replacing that bit's default key.
// The arrows always drive bits 0 to 3; bits 4 to 15 default to Z X C A S D Q W Return Back.
void SetJoypadInputToKeyInput(std::uint32_t padMask, int key);
// Restores the default mapping.
void ResetJoypadKeyMapping();

// Combines raw pad bits with a keyboard picture through the current mapping.
std::uint32_t CombinePadWithKeyboard(std::uint32_t padBits, const std::uint8_t keys[kKeyCount]);

}  // namespace vq
