#pragma once
// The pause menu of stage play: resume, retry the stage, back to the title. It opens on
// a new press of game button 4 and closes on decide, button 1 or button 4 again. The
// play clock stops exactly while it is open.

namespace vq {

class CPauseMenu {
 public:
  enum class Choice { None, Resume, Retry, Title };
  static constexpr int kItems = 3;

  // Loads the menu atlas "data\system\menu.png" and the cursor, decide and cancel sounds.
  CPauseMenu();
  ~CPauseMenu();
  CPauseMenu(const CPauseMenu&) = delete;
  CPauseMenu& operator=(const CPauseMenu&) = delete;

  // One frame of pause handling, after the world and the HUD are drawn. canOpen: no
  // scenario runs, no map change is pending and the map is not being left. While open it
  // moves the cursor, takes decide (the choice is returned) or closes on button 1 or 4,
  // and draws the menu (also on the frame it closes).
  Choice Step(bool canOpen);

  bool IsOpen() const { return open_; }
  int Cursor() const { return cursor_; }

 private:
  void Close(int sound);
  void Draw() const;

  bool open_ = false;
  int cursor_ = 0;
  int atlas_ = -1;
  int selected_[kItems]{-1, -1, -1};
  int normal_[kItems]{-1, -1, -1};
  int cursorSound_ = -1, decideSound_ = -1, cancelSound_ = -1;
};

}  // namespace vq
