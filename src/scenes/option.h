#pragma once
#include "core/scene.h"
#include "core/config.h"

namespace vq {

// The options screen: stock, difficulty and the three volumes (stored when the screen is
// left), restoring their defaults, assigning the five game buttons to keyboard keys (the KEYS
// row) and to pad buttons (the BUTTONS row), both stored at once. Leaving writes config.ini
// and returns to the title.
//
// The KEYS row takes five keys in turn, for buttons 0 to 4. A key that is reserved (Escape,
// F5, F12, the arrows) or already taken for an earlier button in the same run is refused: the
// cancel sound plays, a line says so, and the screen waits for another key. So the five keys
// always differ, and there is no swapping of keys between buttons.
class COption final : public CScene {
 public:
  COption();
  ~COption() override;
  std::unique_ptr<CScene> Run() override;

  // The line shown under the menu while the cursor is on the BUTTONS row with no game
  // controller connected (the row assigns pad buttons, so it needs one); nullptr otherwise.
  static const char* AssignRowNotice(int row, int padCount);
  // One key press while the KEYS row assigns `button`: keys[0..button-1] hold the keys taken
  // so far in this run. 1: taken into keys[button]; -1: refused (reserved, unnamed or already
  // taken); 0: no key (key -1).
  static int TakeKeyboardKey(int key, int button, int keys[kButtonCount]);

 private:
  static constexpr int kRows = 9;
  static constexpr int kValueRows = 5;
  // What the input of a frame does: move in the menu and change values, or take the
  // buttons of the BUTTONS row or the keys of the KEYS row one after the other.
  enum class inputMode { Menu, PadButtons, KeyboardKeys };
  struct runState {
    int values[kValueRows]{};  // working copy: stock, difficulty, BGM, SE, voice
    int row = 0;
    inputMode mode = inputMode::Menu;
    int button = 0;                   // the game button being assigned outside the menu
    int keys[kButtonCount]{};         // the keys chosen in this run of the KEYS row
    bool keyRefused = false;          // the last key pressed in this run could not be taken
    int leftHold = 0, rightHold = 0;  // frames left or right has been held
    bool fadingIn = true, leaving = false;
  };
  static void Play(int sound);
  void MenuInput(runState& st);
  void ValueInput(runState& st);
  void PadButtonInput(runState& st);
  void KeyboardKeyInput(runState& st);
  void Draw(const runState& st) const;
  int background_ = -1;
  int labels_ = -1;
  int labelSelected_[kRows]{}, labelNormal_[kRows]{};
  int languageSheet_ = -1;
  int help_[5]{-1, -1, -1, -1, -1};
  int difficultySelected_[3]{-1, -1, -1}, difficultyNormal_[3]{-1, -1, -1};
  int digitSheet_ = -1;
  int digits_[10]{};
  int cursorSound_ = -1, decideSound_ = -1, cancelSound_ = -1;
};

}  // namespace vq
