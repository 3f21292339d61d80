#pragma once
// CAutopilot: a deterministic player for development and tests. Each poll it looks at the
// screen that is playing and at the state of the game and chooses the pad word, which
// goes through the ordinary input path (core/input.h's pad source), so an autopiloted run
// records and replays like any other and is the same for the same --seed.
//
// What it does: presses decide through the logo, the opening, the title (New game, after
// moving the cursor up to it), the ending and every scenario that takes the controls or
// waits for a button. In each weapon select it takes one weapon into the first slot: the
// first offer not taken at an earlier select of the run, else the last offer (so over the
// demo's stages every weapon offered is played), then OK; in play it
// uses that weapon on enemies in reach once it has the ammunition. In stage play it walks toward
// the boss, else the map's first jump zone, else the stage goal, else the way the map
// faces; swings at enemies whose position lies in the swing's height band ahead, jumps at
// those hovering above it (stepping out from under a ledge first); jumps onto ledges ahead,
// backs off from under one when a step below it stops the walk, jumps when stuck at a wall,
// and rises in flight over a wall a jump does not clear. It reads the game's state only:
// never the clock or a device, and it draws no random numbers.
#include <cstdint>
#include <deque>
#include <set>
#include <string>

namespace vq {

class CGame;
class CObject;
class CScene;
class CWeaponSelect;

class CAutopilot {
 public:
  enum class Mode {
    Clear,     // plays to win
    Careless,  // walks on without attacking or jumping at enemies (the game-over path)
  };
  explicit CAutopilot(Mode mode = Mode::Clear) : mode_(mode) {}

  // The pad word of the next poll, from the screen playing now (CurrentScreen()).
  std::uint32_t Next();
  // The same for one frame of stage play (tests that run a CGame by themselves).
  std::uint32_t NextInGame(CGame& game);

  // The title has come back after an ending or a game over: the run is complete.
  bool Finished() const { return finished_; }

 private:
  std::uint32_t NextInScreen(CScene* screen);
  std::uint32_t ChooseWeapon(const CWeaponSelect& select);
  std::uint32_t PlayFrame(CGame& game);
  std::uint32_t Decide() const;  // a fresh decide press every other frame
  bool IsEnemy(const CObject& object) const;
  void NoteScreen(const char* name);
  void NoteGame(const CGame& game);

  Mode mode_;
  long long frames_ = 0;
  int screenFrames_ = 0;  // frames spent on the current screen
  std::string screen_;
  std::string map_;
  bool inResult_ = false;
  bool gameDone_ = false;  // an ending or a game over has been seen
  bool finished_ = false;

  // Stage play: recent x positions to notice being stuck, and the jump being held.
  std::deque<float> xs_;
  int jumpHold_ = 0;
  int jumpCooldown_ = 0;
  int turnFrames_ = 0;  // frames left walking the other way to get unstuck

  // Weapon select: weapons taken at earlier selects of the run, the offer wanted at this
  // one, and the step of the presses that take it (see ChooseWeapon).
  std::set<int> weaponsTaken_;
  int wantedOffer_ = -1;
  int weaponStep_ = 0;
  int weaponPresses_ = 0;  // presses made in the current step
  // Friendly objects seen in play, by preset name (each logged once).
  std::set<std::string> ownObjectsSeen_;
};

}  // namespace vq
