#pragma once
#include "app/scene.h"

namespace vq {

// The options screen: stock, difficulty and the three volumes (stored when the screen is
// left), restoring their defaults, and assigning the five game buttons to pad buttons
// (stored at once). Leaving writes config.ini and returns to the title.
class COption final : public CScene {
 public:
  COption();
  ~COption() override;
  std::unique_ptr<CScene> Run() override;

  // The line shown under the menu while the cursor is on the BUTTONS row with no game
  // controller connected (the row assigns pad buttons, so it needs one); nullptr otherwise.
  static const char* AssignRowNotice(int row, int padCount);

 private:
  static constexpr int kRows = 8;
  static constexpr int kValueRows = 5;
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
