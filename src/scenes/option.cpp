#include "scenes/option.h"

#include <string>

#include "core/config.h"
#include "core/frame.h"
#include "core/front_text.h"
#include "core/input.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "core/scene_links.h"
#include "scenes/title.h"

namespace vq {
namespace {

constexpr int kFastRunFrames = 30;  // a value held longer than this moves every frame
// Row 6, the keyboard keys, sits in the gap the label atlas leaves between DEFAULTS and
// BUTTONS; its label is drawn as text, as the atlas has no image for it.
constexpr int kRowRestore = 5, kRowKeys = 6, kRowAssign = 7, kRowLeave = 8;
constexpr int kLabelY[9] = {112, 144, 176, 208, 240, 272, 304, 336, 368};
constexpr int kRowMaximum[5] = {20, 2, 100, 100, 100};
// Atlas row of each screen row (the keys row has none).
constexpr int kAtlasRow[9] = {0, 1, 2, 3, 4, 5, -1, 6, 7};
constexpr int kLabelFontSize = 17;    // pixels, as the atlas labels
constexpr int kKeyNamesLeft = 398;    // the keys row's names: x from here ...
constexpr int kKeyNamesWidth = 190;   // ... over at most this many pixels (inside the panel)
constexpr int kKeyNamesMaxSize = 15;  // font size, pixels, shrunk until the five names fit
constexpr int kKeyNamesMinSize = 9;
constexpr int kPromptY = 384;  // the prompt while keys are assigned (as the pad help)

void PrepareOptionTexts();

}  // namespace

COption::COption() {
  screenFade = 255;
  background_ = LoadGraph(SystemPicturePath("option.png"));
  labels_ = LoadGraph(SystemPicturePath("option_m.png"));
  for (int r = 0; r < kRows; ++r) {
    if (kAtlasRow[r] < 0) continue;
    labelSelected_[r] = DerivationGraph(0, 32 * kAtlasRow[r], 256, 32, labels_);
    labelNormal_[r] = DerivationGraph(256, 32 * kAtlasRow[r], 256, 32, labels_);
  }
  if (const char* folder = LanguageFolder(settings.language)) {
    languageSheet_ = LoadGraph(std::string("data\\language\\") + folder + "\\system\\k_menu.png");
  }
  for (int k = 0; k < 5; ++k) help_[k] = DerivationGraph(0, 32 * k, 416, 32, languageSheet_);
  for (int d = 0; d < 3; ++d) {
    difficultySelected_[d] = DerivationGraph(128 * d, 192, 128, 32, languageSheet_);
    difficultyNormal_[d] = DerivationGraph(128 * d, 224, 128, 32, languageSheet_);
  }
  digitSheet_ = LoadGraph("data\\system\\result_n.png");
  for (int i = 0; i < 10; ++i) digits_[i] = DerivationGraph(32 * i, 0, 32, 32, digitSheet_);
  SetCreateSoundDataType(DX_SOUNDDATATYPE_MEMNOPRESS);
  cursorSound_ = LoadSoundMem("data\\se_sys\\cursor.wav", 3);
  decideSound_ = LoadSoundMem("data\\se_sys\\decide.wav", 3);
  cancelSound_ = LoadSoundMem("data\\se_sys\\cancel.wav", 3);
  PrepareOptionTexts();
}

COption::~COption() {
  DeleteGraph(background_);
  DeleteSharingGraph(labels_);
  DeleteSharingGraph(languageSheet_);
  DeleteSharingGraph(digitSheet_);
  DeleteSoundMem(cursorSound_);
  DeleteSoundMem(decideSound_);
  DeleteSoundMem(cancelSound_);
}

const char* COption::AssignRowNotice(int row, int padCount) {
  if (row != kRowAssign || padCount != 0) return nullptr;
  return FrontText(frontText::NoController).c_str();
}

int COption::TakeKeyboardKey(int key, int button, int keys[kButtonCount]) {
  if (key < 0) return 0;
  if (!IsBindableKey(key)) return -1;
  for (int i = 0; i < button; ++i) {
    if (keys[i] == key) return -1;
  }
  keys[button] = key;
  return 1;
}

namespace {

// The five keys of the keys row, one line.
std::string KeyNamesLine(const int keys[kButtonCount]) {
  std::string line;
  for (int i = 0; i < kButtonCount; ++i) {
    if (i > 0) line += "  ";
    line += KeyDisplayName(keys[i], settings.language);
  }
  return line;
}

// The largest font size at which the line fits the panel; leaves the font at that size.
int FitKeyNames(const std::string& line) {
  int size = kKeyNamesMaxSize;
  SetFontSize(size);
  while (size > kKeyNamesMinSize &&
         GetDrawStringWidth(line.c_str(), static_cast<int>(line.size()), textEncoding::Utf8) > kKeyNamesWidth) {
    SetFontSize(--size);
  }
  return size;
}

void DrawKeyNames(const int keys[kButtonCount], int y, unsigned colour) {
  const std::string line = KeyNamesLine(keys);
  const int previous = GetFontSize();
  const int size = FitKeyNames(line);
  DrawString(kKeyNamesLeft, y + (32 - size) / 2, line.c_str(), colour, GetColor(16, 24, 40), textEncoding::Utf8);
  SetFontSize(previous);
}

// The screen's texts go into the glyph atlas while it is still black, not in the frames
// that first show them (the prompts appear in the middle of the screen's life).
void PrepareOptionTexts() {
  PrepareFrontTexts({frontText::KeysRow, frontText::KeyPrompt0, frontText::KeyPrompt1, frontText::KeyPrompt2,
                     frontText::KeyPrompt3, frontText::KeyPrompt4, frontText::KeyRefused},
                    kLabelFontSize);
  PrepareFrontTexts({frontText::NoController}, GetFontSize());
  const int previous = GetFontSize();
  const std::string keyNames = KeyNamesLine(settings.keyboardKeys);
  PrepareText(keyNames, FitKeyNames(keyNames), textEncoding::Utf8);
  SetFontSize(previous);
}

// The KEYS row's label in the look of the atlas labels: a gold band and marker when selected.
void DrawKeysLabel(bool selected, int y) {
  if (selected) {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 77);
    DrawBox(264, y + 3, 390, y + 29, GetColor(232, 176, 74), true);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
    for (int j = 0; j <= 12; ++j) {
      const int width = 7 - (j < 6 ? 6 - j : j - 6) * 7 / 6;
      if (width > 0) DrawBox(268, y + 10 + j, 268 + width, y + 11 + j, GetColor(232, 176, 74), true);
    }
  }
  const int previous = GetFontSize();
  SetFontSize(kLabelFontSize);
  const std::string& label = FrontText(frontText::KeysRow);
  DrawString(280, y + (32 - kLabelFontSize) / 2, label.c_str(),
             selected ? GetColor(255, 246, 220) : GetColor(154, 167, 194),
             selected ? GetColor(90, 58, 0) : GetColor(16, 16, 40), textEncoding::Utf8);
  SetFontSize(previous);
}

// Text centred on the screen's width at y.
void DrawCentred(const std::string& text, int y, unsigned colour) {
  const int width = GetDrawStringWidth(text.c_str(), static_cast<int>(text.size()), textEncoding::Utf8);
  DrawString(400 - width / 2, y, text.c_str(), colour, GetColor(0, 0, 0), textEncoding::Utf8);
}

}  // namespace

std::unique_ptr<CScene> COption::Run() {
  ReadConfig(kConfigPath, 0);
  runState st;
  const int working[kValueRows] = {settings.stock, settings.difficulty, settings.bgmPercent, settings.sePercent,
                                   settings.voicePercent};
  for (int i = 0; i < kValueRows; ++i) st.values[i] = working[i];

  for (;;) {
    UpdateInput();
    if (!st.fadingIn && !st.leaving) {
      switch (st.mode) {
        case inputMode::Menu:
          MenuInput(st);
          break;
        case inputMode::PadButtons:
          PadButtonInput(st);
          break;
        case inputMode::KeyboardKeys:
          KeyboardKeyInput(st);
          break;
      }
    }
    Draw(st);
    const int soundVolume = static_cast<int>(st.values[3] * 0.01 * 255);
    for (int sound : {cursorSound_, decideSound_, cancelSound_}) ChangeVolumeSoundMem(soundVolume, sound);
    if (DrawMenuFade(st.fadingIn, st.leaving, 9)) break;
    EndFrame();
  }

  settings.stock = st.values[0];
  settings.difficulty = st.values[1];
  settings.bgmPercent = st.values[2];
  settings.bgmVolume = st.values[2] * 0.01;
  settings.sePercent = st.values[3];
  settings.seVolume = st.values[3] * 0.01;
  settings.voicePercent = st.values[4];
  settings.voiceVolume = st.values[4] * 0.01;
  // Both groups in one replacement: a crash mid-write leaves the old file or the new one.
  WriteConfigGroups(kConfigPath, {0, 1});
  return MakeScene(SceneId::Title);
}

void COption::Play(int sound) { PlaySoundMem(sound, DX_PLAYTYPE_BACK); }

void COption::MenuInput(runState& st) {
  if (Pressed(kPadUp) && st.row > 0) {
    --st.row;
    Play(cursorSound_);
  } else if (Pressed(kPadDown) && st.row < kRows - 1) {
    ++st.row;
    Play(cursorSound_);
  }
  ValueInput(st);
  if (Pressed(gameButton::Decide)) {
    if (st.row == kRowRestore) {
      // SE 40, not config.ini's default of 60: the restore keeps the original game's values.
      const int defaults[kValueRows] = {3, 1, 40, 40, 60};
      for (int i = 0; i < kValueRows; ++i) st.values[i] = defaults[i];
      Play(decideSound_);
    } else if (st.row == kRowAssign) {
      if (GetJoypadNum() != 0) {
        st.mode = inputMode::PadButtons;
        st.button = 0;
        Play(decideSound_);
      } else {
        Play(cancelSound_);
      }
    } else if (st.row == kRowKeys) {
      st.mode = inputMode::KeyboardKeys;
      st.button = 0;
      st.keyRefused = false;
      for (int i = 0; i < kButtonCount; ++i) st.keys[i] = settings.keyboardKeys[i];
      Play(decideSound_);
    } else if (st.row == kRowLeave) {
      st.leaving = true;
      Play(decideSound_);
    }
  } else if (Pressed(gameButton::Cancel)) {
    st.row = kRowLeave;
    Play(cancelSound_);
  }
}

// Left and right step the value of a value row, every frame once held past kFastRunFrames
// (silently then: the run's end plays the cursor sound once).
void COption::ValueInput(runState& st) {
  const bool hasValue = st.row < kValueRows;
  const int left = hasValue ? GetButton(kPadLeft) : 0;
  const int right = hasValue ? GetButton(kPadRight) : 0;
  if (hasValue) {
    int& value = st.values[st.row];
    if ((left == 1 || st.leftHold > kFastRunFrames) && value > 0) {
      --value;
      if (st.leftHold <= kFastRunFrames) Play(cursorSound_);
    } else if ((right == 1 || st.rightHold > kFastRunFrames) && value < kRowMaximum[st.row]) {
      ++value;
      if (st.rightHold <= kFastRunFrames) Play(cursorSound_);
    }
  }
  bool rightGrew = false;
  if (left == 2 && right == 0) {
    ++st.leftHold;
  } else {
    if (st.leftHold > kFastRunFrames) Play(cursorSound_);
    st.leftHold = 0;
    if (right == 2 && left == 0) {
      ++st.rightHold;
      rightGrew = true;
    }
  }
  if (!rightGrew) {
    if (st.rightHold > kFastRunFrames) Play(cursorSound_);
    st.rightHold = 0;
  }
}

void COption::PadButtonInput(runState& st) {
  // The decide press that started the assignment is not taken as button 0.
  if (st.button == 0 && GetButton(gameButton::Decide) == 2) return;
  const std::uint32_t pad = GetPadOnlyWord();
  int bit = -1;
  for (int k = 4; k < 32; ++k) {
    if (pad & (1u << k)) {
      bit = k;
      break;
    }
  }
  bool taken = false;
  for (int i = 0; i < st.button; ++i) taken = taken || settings.keyConfig[i] == bit;
  if (bit < 0 || taken) return;
  settings.keyConfig[st.button] = bit;
  Play(decideSound_);
  if (st.button < 4) {
    ++st.button;
  } else {
    ApplyKeyboardMapping();
    st.mode = inputMode::Menu;
  }
}

void COption::KeyboardKeyInput(runState& st) {
  // Keys are read from the keyboard itself, so whatever the pad mapping makes of them (a
  // key that is also decide or cancel) does nothing here.
  const int taken = TakeKeyboardKey(GetNewKeyPress(), st.button, st.keys);
  if (taken > 0) {
    Play(decideSound_);
    st.keyRefused = false;
    if (++st.button == kButtonCount) {
      for (int i = 0; i < kButtonCount; ++i) settings.keyboardKeys[i] = st.keys[i];
      ApplyKeyboardMapping();
      st.mode = inputMode::Menu;
    }
  } else if (taken < 0) {
    Play(cancelSound_);
    st.keyRefused = true;
  }
}

void COption::Draw(const runState& st) const {
  ClearDrawScreen();
  DrawGraphF(0, 0, background_, false);
  for (int r = 0; r < kRows; ++r) {
    if (r == kRowKeys) {
      DrawKeysLabel(r == st.row, kLabelY[r]);
    } else {
      DrawGraphF(262, static_cast<float>(kLabelY[r]), r == st.row ? labelSelected_[r] : labelNormal_[r], true);
    }
    if (r != st.row) SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100);
    if (r == 0) {
      DrawGraphF(422, 104, digits_[st.values[0] / 10 % 10], true);
      DrawGraphF(446, 104, digits_[st.values[0] % 10], true);
    } else if (r == 1) {
      const int xs[3] = {398, 465, 532};
      for (int d = 0; d < 3; ++d) {
        DrawGraphF(static_cast<float>(xs[d]), 138, d == st.values[1] ? difficultySelected_[d] : difficultyNormal_[d],
                   true);
      }
    } else if (r == kRowKeys) {
      const int* shown = st.mode == inputMode::KeyboardKeys ? st.keys : settings.keyboardKeys;
      DrawKeyNames(shown, kLabelY[r], GetColor(255, 246, 220));
    } else if (r < kValueRows) {
      const float y = static_cast<float>(168 + 32 * (r - 2));
      DrawGraphF(398, y, digits_[st.values[r] / 100 % 10], true);
      DrawGraphF(422, y, digits_[st.values[r] / 10 % 10], true);
      DrawGraphF(446, y, digits_[st.values[r] % 10], true);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
  }
  if (const char* notice = AssignRowNotice(st.row, GetJoypadNum())) {
    const int width = GetDrawStringWidth(notice, static_cast<int>(std::string(notice).size()), textEncoding::Utf8);
    DrawString(400 - width / 2, 418, notice, GetColor(255, 255, 255), GetColor(0, 0, 0), textEncoding::Utf8);
  }
  if (st.mode == inputMode::PadButtons) {
    DrawFadeBox(128);
    DrawGraphF(202, 384, help_[st.button], true);
  }
  if (st.mode == inputMode::KeyboardKeys) {
    DrawFadeBox(128);
    const int previous = GetFontSize();
    SetFontSize(kLabelFontSize);
    DrawKeyNames(st.keys, kLabelY[kRowKeys], GetColor(255, 246, 220));
    DrawCentred(FrontText(static_cast<frontText>(static_cast<int>(frontText::KeyPrompt0) + st.button)), kPromptY + 7,
                GetColor(255, 246, 220));
    if (st.keyRefused) DrawCentred(FrontText(frontText::KeyRefused), kPromptY + 37, GetColor(255, 160, 140));
    SetFontSize(previous);
  }
}

}  // namespace vq
