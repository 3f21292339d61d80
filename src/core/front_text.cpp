/*
 * FrontText looks up an interface text by id and language in a std::string table built from UTF-8
 * literals on the first call. PrepareFrontTexts hands texts in the current language to the
 * renderer at a given size. KeyDisplayName puts a platform key name into the player's language.
 * SystemPicturePath prefers a per-language copy of a system picture when that file exists.
 */
#include "core/front_text.h"

#include <array>
#include <cstring>

#include "core/config.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/text.h"

namespace vq {
namespace {

constexpr int kLanguages = 3;
// FrontText indexes kSource rows by the enum's value, so the rows follow frontText's order.
constexpr int kTexts = static_cast<int>(frontText::Count);

// UTF-8 source texts, one row per frontText, columns Japanese, English, French.
const char* const kSource[kTexts][kLanguages] = {
    {"ゲームコントローラーが接続されていません。ボタンを割り当てるには接続してください。",
     "No game controller connected: connect one to assign its buttons.",
     "Aucune manette connectée : branchez-en une pour attribuer ses boutons."},
    {"キー設定", "KEYS", "TOUCHES"},
    {"決定ボタンに割り当てるキーを押してください", "Press the key for DECIDE / ATTACK",
     "Touche pour VALIDER / ATTAQUE"},
    {"キャンセルボタンに割り当てるキーを押してください", "Press the key for CANCEL / JUMP",
     "Touche pour ANNULER / SAUT"},
    {"サブウェポンボタンに割り当てるキーを押してください", "Press the key for SUB-WEAPON",
     "Touche pour ARME SECONDAIRE"},
    {"武器切替ボタンに割り当てるキーを押してください", "Press the key for WEAPON CHANGE", "Touche pour CHANGER D'ARME"},
    {"ポーズボタンに割り当てるキーを押してください", "Press the key for PAUSE", "Touche pour PAUSE"},
    {"そのキーは使えません。別のキーを押してください。", "That key is taken or reserved: press another one.",
     "Touche déjà prise ou réservée : choisissez-en une autre."},
    {"%s を書き込めませんでした。変更は保存されません（ログを参照）",
     "Could not write %s - changes are not kept (see the log)",
     "Impossible d'écrire %s : les changements ne sont pas gardés (voir le journal)"},
};

// Words for the keys whose name is a word (letters, digits and signs show their cap).
struct keyWords {
  const char* name;  // as KeyName gives it
  const char* japanese;
  const char* french;
};
const keyWords kKeyWords[] = {
    {"Return", "エンター", "Entrée"},
    {"Backspace", "バックスペース", "Retour arrière"},
    {"Tab", "タブ", "Tab"},
    {"Space", "スペース", "Espace"},
    {"Insert", "インサート", "Inser"},
    {"Home", "ホーム", "Origine"},
    {"Page Up", "ページアップ", "Page préc."},
    {"Delete", "デリート", "Suppr"},
    {"End", "エンド", "Fin"},
    {"Page Down", "ページダウン", "Page suiv."},
    {"Keypad Enter", "テンキーエンター", "Entrée pavé num."},
    {"Left Ctrl", "左コントロール", "Ctrl gauche"},
    {"Left Shift", "左シフト", "Maj gauche"},
    {"Left Alt", "左オルト", "Alt gauche"},
    {"Right Ctrl", "右コントロール", "Ctrl droite"},
    {"Right Shift", "右シフト", "Maj droite"},
    {"Right Alt", "右オルト", "Alt Gr"},
    {"Escape", "エスケープ", "Échap"},
    {"Up", "上", "Haut"},
    {"Down", "下", "Bas"},
    {"Left", "左", "Gauche"},
    {"Right", "右", "Droite"},
};

// Any language other than 0 and 2, out-of-range values included, reads the English column: 5 gives
// column 1.
int Column(int language) { return language == 0 ? 0 : language == 2 ? 2 : 1; }

}  // namespace

const std::string& FrontText(frontText id, int language) {
  // Built once and kept, so the references FrontText returns stay valid for the rest of the run.
  static const auto table = [] {
    std::array<std::array<std::string, kLanguages>, kTexts> texts;
    for (int t = 0; t < kTexts; ++t) {
      for (int l = 0; l < kLanguages; ++l) texts[t][l] = kSource[t][l];
    }
    return texts;
  }();
  const int t = static_cast<int>(id);
  // An id outside the table falls back to row 0 instead of reading past it.
  return table[t >= 0 && t < kTexts ? t : 0][Column(language)];
}

const std::string& FrontText(frontText id) { return FrontText(id, settings.language); }

void PrepareFrontTexts(std::initializer_list<frontText> ids, int fontSize) {
  for (frontText id : ids) PrepareText(FrontText(id), fontSize, textEncoding::Utf8);
}

std::string KeyDisplayName(int key, int language) {
  const char* name = KeyName(key);
  if (!name) return {};
  const int column = Column(language);
  // English shows the platform's name unchanged.
  if (column == 1) return name;
  for (const keyWords& words : kKeyWords) {
    if (std::strcmp(words.name, name) == 0) return column == 0 ? words.japanese : words.french;
  }
  // Keypad keys not listed above get a translated prefix and keep the rest after the 7-character
  // "Keypad ": "Keypad 5" keeps its "5".
  if (std::strncmp(name, "Keypad ", 7) == 0) {
    return std::string(column == 0 ? "テンキー" : "Pavé num. ") + (name + 7);
  }
  // Letters, digits and signs keep the platform's name in every language.
  return name;
}

const char* LanguageFolder(int language) {
  static const char* const kFolders[kLanguages] = {"Japanese", "English", "French"};
  // A language outside 0..2 has no folder, so SystemPicturePath goes straight to the shared
  // folder.
  return language >= 0 && language < kLanguages ? kFolders[language] : nullptr;
}

std::string SystemPicturePath(const char* file) {
  if (const char* folder = LanguageFolder(settings.language)) {
    const std::string localised = std::string("data\\language\\") + folder + "\\system\\" + file;
    // A negative size counts as the localised file being absent, and the shared data\system copy
    // is used.
    if (FileRead_size(localised.c_str()) >= 0) return localised;
  }
  return std::string("data\\system\\") + file;
}

}  // namespace vq
