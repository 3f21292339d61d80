#pragma once
// Texts the engine draws itself on the front end (everything else a screen shows comes
// from its pictures), in the language of settings.language: 0 Japanese, 1 English,
// 2 French. Results are UTF-8: draw them with textEncoding::Utf8.
#include <initializer_list>
#include <string>

namespace vq {

enum class frontText {
  NoController,  // options, BUTTONS row without a game controller
  KeysRow,       // options: label of the keyboard row
  KeyPrompt0,    // options: "press the key for button n", n = 0..4 follow in order
  KeyPrompt1,
  KeyPrompt2,
  KeyPrompt3,
  KeyPrompt4,
  KeyRefused,   // options: the key pressed is reserved or already given in this run
  WriteFailed,  // a file could not be written; %s is the file name
  Count,
};

// The text in the given language (a language outside 0..2 reads as English).
const std::string& FrontText(frontText id, int language);
// The text in the current language.
const std::string& FrontText(frontText id);
// Puts the glyphs of these texts, in the current language, into the glyph atlas at the
// font size given (as SetFontSize takes it), drawing nothing: a screen calls it as it
// starts, while it is black, so that no frame of it rasterises them.
void PrepareFrontTexts(std::initializer_list<frontText> ids, int fontSize);
// The name of a keyboard key as the options screen shows it in the given language: the
// key's cap for letters, digits and signs, a word for the others; empty for an unnamed key.
std::string KeyDisplayName(int key, int language);

// The front-end picture `file` of data\system (menu labels, option labels, select atlases,
// the game-over picture: pictures with words) for the current language: the language
// folder's copy, data\language\<Japanese|English|French>\system\<file>, when the content
// has one, else data\system\<file>.
std::string SystemPicturePath(const char* file);
// The folder under data\language of a language setting 0..2 (Japanese, English, French);
// nullptr outside.
const char* LanguageFolder(int language);

}  // namespace vq
