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
  while (size > kKeyNamesMinSize && GetDrawStringWidth(line.c_str(), static_cast<int>(line.size())) > kKeyNamesWidth) {
    SetFontSize(--size);
  }
  return size;
}

void DrawKeyNames(const int keys[kButtonCount], int y, unsigned colour) {
  const std::string line = KeyNamesLine(keys);
  const int previous = GetFontSize();
  const int size = FitKeyNames(line);
  DrawString(kKeyNamesLeft, y + (32 - size) / 2, line.c_str(), colour, GetColor(16, 24, 40));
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
  PrepareText(keyNames, FitKeyNames(keyNames));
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
             selected ? GetColor(90, 58, 0) : GetColor(16, 16, 40));
  SetFontSize(previous);
}

// Text centred on the screen's width at y.
void DrawCentred(const std::string& text, int y, unsigned colour) {
  const int width = GetDrawStringWidth(text.c_str(), static_cast<int>(text.size()));
  DrawString(400 - width / 2, y, text.c_str(), colour, GetColor(0, 0, 0));
}

}  // namespace

std::unique_ptr<CScene> COption::Run() {
  ReadConfig(kConfigPath, 0);
  // Working copy: stock, difficulty, BGM, SE, voice.
  int values[kValueRows] = {settings.stock, settings.difficulty, settings.bgmPercent, settings.sePercent,
                            settings.voicePercent};
  int row = 0;
  int assigning = -1;       // pad button being assigned, -1 none
  int assigningKey = -1;    // keyboard button being assigned, -1 none
  int keys[kButtonCount];   // the keys chosen in this run of the keys row
  bool keyRefused = false;  // the last key pressed in this run could not be taken
  int leftHold = 0, rightHold = 0;
  bool fadingIn = true, leaving = false;
  auto play = [](int sound) { PlaySoundMem(sound, DX_PLAYTYPE_BACK); };

  for (;;) {
    UpdateInput();
    if (!fadingIn && !leaving) {
      if (assigningKey >= 0) {
        // Keys are read from the keyboard itself, so whatever the pad mapping makes of them
        // (a key that is also decide or cancel) does nothing here.
        const int taken = TakeKeyboardKey(GetNewKeyPress(), assigningKey, keys);
        if (taken > 0) {
          play(decideSound_);
          keyRefused = false;
          if (++assigningKey == kButtonCount) {
            for (int i = 0; i < kButtonCount; ++i) settings.keyboardKeys[i] = keys[i];
            ApplyKeyboardMapping();
            assigningKey = -1;
          }
        } else if (taken < 0) {
          play(cancelSound_);
          keyRefused = true;
        }
      } else if (assigning < 0) {
        if (Pressed(kPadUp) && row > 0) {
          --row;
          play(cursorSound_);
        } else if (Pressed(kPadDown) && row < kRows - 1) {
          ++row;
          play(cursorSound_);
        }
        const bool hasValue = row < kValueRows;
        const int left = hasValue ? GetButton(kPadLeft) : 0;
        const int right = hasValue ? GetButton(kPadRight) : 0;
        if (hasValue) {
          int& value = values[row];
          if ((left == 1 || leftHold > kFastRunFrames) && value > 0) {
            --value;
            if (leftHold <= kFastRunFrames) play(cursorSound_);
          } else if ((right == 1 || rightHold > kFastRunFrames) && value < kRowMaximum[row]) {
            ++value;
            if (rightHold <= kFastRunFrames) play(cursorSound_);
          }
        }
        bool rightGrew = false;
        if (left == 2 && right == 0) {
          ++leftHold;
        } else {
          if (leftHold > kFastRunFrames) play(cursorSound_);
          leftHold = 0;
          if (right == 2 && left == 0) {
            ++rightHold;
            rightGrew = true;
          }
        }
        if (!rightGrew) {
          if (rightHold > kFastRunFrames) play(cursorSound_);
          rightHold = 0;
        }
        if (Pressed(gameButton::Decide)) {
          if (row == kRowRestore) {
            // SE 40 and not config.ini's 60 is on purpose: players know these restored values.
            const int defaults[kValueRows] = {3, 1, 40, 40, 60};
            for (int i = 0; i < kValueRows; ++i) values[i] = defaults[i];
            play(decideSound_);
          } else if (row == kRowAssign) {
            if (GetJoypadNum() != 0) {
              assigning = 0;
              play(decideSound_);
            } else {
              play(cancelSound_);
            }
          } else if (row == kRowKeys) {
            assigningKey = 0;
            keyRefused = false;
            for (int i = 0; i < kButtonCount; ++i) keys[i] = settings.keyboardKeys[i];
            play(decideSound_);
          } else if (row == kRowLeave) {
            leaving = true;
            play(decideSound_);
          }
        } else if (Pressed(gameButton::Cancel)) {
          row = kRowLeave;
          play(cancelSound_);
        }
      } else {
        // The decide press that started the assignment is not taken as button 0.
        const bool startHeld = assigning == 0 && GetButton(gameButton::Decide) == 2;
        if (!startHeld) {
          const std::uint32_t pad = GetPadOnlyWord();
          int bit = -1;
          for (int k = 4; k < 32; ++k) {
            if (pad & (1u << k)) {
              bit = k;
              break;
            }
          }
          bool taken = false;
          for (int i = 0; i < assigning; ++i) taken = taken || settings.keyConfig[i] == bit;
          if (bit >= 0 && !taken) {
            settings.keyConfig[assigning] = bit;
            play(decideSound_);
            if (assigning < 4) {
              ++assigning;
            } else {
              ApplyKeyboardMapping();
              assigning = -1;
            }
          }
        }
      }
    }

    ClearDrawScreen();
    DrawGraphF(0, 0, background_, false);
    for (int r = 0; r < kRows; ++r) {
      if (r == kRowKeys) {
        DrawKeysLabel(r == row, kLabelY[r]);
      } else {
        DrawGraphF(262, static_cast<float>(kLabelY[r]), r == row ? labelSelected_[r] : labelNormal_[r], true);
      }
      if (r != row) SetDrawBlendMode(DX_BLENDMODE_ALPHA, 100);
      if (r == 0) {
        DrawGraphF(422, 104, digits_[values[0] / 10 % 10], true);
        DrawGraphF(446, 104, digits_[values[0] % 10], true);
      } else if (r == 1) {
        const int xs[3] = {398, 465, 532};
        for (int d = 0; d < 3; ++d) {
          DrawGraphF(static_cast<float>(xs[d]), 138, d == values[1] ? difficultySelected_[d] : difficultyNormal_[d],
                     true);
        }
      } else if (r == kRowKeys) {
        const int* shown = assigningKey >= 0 ? keys : settings.keyboardKeys;
        DrawKeyNames(shown, kLabelY[r], GetColor(255, 246, 220));
      } else if (r < kValueRows) {
        const float y = static_cast<float>(168 + 32 * (r - 2));
        DrawGraphF(398, y, digits_[values[r] / 100 % 10], true);
        DrawGraphF(422, y, digits_[values[r] / 10 % 10], true);
        DrawGraphF(446, y, digits_[values[r] % 10], true);
      }
      SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 255);
    }
    if (const char* notice = AssignRowNotice(row, GetJoypadNum())) {
      const int width = GetDrawStringWidth(notice, static_cast<int>(std::string(notice).size()));
      DrawString(400 - width / 2, 418, notice, GetColor(255, 255, 255), GetColor(0, 0, 0));
    }
    if (assigning >= 0) {
      DrawFadeBox(128);
      DrawGraphF(202, 384, help_[assigning], true);
    }
    if (assigningKey >= 0) {
      DrawFadeBox(128);
      const int previous = GetFontSize();
      SetFontSize(kLabelFontSize);
      DrawKeyNames(keys, kLabelY[kRowKeys], GetColor(255, 246, 220));
      DrawCentred(FrontText(static_cast<frontText>(static_cast<int>(frontText::KeyPrompt0) + assigningKey)),
                  kPromptY + 7, GetColor(255, 246, 220));
      if (keyRefused) DrawCentred(FrontText(frontText::KeyRefused), kPromptY + 37, GetColor(255, 160, 140));
      SetFontSize(previous);
    }
    const int soundVolume = static_cast<int>(values[3] * 0.01 * 255);
    for (int sound : {cursorSound_, decideSound_, cancelSound_}) ChangeVolumeSoundMem(soundVolume, sound);
    if (DrawMenuFade(fadingIn, leaving, 9)) break;
    EndFrame();
  }

  settings.stock = values[0];
  settings.difficulty = values[1];
  settings.bgmPercent = values[2];
  settings.bgmVolume = values[2] * 0.01;
  settings.sePercent = values[3];
  settings.seVolume = values[3] * 0.01;
  settings.voicePercent = values[4];
  settings.voiceVolume = values[4] * 0.01;
  // Both groups in one replacement: a crash mid-write leaves the old file or the new one.
  WriteConfigGroups(kConfigPath, {0, 1});
  return MakeScene(SceneId::Title);
}

}  // namespace vq
