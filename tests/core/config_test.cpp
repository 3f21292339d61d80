// config.ini: read rules, defaults and corrections of both groups, and writing back.
#include "core/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace vq {
namespace {

// Each test works in a fresh temporary data root with the log silenced. TearDown puts back the
// process-wide root, log sink, session and joypad mapping, because other tests share them.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(dir_.path().string());
    SetLogSink([](LogLevel, const std::string&) {});
    session.Reset();
    settings.stock = -99;  // proves that a read sets every value of its group
    settings.difficulty = -99;
  }
  void TearDown() override {
    SetLogSink({});
    SetDataRoot(".");
    session.Reset();
    ResetJoypadKeyMapping();
  }
  void Write(const std::string& text) { test::WriteFile(dir_.path() / "config.ini", text); }
  // Reads in binary, so CR LF and byte-order mark bytes compare exactly as written.
  std::string Read() const {
    std::ifstream in(dir_.path() / "config.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  test::TempDir dir_;
};

TEST_F(ConfigTest, Group0Table) {
  const struct {
    const char* name;
    const char* ini;
    std::function<void(const gameSettings&)> check;
  } cases[] = {
      {"absent file gives defaults", nullptr,
       [](const gameSettings& s) {
         EXPECT_FALSE(s.fullScreen);
         EXPECT_TRUE(s.cinemaScope);
         EXPECT_EQ(s.stock, 3);
         EXPECT_EQ(s.bgmPercent, 40);
         EXPECT_EQ(s.sePercent, 60);
         EXPECT_EQ(s.voicePercent, 60);
         // The volume factor follows the percent: 40 gives 0.4, and 100 gives 1.0 below.
         EXPECT_DOUBLE_EQ(s.bgmVolume, 0.4);
         EXPECT_EQ(s.vsync, 1);
         EXPECT_EQ(s.renderScale, 0);  // follows the window
         EXPECT_EQ(s.difficulty, 1);
         EXPECT_EQ(s.language, 0);
       }},
      {"RenderScale 3 is kept", "[Graphic_Config]\nRenderScale=3\n",
       [](const gameSettings& s) { EXPECT_EQ(s.renderScale, 3); }},
      {"RenderScale 9 reads as 4", "[Graphic_Config]\nRenderScale=9\n",
       [](const gameSettings& s) { EXPECT_EQ(s.renderScale, 4); }},
      {"RenderScale -1 reads as 0", "[Graphic_Config]\nRenderScale=-1\n",
       [](const gameSettings& s) { EXPECT_EQ(s.renderScale, 0); }},
      {"BGM 150 reads as 100 with factor 1", "[Game_Config]\nBGM=150\n",
       [](const gameSettings& s) {
         EXPECT_EQ(s.bgmPercent, 100);
         // 150 is clamped to 100 first, so the factor is 100 / 100 = 1.0.
         EXPECT_DOUBLE_EQ(s.bgmVolume, 1.0);
       }},
      {"BGM -5 reads as 0", "[Game_Config]\nBGM=-5\n", [](const gameSettings& s) { EXPECT_EQ(s.bgmPercent, 0); }},
      {"SE and Voice clamp to 0..100", "[Game_Config]\nSE=101\nVoice=-1\n",
       [](const gameSettings& s) {
         EXPECT_EQ(s.sePercent, 100);
         EXPECT_EQ(s.voicePercent, 0);
         EXPECT_DOUBLE_EQ(s.seVolume, 1.0);
       }},
      {"vsync 5 reads as 1 and leaves difficulty alone", "[Graphic_Config]\nvsync=5\n[Game_Config]\nDifficulty=0\n",
       [](const gameSettings& s) {
         // Only vsync is out of range; its correction must not reset Difficulty=0 from the other
         // section.
         EXPECT_EQ(s.vsync, 1);
         EXPECT_EQ(s.difficulty, 0);
       }},
      {"difficulty 7 and language 3 read as 2", "[Game_Config]\nDifficulty=7\nLanguage=3\n",
       [](const gameSettings& s) {
         EXPECT_EQ(s.difficulty, 2);
         EXPECT_EQ(s.language, 2);
       }},
      {"negative difficulty, language and vsync read as 0",
       "[Game_Config]\nDifficulty=-1\nLanguage=-2\n[Graphic_Config]\nvsync=-3\n",
       [](const gameSettings& s) {
         // Values below a range clamp to its bottom, 0, for all three keys.
         EXPECT_EQ(s.difficulty, 0);
         EXPECT_EQ(s.language, 0);
         EXPECT_EQ(s.vsync, 0);
       }},
      {"values inside their ranges are kept", "[Game_Config]\nDifficulty=2\nLanguage=1\n[Graphic_Config]\nvsync=0\n",
       [](const gameSettings& s) {
         EXPECT_EQ(s.difficulty, 2);
         EXPECT_EQ(s.language, 1);
         EXPECT_EQ(s.vsync, 0);
       }},
      {"stock abc reads as 3", "[Game_Config]\nStock=abc\n", [](const gameSettings& s) { EXPECT_EQ(s.stock, 3); }},
      {"stock 12abc reads as 3 (whole text must convert)", "[Game_Config]\nStock=12abc\n",
       [](const gameSettings& s) { EXPECT_EQ(s.stock, 3); }},
      {"stock clamps to 0..20", "[Game_Config]\nStock=25\n", [](const gameSettings& s) { EXPECT_EQ(s.stock, 20); }},
      {"stock 7", "[Game_Config]\nStock=7\n", [](const gameSettings& s) { EXPECT_EQ(s.stock, 7); }},
      {"FullScreen 2 is not a boolean", "[Window_Config]\nFullScreen=2\n",
       [](const gameSettings& s) { EXPECT_FALSE(s.fullScreen); }},
      {"FullScreen true", "[Window_Config]\nFullScreen=true\nCinemaScope=0\n",
       [](const gameSettings& s) {
         EXPECT_TRUE(s.fullScreen);
         EXPECT_FALSE(s.cinemaScope);
       }},
      {"FullScreen 1", "[Window_Config]\nFullScreen=1\n", [](const gameSettings& s) { EXPECT_TRUE(s.fullScreen); }},
      {"duplicated section: the parser rejects the file, all defaults",
       "[Game_Config]\nStock=5\n[Game_Config]\nBGM=10\n",
       [](const gameSettings& s) {
         // Even Stock=5 from the first copy is lost, because the parser refuses the whole file.
         EXPECT_EQ(s.stock, 3);
         EXPECT_EQ(s.bgmPercent, 40);
       }},
      {"duplicated key: rejected", "[Game_Config]\nStock=5\nStock=6\n",
       [](const gameSettings& s) { EXPECT_EQ(s.stock, 3); }},
      {"one bad key leaves the others", "[Game_Config]\nStock=x\nSE=30\n",
       [](const gameSettings& s) {
         EXPECT_EQ(s.stock, 3);
         EXPECT_EQ(s.sePercent, 30);
       }},
  };
  // The file is removed before each case, so the absent-file case sees none. stock and difficulty
  // are set to -99 again so each case proves its own defaults.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.path() / "config.ini");
    if (c.ini) Write(c.ini);
    settings.stock = -99;
    settings.difficulty = -99;
    ReadConfig("config.ini", 0);
    c.check(settings);
  }
}

// The first non-empty variable of LC_ALL, LC_MESSAGES and LANG decides. Its language part "fr"
// gives 2; ja, C, POSIX or nothing gives 0; anything else gives 1. The whole part is matched, so
// "frr_DE" gives 1, not 2.
TEST(LanguageFromLocale, TheFirstLocaleVariableSetChoosesJapaneseEnglishOrFrench) {
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int language;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0},
      {"", "", "", 0},
      {nullptr, nullptr, "C", 0},
      {nullptr, nullptr, "C.UTF-8", 0},
      {nullptr, nullptr, "POSIX", 0},
      {nullptr, nullptr, "ja_JP.UTF-8", 0},
      {nullptr, nullptr, "fr_FR.UTF-8", 2},
      {nullptr, nullptr, "fr_CA", 2},
      {nullptr, nullptr, "fr", 2},
      {nullptr, nullptr, "en_GB.UTF-8", 1},
      {nullptr, nullptr, "de_DE@euro", 1},
      {nullptr, nullptr, "frr_DE", 1},  // North Frisian, not French
      {nullptr, "fr_FR", "en_US", 2},   // LC_MESSAGES before LANG
      {"de_DE", "fr_FR", "ja_JP", 1},   // LC_ALL before both
      {"", "ja_JP", "fr_FR", 0},        // an empty variable counts as unset
  };
  for (const auto& c : cases) {
    // A null variable prints as "-", so a failure shows which of the three were unset.
    EXPECT_EQ(LanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.language)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// Sets the locale variables for one test and restores them after.
class LocaleEnvironment {
 public:
  // Remembers each variable's old value, then sets it to the given text or unsets it when null.
  LocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
    for (int i = 0; i < 3; ++i) {
      // saved_ stays empty for a variable that was unset, so the destructor unsets it again.
      if (const char* old = std::getenv(kNames[i])) saved_[i] = old;
      const char* value = i == 0 ? lcAll : i == 1 ? lcMessages : lang;
      if (value) {
        setenv(kNames[i], value, 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  // Puts each variable back as found, including unsetting one that was absent.
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  // One saved value per name in kNames, in the same order.
  std::optional<std::string> saved_[3];
};

TEST_F(ConfigTest, WithoutALanguageKeyTheLocaleChoosesAndTheFilesKeyAlwaysWins) {
  const LocaleEnvironment french(nullptr, nullptr, "fr_FR.UTF-8");
  ReadConfig(kConfigPath, 0);
  EXPECT_EQ(settings.language, 2) << "no file";
  Write("[Game_Config]\nStock=4\n");
  ReadConfig(kConfigPath, 0);
  EXPECT_EQ(settings.language, 2) << "a file without Language";
  Write("[Game_Config]\nLanguage=0\n");
  ReadConfig(kConfigPath, 0);
  EXPECT_EQ(settings.language, 0) << "the file's Language";
  // A Language that fails to read gives 0, not the locale's 2.
  Write("[Game_Config]\nLanguage=many\n");
  ReadConfig(kConfigPath, 0);
  EXPECT_EQ(settings.language, 0) << "a Language that does not read gives the game's default";
  {
    // LC_ALL outranks LANG, so German gives 1. Leaving the scope restores the French setting.
    const LocaleEnvironment german("de_DE.UTF-8", nullptr, "fr_FR.UTF-8");
    Write("[Game_Config]\nStock=4\n");
    ReadConfig(kConfigPath, 0);
    EXPECT_EQ(settings.language, 1);
  }
  // Writing the group back (as the options screen does) never adds a Language key.
  WriteConfig(kConfigPath, 0);
  EXPECT_EQ(Read().find("Language"), std::string::npos) << Read();
}

// Button values are pad bit numbers up to 31. Each value that is refused falls back to its
// button's own default (4, 7 and 12 here).
TEST_F(ConfigTest, Group1ButtonsAndKeyboardMapping) {
  Write("[Key_Config]\n0=3\n1=9\n2=31\n3=abc\n4=32\n");
  ReadConfig("config.ini", 1);
  EXPECT_EQ(settings.keyConfig[0], 4);  // a direction bit is not a button
  EXPECT_EQ(settings.keyConfig[1], 9);
  EXPECT_EQ(settings.keyConfig[2], 31);
  EXPECT_EQ(settings.keyConfig[3], 7);   // not a number: default
  EXPECT_EQ(settings.keyConfig[4], 12);  // past bit 31: default

  // Z, X, C, V and Space press the pad bits of buttons 0 to 4 (bits the pad layer maps).
  Write("[Key_Config]\n0=9\n1=4\n2=15\n3=5\n4=13\n");
  ReadConfig("config.ini", 1);
  // Pressing the default key of button i alone, with pad state 0, must set the bit read from
  // Key_Config for that button.
  const int keys[] = {KEY_INPUT_Z, KEY_INPUT_X, KEY_INPUT_C, KEY_INPUT_V, KEY_INPUT_SPACE};
  for (int i = 0; i < kButtonCount; ++i) {
    std::uint8_t keyboard[kKeyCount] = {};
    keyboard[keys[i]] = 1;
    EXPECT_NE(CombinePadWithKeyboard(0, keyboard) & (1u << settings.keyConfig[i]), 0u) << "button " << i;
  }
}

// Each correction names the key it corrected; values in range say nothing.
TEST_F(ConfigTest, CorrectionsAreWarnedAboutNamingTheKey) {
  const struct {
    const char* ini;
    const char* key;  // nullptr: no warning expected
  } cases[] = {
      {"[Game_Config]\nDifficulty=-1\n", "Game_Config.Difficulty"},
      {"[Game_Config]\nDifficulty=3\n", "Game_Config.Difficulty"},
      {"[Game_Config]\nLanguage=-1\n", "Game_Config.Language"},
      {"[Game_Config]\nLanguage=9\n", "Game_Config.Language"},
      {"[Graphic_Config]\nvsync=-1\n", "Graphic_Config.vsync"},
      {"[Graphic_Config]\nvsync=2\n", "Graphic_Config.vsync"},
      {"[Graphic_Config]\nRenderScale=5\n", "Graphic_Config.RenderScale"},
      {"[Graphic_Config]\nRenderScale=2\n", nullptr},
      {"[Game_Config]\nStock=-4\n", "Game_Config.Stock"},
      {"[Game_Config]\nDifficulty=0\nLanguage=2\n[Graphic_Config]\nvsync=1\n", nullptr},
  };
  // Each case installs a sink writing into its own vector, so warnings from earlier cases are not
  // counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    std::vector<std::string> warnings;
    SetLogSink([&](LogLevel level, const std::string& line) {
      if (level == LogLevel::Warning) warnings.push_back(line);
    });
    Write(c.ini);
    ReadConfig("config.ini", 0);
    if (c.key) {
      // Exactly one warning per corrected key; a value already in range, such as RenderScale=2,
      // adds none.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

// Files that editors and accidents make: a UTF-8 byte-order mark (once rejected whole, all
// defaults) is skipped; a file far past any real config.ini (a 300 MB value once took 1.9 GB
// and crashed start-up) is refused before it is read, with one line naming it, and all
// defaults are used.
TEST_F(ConfigTest, DamagedFilesTable) {
  const std::string bom = "\xEF\xBB\xBF";
  // head is 40 bytes. Padding the Note value sets the file size exactly: 40 + 300000 + 1 newline
  // gives the 300041 bytes in the message.
  const std::string head = "[Game_Config]\nStock=7\nDifficulty=0\nNote=";
  const struct {
    const char* what;
    std::string ini;
    int stock, difficulty;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"byte-order mark, CR LF", bom + "[Game_Config]\r\nStock=7\r\nDifficulty=0\r\n", 7, 0, nullptr},
      {"byte-order mark before the first section", bom + "[Window_Config]\nFullScreen=1\n[Game_Config]\nStock=5\n", 5,
       1, nullptr},
      {"byte-order mark alone", bom, 3, 1, nullptr},
      {"one value past the size limit", head + std::string(300000, 'x') + "\n", 3, 1,
       "config.ini: refused, 300041 bytes is past the limit of 65536 bytes"},
      {"exactly the size limit", head + std::string(65536 - head.size() - 1, 'x') + "\n", 7, 0, nullptr},
      {"one byte past the size limit", head + std::string(65536 - head.size(), 'x') + "\n", 3, 1,
       "past the limit of 65536 bytes"},
      {"byte-order mark not at the start", "[Game_Config]\nStock=7\n" + bom + "Difficulty=0\n", 7, 1, nullptr},
  };
  // One sink for the whole table; the vector is cleared before each case.
  std::vector<std::string> warnings;
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    warnings.clear();
    Write(c.ini);
    // A fresh gameSettings per case stops values from the previous case passing a check.
    settings = gameSettings{};
    settings.stock = -99;
    ReadConfig("config.ini", 0);
    EXPECT_EQ(settings.stock, c.stock);
    EXPECT_EQ(settings.difficulty, c.difficulty);
    if (c.warning) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
  }
  // The byte-order mark case also keeps the other sections on a write.
  Write(bom + "[Window_Config]\nFullScreen=1\n[Game_Config]\nStock=5\n");
  ReadConfig("config.ini", 0);
  EXPECT_TRUE(settings.fullScreen);
  WriteConfig("config.ini", 0);
  // The rewrite of Game_Config keeps the Window_Config section that followed the mark.
  EXPECT_NE(Read().find("[Window_Config]\nFullScreen=1\n"), std::string::npos) << Read();
  // A refused file is not replaced by the settings either: it may be something else.
  const std::string large = head + std::string(70000, 'x') + "\n";
  Write(large);
  WriteConfig("config.ini", 0);
  EXPECT_EQ(Read(), large);
  // The sink refers to the local vector, so it is dropped before the vector goes away.
  SetLogSink({});
}

// Keyboard_Config holds key names per button. Each refused name warns once and gives that button
// its default.
TEST_F(ConfigTest, KeyboardKeysReadTable) {
  const int defaults[kButtonCount] = {KEY_INPUT_Z, KEY_INPUT_X, KEY_INPUT_C, KEY_INPUT_V, KEY_INPUT_SPACE};
  const int k = KeyFromName("K"), l = KeyFromName("L"), shift = KeyFromName("Left Shift");
  const struct {
    const char* name;
    const char* ini;
    int expected[kButtonCount];
    int warnings;
  } cases[] = {
      {"no section: Z X C V Space", "", {defaults[0], defaults[1], defaults[2], defaults[3], defaults[4]}, 0},
      {"names, any case", "[Keyboard_Config]\n0=k\n1=L\n4=left shift\n", {k, l, defaults[2], defaults[3], shift}, 0},
      {"unknown name: that button's default",
       "[Keyboard_Config]\n1=Banana\n2=K\n",
       {defaults[0], defaults[1], k, defaults[3], defaults[4]},
       1},
      {"reserved keys are refused",
       "[Keyboard_Config]\n0=Escape\n1=F12\n2=Up\n3=K\n",
       {defaults[0], defaults[1], defaults[2], k, defaults[4]},
       3},
      {"a repeated name: the later button takes its default",
       "[Keyboard_Config]\n0=K\n3=K\n",
       {k, defaults[1], defaults[2], defaults[3], defaults[4]},
       1},
      {"a default taken by another button: all defaults",
       "[Keyboard_Config]\n0=X\n",
       {defaults[0], defaults[1], defaults[2], defaults[3], defaults[4]},
       1},
      {"a numeric value is not a key code",
       "[Keyboard_Config]\n0=29\n",
       {defaults[0], defaults[1], defaults[2], defaults[3], defaults[4]},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int warnings = 0;
    // Counts warnings only; the bool adds 1 or 0.
    SetLogSink([&](LogLevel level, const std::string&) { warnings += level == LogLevel::Warning; });
    Write(c.ini);
    // -1 before each read shows that every button was given a key.
    for (int& key : settings.keyboardKeys) key = -1;
    ReadConfig("config.ini", 1);
    for (int i = 0; i < kButtonCount; ++i) EXPECT_EQ(settings.keyboardKeys[i], c.expected[i]) << "button " << i;
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(ConfigTest, KeyboardKeysRoundTripInTheirOwnSection) {
  Write("[Key_Config]\n0=4\n");
  const int keys[kButtonCount] = {KeyFromName("Keypad 5"), KeyFromName(";"), KeyFromName("="),
                                  KeyFromName("Right Ctrl"), KeyFromName("Return")};
  for (int i = 0; i < kButtonCount; ++i) {
    // A name that KeyFromName does not know would make the round trip meaningless.
    ASSERT_GT(keys[i], 0);
    settings.keyboardKeys[i] = keys[i];
  }
  WriteConfig("config.ini", 1);
  const std::string text = Read();
  // ";" and "=" are written as values. "2==" reads back as key 2 with value "=", since the line
  // splits at the first '='.
  EXPECT_NE(text.find("[Keyboard_Config]\n0=Keypad 5\n1=;\n2==\n3=Right Ctrl\n4=Return\n"), std::string::npos) << text;
  EXPECT_LT(text.find("[Key_Config]"), text.find("[Keyboard_Config]")) << "a new section goes to the end";
  settings = gameSettings{};
  ReadConfig("config.ini", 1);
  for (int i = 0; i < kButtonCount; ++i) EXPECT_EQ(settings.keyboardKeys[i], keys[i]) << "button " << i;
}

// The keyboard key of a button presses that button's pad bit; the key it replaced no longer does.
TEST_F(ConfigTest, ReboundKeyDrivesTheGameButton) {
  // Button 0's pad bit is 9, and K replaces its default key Z.
  Write("[Key_Config]\n0=9\n[Keyboard_Config]\n0=K\n");
  ReadConfig("config.ini", 1);
  std::uint8_t keyboard[kKeyCount] = {};
  keyboard[KeyFromName("K")] = 1;
  // Only bit 9 is set: K presses nothing else.
  EXPECT_EQ(CombinePadWithKeyboard(0, keyboard), 1u << 9);
  keyboard[KeyFromName("K")] = 0;
  keyboard[KEY_INPUT_Z] = 1;
  EXPECT_EQ(CombinePadWithKeyboard(0, keyboard) & (1u << 9), 0u) << "Z no longer presses button 0";
}

TEST_F(ConfigTest, WritingIntoAMissingFileCreatesItWithTheGroupOnly) {
  settings = gameSettings{};
  WriteConfig("config.ini", 0);
  // Group 0 writes only its Game_Config keys, with no Language, Window_Config or Graphic_Config.
  EXPECT_EQ(Read(), "[Game_Config]\nStock=3\nBGM=40\nSE=60\nVoice=60\nDifficulty=1\n");
  // Group 1 then appends its two sections after the Game_Config section written just before.
  WriteConfig("config.ini", 1);
  EXPECT_EQ(Read(),
            "[Game_Config]\nStock=3\nBGM=40\nSE=60\nVoice=60\nDifficulty=1\n[Key_Config]\n0=4\n1=5\n2=6\n3=7\n4=12\n"
            "[Keyboard_Config]\n0=Z\n1=X\n2=C\n3=V\n4=Space\n");
}

// Existing keys are rewritten in place, and missing keys follow them in their section. Unknown
// keys such as Extra and other sections stay put, and Game_Config stays before Key_Config although
// group 1 is written first.
TEST_F(ConfigTest, WritingKeepsOtherSectionsAndKeyPlaces) {
  Write("[Window_Config]\nFullScreen=1\n[Game_Config]\nLanguage=1\nBGM=10\nExtra=keep\n[Key_Config]\n2=9\n");
  ReadConfig("config.ini", 0);
  ReadConfig("config.ini", 1);
  settings.bgmPercent = 55;
  settings.keyConfig[0] = 8;
  WriteConfig("config.ini", 1);
  WriteConfig("config.ini", 0);
  EXPECT_EQ(Read(),
            "[Window_Config]\nFullScreen=1\n"
            "[Game_Config]\nLanguage=1\nBGM=55\nExtra=keep\nStock=3\nSE=60\nVoice=60\nDifficulty=1\n"
            "[Key_Config]\n2=9\n0=8\n1=5\n3=7\n4=12\n"
            "[Keyboard_Config]\n0=Z\n1=X\n2=C\n3=V\n4=Space\n");
  // And it reads back.
  settings = gameSettings{};
  ReadConfig("config.ini", 0);
  EXPECT_TRUE(settings.fullScreen);
  EXPECT_EQ(settings.bgmPercent, 55);
  EXPECT_EQ(settings.language, 1);
}

// The options screen saves both groups; written in one replacement, a kill can never
// leave one group new and the other old.
TEST_F(ConfigTest, BothGroupsAreWrittenInOneReplacement) {
  // The file has no Game_Config. It is appended after Key_Config, and 2=9 becomes the default 6
  // because settings were reset.
  Write("[Window_Config]\nFullScreen=1\n[Key_Config]\n2=9\n");
  settings = gameSettings{};
  settings.keyConfig[0] = 8;
  settings.stock = 5;
  WriteConfigGroups("config.ini", {0, 1});
  EXPECT_EQ(Read(),
            "[Window_Config]\nFullScreen=1\n[Key_Config]\n2=6\n0=8\n1=5\n3=7\n4=12\n"
            "[Game_Config]\nStock=5\nBGM=40\nSE=60\nVoice=60\nDifficulty=1\n"
            "[Keyboard_Config]\n0=Z\n1=X\n2=C\n3=V\n4=Space\n");
  // No temporary file may be left next to config.ini after the replacement.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "config.ini.tmp"));
}

TEST_F(ConfigTest, FailedWriteKeepsTheOldFile) {
  Write("[Game_Config]\nStock=9\n");
  // The temporary file cannot be created: a folder has its name.
  std::filesystem::create_directories(dir_.path() / "config.ini.tmp");
  settings.stock = 1;
  WriteConfig("config.ini", 0);
  // Stock=1 is not written; the old text stays.
  EXPECT_EQ(Read(), "[Game_Config]\nStock=9\n");
}

TEST_F(ConfigTest, AFileThatMayNotBeReadOrWrittenKeepsItsContent) {
  // The file's own mode decides, also for root (whom the kernel lets read and write
  // anything): a rename over the file would otherwise replace it whatever its mode.
  const std::string original = "[Window_Config]\nFullScreen=1\n[Game_Config]\nStock=9\nLanguage=1\n";
  const struct {
    const char* name;
    std::filesystem::perms mode;
    // 9 when the file can be read, otherwise the default 3.
    int stockRead;  // what group 0 reads from it
  } cases[] = {
      {"read-only", std::filesystem::perms::owner_read | std::filesystem::perms::group_read, 9},
      {"neither readable nor writable", std::filesystem::perms::none, 3},
      {"write-only: its sections cannot be kept", std::filesystem::perms::owner_write, 3},
  };
  const std::filesystem::path file = dir_.path() / "config.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    SetLogSink([&](LogLevel level, const std::string& line) {
      if (level == LogLevel::Warning) warnings.push_back(line);
    });
    Write(original);
    // Read-only keeps the group read bit. The other two modes block reading, so the read falls
    // back to the default.
    std::filesystem::permissions(file, c.mode);
    ReadConfig("config.ini", 0);
    EXPECT_EQ(settings.stock, c.stockRead);
    settings.stock = 1;
    settings.keyConfig[0] = 9;
    WriteConfig("config.ini", 0);
    WriteConfig("config.ini", 1);
    // The mode is left as set: the write gave up rather than replacing the file.
    EXPECT_EQ(std::filesystem::status(file).permissions(), c.mode);
    // Owner read and write are restored so Read can check the content, and the next case can write
    // over the file.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Read(), original);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "config.ini.tmp"));
    ASSERT_FALSE(warnings.empty()) << "the player is told why the settings were not kept";
    EXPECT_NE(warnings.back().find("config.ini"), std::string::npos) << warnings.back();
  }
  // A writable file is replaced and keeps its mode.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  WriteConfig("config.ini", 0);
  EXPECT_NE(Read(), original);
  // The replacement keeps the old file's mode rather than one of its own.
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace vq
