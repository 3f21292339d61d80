#include "core/config.h"

#include <unistd.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/safe_write.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"

namespace vq {

namespace {

namespace pt = boost::property_tree;

// The tree of the file, empty when it is missing or cannot be read (then `readable` is
// false for an existing file) or the parser rejects it.
pt::ptree ParseConfigFile(const std::string& fsPath, bool* readable = nullptr) {
  pt::ptree tree;
  if (readable) *readable = true;
  std::error_code error;
  if (!std::filesystem::exists(fsPath, error)) return tree;
  // A file far past any real config.ini is not read at all (nor replaced by a write).
  const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
  const std::int64_t limit = EffectiveSizeLimit(kMaxConfigFileBytes);
  if (!error && size > static_cast<std::uintmax_t>(limit)) {
    LogWarning("%s: refused, %s; defaults used", fsPath.c_str(),
               SizeLimitText(static_cast<std::int64_t>(size), limit).c_str());
    if (readable) *readable = false;
    return tree;
  }
  std::ifstream in;
  if (MayReadFile(fsPath)) in.open(fsPath, std::ios::binary);
  if (!in.is_open()) {
    LogWarning("%s: the file is not readable; defaults used", fsPath.c_str());
    if (readable) *readable = false;
    return tree;
  }
  // Read at most one byte past the limit, so a file that grew meanwhile is refused too.
  std::string text(static_cast<std::size_t>(limit) + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > static_cast<std::size_t>(limit)) {
    LogWarning("%s: refused, longer than %lld bytes; defaults used", fsPath.c_str(), static_cast<long long>(limit));
    if (readable) *readable = false;
    return tree;
  }
  // Editors may start the file with a UTF-8 byte-order mark; it is not part of the first line.
  std::istringstream body(text.substr(Utf8ByteOrderMarkLength(text)));
  try {
    pt::read_ini(body, tree);
  } catch (const pt::ptree_error& e) {
    LogWarning("%s: not a valid INI file (%s); defaults used", fsPath.c_str(), e.what());
    tree.clear();
  }
  return tree;
}

template <typename T>
T Read(const pt::ptree& tree, const char* key, T fallback) {
  // The translators accept only text that converts completely ("12abc" fails), booleans as
  // 0, 1, true or false.
  return tree.get_optional<T>(pt::ptree::path_type(key, '.')).value_or(fallback);
}

// The value kept within lo..hi; a value outside is reported with the file and key.
int Clamp(const std::string& fsPath, const char* key, int v, int lo, int hi) {
  const int kept = v < lo ? lo : v > hi ? hi : v;
  if (kept != v) LogWarning("%s: %s = %d is outside %d..%d; %d used", fsPath.c_str(), key, v, lo, hi, kept);
  return kept;
}

const char* const kKeyConfigKeys[kButtonCount] = {"Key_Config.0", "Key_Config.1", "Key_Config.2", "Key_Config.3",
                                                  "Key_Config.4"};
static_assert(kDefaultKeyboardKeys[0] == KEY_INPUT_Z && kDefaultKeyboardKeys[1] == KEY_INPUT_X &&
              kDefaultKeyboardKeys[2] == KEY_INPUT_C && kDefaultKeyboardKeys[3] == KEY_INPUT_V &&
              kDefaultKeyboardKeys[4] == KEY_INPUT_SPACE);

const char* const kKeyboardKeys[kButtonCount] = {"Keyboard_Config.0", "Keyboard_Config.1", "Keyboard_Config.2",
                                                 "Keyboard_Config.3", "Keyboard_Config.4"};

// The five keyboard keys of [Keyboard_Config]: a missing key is the default silently, a
// name that is unknown, reserved or already taken by an earlier button the default with a
// warning; when a default is itself taken, all five defaults.
void ReadKeyboardKeys(const pt::ptree& tree, const std::string& fsPath, int keys[kButtonCount]) {
  for (int i = 0; i < kButtonCount; ++i) {
    keys[i] = kDefaultKeyboardKeys[i];
    const auto text = tree.get_optional<std::string>(pt::ptree::path_type(kKeyboardKeys[i], '.'));
    if (!text) continue;
    const int key = KeyFromName(text->c_str());
    const char* problem = nullptr;
    if (key < 0) {
      problem = "is not a key name";
    } else if (!IsBindableKey(key)) {
      problem = "is reserved (Escape, F5, F12 and the arrows)";
    } else {
      for (int j = 0; j < i; ++j) {
        if (keys[j] == key) problem = "is already given to an earlier button";
      }
    }
    if (problem) {
      LogWarning("%s: [Keyboard_Config] %d = \"%s\" %s; default key %s used", fsPath.c_str(), i, text->c_str(), problem,
                 KeyName(kDefaultKeyboardKeys[i]));
    } else {
      keys[i] = key;
    }
  }
  for (int i = 0; i < kButtonCount; ++i) {
    for (int j = 0; j < i; ++j) {
      if (keys[i] != keys[j]) continue;
      LogWarning("%s: [Keyboard_Config] gives %s to two buttons; the default keys are used", fsPath.c_str(),
                 KeyName(keys[i]));
      for (int k = 0; k < kButtonCount; ++k) keys[k] = kDefaultKeyboardKeys[k];
      return;
    }
  }
}

}  // namespace

int LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // The first variable set and not empty decides, as for the C library's messages.
  const char* locale = nullptr;
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale) return 0;
  const std::string_view name(locale);
  const std::string_view code = name.substr(0, name.find_first_of("_.@"));
  if (code == "C" || code == "POSIX" || code == "ja") return 0;
  return code == "fr" ? 2 : 1;
}

void ReadConfig(const std::string& path, int group) {
  std::string fsPath;
  pt::ptree tree;
  if (ResolvePlainPath(path, fsPath)) tree = ParseConfigFile(fsPath);
  gameSettings& s = settings;
  if (group == 0) {
    s.fullScreen = Read(tree, "Window_Config.FullScreen", false);
    s.cinemaScope = Read(tree, "Window_Config.CinemaScope", true);
    s.stock = Read(tree, "Game_Config.Stock", 3);
    s.bgmPercent = Read(tree, "Game_Config.BGM", 40);
    s.sePercent = Read(tree, "Game_Config.SE", 60);
    s.voicePercent = Read(tree, "Game_Config.Voice", 60);
    s.vsync = Read(tree, "Graphic_Config.vsync", 1);
    s.renderScale = Read(tree, "Graphic_Config.RenderScale", 0);
    s.difficulty = Read(tree, "Game_Config.Difficulty", 1);
    // Without a Language key the system's locale chooses (the options screen never writes one).
    const bool hasLanguage = tree.get_child_optional(pt::ptree::path_type("Game_Config.Language", '.')).has_value();
    const int localeLanguage =
        hasLanguage ? 0 : LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    s.language = Read(tree, "Game_Config.Language", localeLanguage);
    if (!hasLanguage) {
      LogDebug("%s has no Language: %s, from the system's locale", kConfigPath,
               s.language == 0   ? "Japanese (0)"
               : s.language == 1 ? "English (1)"
                                 : "French (2)");
    }
    s.stock = Clamp(fsPath, "Game_Config.Stock", s.stock, 0, kMaxStock);
    s.bgmPercent = Clamp(fsPath, "Game_Config.BGM", s.bgmPercent, 0, 100);
    s.sePercent = Clamp(fsPath, "Game_Config.SE", s.sePercent, 0, 100);
    s.voicePercent = Clamp(fsPath, "Game_Config.Voice", s.voicePercent, 0, 100);
    s.bgmVolume = s.bgmPercent * 0.01;
    s.seVolume = s.sePercent * 0.01;
    s.voiceVolume = s.voicePercent * 0.01;
    s.vsync = Clamp(fsPath, "Graphic_Config.vsync", s.vsync, 0, 1);
    s.renderScale = Clamp(fsPath, "Graphic_Config.RenderScale", s.renderScale, 0, kMaxRenderScale);
    s.difficulty = Clamp(fsPath, "Game_Config.Difficulty", s.difficulty, 0, kMaxDifficulty);
    s.language = Clamp(fsPath, "Game_Config.Language", s.language, 0, kMaxLanguage);
  } else if (group == 1) {
    for (int i = 0; i < kButtonCount; ++i) {
      int bit = Read(tree, kKeyConfigKeys[i], kDefaultKeyConfig[i]);
      if (bit < kFirstButtonBit || bit > kLastButtonBit) {
        LogWarning("%s: %s = %d is not a pad button bit (%d..%d); %d used", fsPath.c_str(), kKeyConfigKeys[i], bit,
                   kFirstButtonBit, kLastButtonBit, kDefaultKeyConfig[i]);
        bit = kDefaultKeyConfig[i];
      }
      s.keyConfig[i] = bit;
    }
    ReadKeyboardKeys(tree, fsPath, s.keyboardKeys);
    ApplyKeyboardMapping();
  }
}

void ApplyKeyboardMapping() {
  ResetJoypadKeyMapping();
  for (int i = 0; i < kButtonCount; ++i) {
    SetJoypadInputToKeyInput(1u << settings.keyConfig[i], settings.keyboardKeys[i]);
  }
}

void WriteConfig(const std::string& path, int group) { WriteConfigGroups(path, {group}); }

void WriteConfigGroups(const std::string& path, std::initializer_list<int> groups) {
  std::string fsPath;
  if (!ResolvePlainPath(path, fsPath)) return;
  bool readable = true;
  pt::ptree tree = ParseConfigFile(fsPath, &readable);
  // Writing the tree of a file that could not be read would drop every section in it.
  if (!readable) {
    LogWarning("%s: settings not written, the file is not readable", fsPath.c_str());
    return;
  }
  const gameSettings& s = settings;
  for (int group : groups) {
    if (group == 0) {
      tree.put(pt::ptree::path_type("Game_Config.Stock", '.'), s.stock);
      tree.put(pt::ptree::path_type("Game_Config.BGM", '.'), s.bgmPercent);
      tree.put(pt::ptree::path_type("Game_Config.SE", '.'), s.sePercent);
      tree.put(pt::ptree::path_type("Game_Config.Voice", '.'), s.voicePercent);
      tree.put(pt::ptree::path_type("Game_Config.Difficulty", '.'), s.difficulty);
    } else if (group == 1) {
      for (int i = 0; i < kButtonCount; ++i) tree.put(pt::ptree::path_type(kKeyConfigKeys[i], '.'), s.keyConfig[i]);
      for (int i = 0; i < kButtonCount; ++i) {
        const char* name = KeyName(s.keyboardKeys[i]);
        tree.put(pt::ptree::path_type(kKeyboardKeys[i], '.'),
                 std::string(name ? name : KeyName(kDefaultKeyboardKeys[i])));
      }
    } else {
      return;
    }
  }
  std::ostringstream text;
  try {
    pt::write_ini(text, tree);
  } catch (const pt::ptree_error& e) {
    LogWarning("%s: settings not written (%s)", fsPath.c_str(), e.what());
    return;
  }
  WriteFileReplacing(fsPath, text.str());
}

}  // namespace vq
