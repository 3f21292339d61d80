#pragma once
// The player's settings and config.ini (a plain file under the data root, never looked
// up in archives). Group 0: screen, volumes, stock, difficulty, language; group 1: the
// five button assignments (pad bits in [Key_Config]), the five keyboard keys (key names in
// [Keyboard_Config], a section older versions ignore) and the keyboard mapping.
#include <initializer_list>
#include <string>

#include "core/input.h"
#include "core/session.h"
#include "core/settings.h"

namespace vq {

constexpr int kMaxStock = 20;
constexpr int kMaxRenderScale = 4;  // Graphic_Config.RenderScale: 0 follows the window, 1..4 fixed
constexpr int kMaxDifficulty = 2;
constexpr int kMaxLanguage = 2;
constexpr int kFirstButtonBit = kPadDirectionBits;  // pad bits 0..3 are the directions
constexpr int kLastButtonBit = 31;
constexpr int kDefaultKeyConfig[kButtonCount] = {4, 5, 6, 7, 12};
constexpr int kDefaultKeyboardKeys[kButtonCount] = {29, 27, 6, 25, 44};  // Z, X, C, V, Space
inline constexpr const char* kConfigPath = "config.ini";

// Reads one group of the file at path (relative to the data root). Missing keys, values
// that do not convert completely and a file the INI parser rejects give defaults; out of
// range values are corrected with a warning naming the key. Group 1 also maps the five
// keyboard keys onto the buttons' pad bits; an unknown, reserved or repeated key name gives
// that button its default key (and all five defaults when that would still repeat a key).
void ReadConfig(const std::string& path, int group);
// The language when config.ini has no Language key, from the locale variables LC_ALL,
// LC_MESSAGES and LANG (the first one set and not empty decides): unset, C, POSIX or
// Japanese give 0 (the game's own default), French 2, any other language 1.
int LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);
// Writes one group into the file, keeping every other section and key. The file is written
// to a temporary file and renamed into place; failures keep the old file and are logged.
// An existing file that cannot be read or may not be written is left unchanged (logged):
// its sections could not be kept, or its owner made it read-only.
void WriteConfig(const std::string& path, int group);
// Writes several groups in one replacement of the file, so a crash never leaves some of
// them new and the others old (the options screen saves groups 0 and 1 together).
void WriteConfigGroups(const std::string& path, std::initializer_list<int> groups);
// Maps the keyboard keys of game buttons 0 to 4 (settings.keyboardKeys) onto their pad bits,
// starting from the platform's default mapping.
void ApplyKeyboardMapping();

}  // namespace vq
