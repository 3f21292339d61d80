#include "core/config.h"

#include <unistd.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/safe_write.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"

namespace vq {

gameSettings settings;

namespace {

namespace pt = boost::property_tree;

// The tree of the file, empty when it is missing or cannot be read (then `readable` is
// false for an existing file) or the parser rejects it.
pt::ptree ParseConfigFile(const std::string& fsPath, bool* readable = nullptr) {
  pt::ptree tree;
  if (readable) *readable = true;
  std::error_code error;
  if (!std::filesystem::exists(fsPath, error)) return tree;
  std::ifstream in;
  if (MayReadFile(fsPath)) in.open(fsPath, std::ios::binary);
  if (!in.is_open()) {
    LogWarning("%s: the file is not readable; defaults used", fsPath.c_str());
    if (readable) *readable = false;
    return tree;
  }
  try {
    pt::read_ini(in, tree);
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

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

const char* const kKeyConfigKeys[kButtonCount] = {"Key_Config.0", "Key_Config.1", "Key_Config.2", "Key_Config.3",
                                                  "Key_Config.4"};
const int kButtonKeys[kButtonCount] = {KEY_INPUT_Z, KEY_INPUT_X, KEY_INPUT_C, KEY_INPUT_V, KEY_INPUT_SPACE};

}  // namespace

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
    s.difficulty = Read(tree, "Game_Config.Difficulty", 1);
    s.language = Read(tree, "Game_Config.Language", 0);
    s.stock = Clamp(s.stock, 0, kMaxStock);
    s.bgmPercent = Clamp(s.bgmPercent, 0, 100);
    s.sePercent = Clamp(s.sePercent, 0, 100);
    s.voicePercent = Clamp(s.voicePercent, 0, 100);
    s.bgmVolume = s.bgmPercent * 0.01;
    s.seVolume = s.sePercent * 0.01;
    s.voiceVolume = s.voicePercent * 0.01;
    if (s.vsync > 1) s.vsync = 1;
    if (s.difficulty > kMaxDifficulty) s.difficulty = kMaxDifficulty;
    if (s.language > kMaxLanguage) s.language = kMaxLanguage;
  } else if (group == 1) {
    for (int i = 0; i < kButtonCount; ++i) {
      int bit = Read(tree, kKeyConfigKeys[i], kDefaultKeyConfig[i]);
      if (bit < kFirstButtonBit || bit > kLastButtonBit) bit = kDefaultKeyConfig[i];
      s.keyConfig[i] = bit;
    }
    ApplyKeyboardMapping();
  }
}

void ApplyKeyboardMapping() {
  for (int i = 0; i < kButtonCount; ++i) SetJoypadInputToKeyInput(1u << settings.keyConfig[i], kButtonKeys[i]);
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
