// One language per screen: with Language 0 every front-end screen shows Japanese, with 1
// English. The words a screen shows come from two places, both checked here for each screen
// and language: the pictures with words (taken from the language's folder when the content
// has a copy there) and the texts the engine draws itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/front_text.h"
#include "core/write_notice.h"
#include "game/pause_menu.h"
#include "platform/input.h"
#include "platform/text.h"
#include "scene_test_support.h"
#include "scenes/game_over.h"
#include "scenes/omake.h"
#include "scenes/option.h"
#include "scenes/stage_select.h"
#include "scenes/title.h"
#include "scenes/weapon_select.h"

namespace vq {
namespace {

const char* const kWordPictures[] = {"menu.png",     "option.png",   "option_m.png",
                                     "select01.png", "select02.png", "gameover.png"};
const char* const kFolders[] = {"Japanese", "English", "French"};

// The engine's own texts are UTF-8.
std::u32string Decode(const std::string& text) {
  std::u32string codes(text.size(), U'\0');
  int length = 0;
  DecodeText(text.data(), static_cast<int>(text.size()), textEncoding::Utf8, codes.data(), length);
  codes.resize(static_cast<std::size_t>(length));
  return codes;
}

std::string Show(const std::u32string& codes) {
  std::string text;
  for (char32_t c : codes) text += c < 0x80 ? static_cast<char>(c) : '#';
  return text;
}

// Every character draws as itself (no U+FFFD, a glyph in the font). English: plain ASCII.
// French: Latin letters, accented ones allowed, nothing Japanese. Japanese: some Japanese
// characters and no word in Latin letters (a run of two letters or more); key caps such as
// "Z" or "F5" are single letters.
void ExpectInLanguage(const std::u32string& codes, int language) {
  for (char32_t c : codes) {
    EXPECT_NE(c, U'\ufffd') << "a replacement character in " << Show(codes);
    EXPECT_NE(c, U'?') << "a question mark in " << Show(codes);
  }
  EXPECT_TRUE(UndrawableCharacters(codes).empty()) << "a character without a glyph in " << Show(codes);
  if (language == 1) {
    for (char32_t c : codes) EXPECT_LT(c, 0x80u) << "non-ASCII in English text: " << Show(codes);
    return;
  }
  if (language == 2) {
    for (char32_t c : codes) EXPECT_LT(c, 0x180u) << "a character outside Latin in French text: " << Show(codes);
    return;
  }
  bool japanese = false;
  int letters = 0;
  for (char32_t c : codes) {
    japanese = japanese || (c >= 0x3000 && c < 0xff00);
    const bool letter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    letters = letter ? letters + 1 : 0;
    EXPECT_LT(letters, 2) << "a Latin word in Japanese text";
  }
  EXPECT_TRUE(japanese) << "no Japanese in a Japanese text";
}

class FrontLanguageTest : public test::SceneTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Every picture with words in data/system and in both language folders.
    for (const char* file : kWordPictures) {
      test::WritePicture(dir_.path(), std::string("data/system/") + file, 16, 16);
      for (const char* folder : kFolders) {
        test::WritePicture(dir_.path(), std::string("data/language/") + folder + "/system/" + file, 16, 16);
      }
    }
    // The options screen reads the language from the file when it opens.
    test::WriteFile(dir_.path() / "config.ini", "[Game_Config]\nLanguage=" + std::to_string(GetParam()) + "\n");
    SceneTest::SetUp();
    settings.language = GetParam();
    SetContentLookupObserver([this](const char* path) { lookups_.insert(path); });
    SetDrawStringObserver([this](std::u32string_view text) { drawn_.emplace_back(text); });
  }
  void TearDown() override {
    SetContentLookupObserver({});
    SetDrawStringObserver({});
    SetPadSource({});
    SceneTest::TearDown();
  }
  // No picture with words came from data/system; the screen's ones came from its language.
  void ExpectPicturesInLanguage(const char* screen) {
    SCOPED_TRACE(screen);
    int localised = 0;
    for (const std::string& path : lookups_) {
      for (const char* file : kWordPictures) {
        EXPECT_NE(path, std::string("data\\system\\") + file);
        localised += path == std::string("data\\language\\") + kFolders[GetParam()] + "\\system\\" + file;
      }
    }
    EXPECT_GT(localised, 0) << "the screen shows a picture with words";
    lookups_.clear();
  }

  std::set<std::string> lookups_;
  std::vector<std::u32string> drawn_;
};

TEST_P(FrontLanguageTest, EveryScreensPicturesWithWordsAreTheLanguages) {
  { CTitle title; }
  ExpectPicturesInLanguage("title");
  { CStageSelect select; }
  ExpectPicturesInLanguage("stage select");
  { CWeaponSelect select(nullptr, 1); }
  ExpectPicturesInLanguage("weapon select");
  { COption option; }
  ExpectPicturesInLanguage("options");
  { CPauseMenu pause; }
  ExpectPicturesInLanguage("pause menu");
  { COmake extras; }
  ExpectPicturesInLanguage("extras confirmation");
  { CGameOver over; }
  ExpectPicturesInLanguage("game over");
}

// Without a copy in the language's folder the picture of data/system is shown.
TEST_P(FrontLanguageTest, APictureWithoutALanguageCopyComesFromTheSystemFolder) {
  std::filesystem::remove(dir_.path() / "data/language" / kFolders[GetParam()] / "system/menu.png");
  EXPECT_EQ(SystemPicturePath("menu.png"), "data\\system\\menu.png");
  EXPECT_EQ(SystemPicturePath("option.png"),
            std::string("data\\language\\") + kFolders[GetParam()] + "\\system\\option.png");
}

// The options screen draws texts of its own: the KEYS row (label and key names), the prompt and
// refusal line while keys are assigned, and the notice of the BUTTONS row without a controller.
TEST_P(FrontLanguageTest, TheOptionsScreensOwnTextsAreInTheLanguage) {
  settings.keyboardKeys[4] = KeyFromName("Left Shift");  // a key whose name is a word
  std::vector<std::pair<std::uint32_t, int>> frames(test::kMenuFadeFrames, {0, 0});
  for (int i = 0; i < 6; ++i) frames.insert(frames.end(), {{test::kDown, 0}, {0, 0}});   // KEYS row
  frames.insert(frames.end(), {{test::kDecide, 0}, {0, 0}, {0, KEY_INPUT_UP}, {0, 0}});  // refused
  for (int key : {KEY_INPUT_Z, KEY_INPUT_X, KEY_INPUT_C, KEY_INPUT_V, KEY_INPUT_SPACE}) {
    frames.insert(frames.end(), {{0, key}, {0, 0}});
  }
  frames.insert(frames.end(), {{test::kDown, 0}, {0, 0}, {0, 0}});  // BUTTONS row, no controller
  frames.insert(frames.end(), {{test::kCancel, 0}, {0, 0}, {test::kDecide, 0}});
  std::size_t next = 0;
  SetPadSource([&]() -> std::uint32_t {
    auto& keys = platform::HeadlessDevices().keys;
    for (auto& key : keys) key = 0;
    if (next >= frames.size()) return 0;
    const auto [pad, key] = frames[next++];
    if (key > 0) keys[key] = 1;
    return pad;
  });
  RegisterScene(SceneId::Title, [](int) -> std::unique_ptr<CScene> { return nullptr; });
  {
    test::Watchdog watchdog;
    COption option;
    option.Run();
  }
  const int language = GetParam();
  const std::set<std::u32string> seen(drawn_.begin(), drawn_.end());
  for (frontText id : {frontText::KeysRow, frontText::KeyPrompt0, frontText::KeyPrompt4, frontText::KeyRefused,
                       frontText::NoController}) {
    EXPECT_EQ(seen.count(Decode(FrontText(id, language))), 1u) << "text " << static_cast<int>(id) << " was drawn";
  }
  bool shiftShown = false;  // in the key names line, before the run replaced it
  const std::u32string shift = Decode(KeyDisplayName(KeyFromName("Left Shift"), language));
  for (const std::u32string& text : seen) {
    SCOPED_TRACE(Show(text));
    shiftShown = shiftShown || text.find(shift) != std::u32string::npos;
    ExpectInLanguage(text, language);
  }
  EXPECT_TRUE(shiftShown);
  EXPECT_EQ(settings.keyboardKeys[4], KEY_INPUT_SPACE) << "the run assigned the five keys";
}

TEST_P(FrontLanguageTest, EveryEngineTextAndKeyNameIsInTheLanguage) {
  const int language = GetParam();
  for (int id = 0; id < static_cast<int>(frontText::Count); ++id) {
    SCOPED_TRACE(id);
    ExpectInLanguage(Decode(FrontText(static_cast<frontText>(id), language)), language);
  }
  ExpectInLanguage(Decode(WriteNoticeText("/x/savedata.dat", language).substr(language == 0 ? 13 : 0)), language);
  for (int key = 0; key < kKeyCount; ++key) {
    if (!IsBindableKey(key)) continue;
    const std::string name = KeyDisplayName(key, language);
    SCOPED_TRACE(name);
    if (Decode(name).size() == 1 || (name.size() <= 3 && name[0] == 'F')) continue;  // key caps: "Z", ";", "F5"
    ExpectInLanguage(Decode(name), language);
  }
}

// Accented letters reach the screen as themselves, not as the "?" of a code page without them.
TEST(FrontTextFrench, AccentedLettersAreDrawnAsThemselves) {
  EXPECT_NE(Decode(FrontText(frontText::NoController, 2)).find(U"Aucune manette connectée"), std::u32string::npos);
  EXPECT_EQ(Decode(KeyDisplayName(KeyFromName("Escape"), 2)), U"Échap");
  EXPECT_EQ(Decode(KeyDisplayName(KeyFromName("Page Up"), 2)), U"Page préc.");
  std::u32string drawn;
  SetDrawStringObserver([&](std::u32string_view text) { drawn = text; });
  DrawString(0, 0, FrontText(frontText::NoController, 2).c_str(), 0xffffff, 0, textEncoding::Utf8);
  SetDrawStringObserver({});
  EXPECT_EQ(drawn, Decode(FrontText(frontText::NoController, 2)));
}

INSTANTIATE_TEST_SUITE_P(Languages, FrontLanguageTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kFolders[info.param]); });

}  // namespace
}  // namespace vq
