#pragma once
// CGame: the scene in which a stage is played. It owns the player, the current map, the
// map's object manager and the scenario manager, runs one frame of the game world per
// display frame in a fixed order, and handles what lies around play: fading, map changes
// inside the stage, the pause menu, death and retry, the stage result screen and the move
// on to the next stage, and the scene's end (game over, title or ending).
//
// It is also what the pieces of the world need from the stage around them: the object
// engine's world (CObjectWorld), the map's host (CMapHost), the player's host
// (CPlayerHost) and the scenario host (CScenarioHost).
//
// Maps are loaded only between two frames while the screen is black: the frame loop
// itself loads nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/scene.h"
#include "object/object_world.h"
#include "player/player_host.h"
#include "scenario/scenario_host.h"
#include "stage/jump_point.h"
#include "stage/map_host.h"

namespace vq {

class CMap;
class CObjectManager;
class CPauseMenu;
class CPlayer;
class CScenarioManager;

// How a map visit, and finally the scene, ends.
enum gameExitCode : int {
  kExitContinue = 0,     // go on (next map, next stage)
  kExitDied = 1,         // died with stock left: the same map again
  kExitGameOver = 2,     // died with no stock left
  kExitTitle = 3,        // the pause menu's return to the title
  kExitEnding = 4,       // after the result of the last stage (8)
  kExitAfterStage9 = 5,  // after the result of stage 9 (leads to the title)
};

// Frames the death fade shows (alpha 0 up by 3 until it would pass 252).
constexpr int kDeathFadeFrames = 84;
// Fade step per frame of entering and leaving a map (alpha 0..255).
constexpr int kMapFadeStep = 9;
// The scenario the result screen starts.
constexpr int kResultScenario = 97;
// The BGM the result screen plays (stages 0..7).
constexpr int kResultBGM = 21;

class CGame final : public CScene, public CObjectWorld, public CMapHost, public CPlayerHost, public CScenarioHost {
 public:
  // Stage 0 for a new game, 1..9 from the stage select or --stage. Runs the weapon select
  // for stages other than 0 and loads the stage's first map.
  explicit CGame(int stage);
  ~CGame() override;
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

  // Plays until the scene ends; returns the game over, the title or the ending.
  std::unique_ptr<CScene> Run() override;

  // The stage goal was reached: the result screen runs after this frame. Resumes the piece
  // a summon stopped.
  void RequestResult();
  // Leaves the stage for the title through the usual fade-out, as the pause menu's last
  // item does (tools and benchmarks).
  void LeaveToTitle();

  // Development: while Left Ctrl, Left Shift, Tab and game button 3 are all held, button 0
  // refills the player (HP +100, magic +1000, ammunition +100, lives +10), button 1 takes
  // 100 HP and button 2 kills the object in map slot 0 (the boss).
  static constexpr int kChordKeys[3] = {224, 225, 43};  // USB HID: Left Ctrl, Left Shift, Tab

  // Hooks for tests and tools.
  // Runs the weapon select for a stage (default: the CWeaponSelect screen).
  using weaponSelectRunner = std::function<void(CPlayer& player, int stage)>;
  static void SetWeaponSelectRunner(weaponSelectRunner runner);
  // Called once at the end of every played frame (after the fade, before the flip).
  using frameObserver = std::function<void(CGame& game)>;
  static void SetFrameObserver(frameObserver observer);

  // Draws the world (background, three model layers, objects split by the player's
  // depth, the player), without updating anything.
  void DrawWorld();

  // State, for the observer and the trace.
  CPlayer& Player() const { return *player_; }
  CMap& Map() const { return *map_; }
  CScenarioManager& Scenarios() const { return *scenarios_; }
  const std::string& MapName() const { return mapName_; }
  int StageNumber() const;
  bool Paused() const;
  int PauseCursor() const;
  bool InResultScreen() const { return inResult_; }
  bool Leaving() const { return leaving_; }
  bool MapChangePending() const { return mapChangePending_; }
  bool FadingIn() const { return fadingIn_; }
  // Map loads since construction (the first map counts 1).
  int MapLoads() const { return mapLoads_; }

  // CObjectWorld.
  floorHit FloorProbe(float x, float y, float z, float dy) override;
  bool CeilingProbe(float x, float y, float z, float length) override;
  bool SideProbe(float x, float y1, float y2, float z, float reach) override;
  void CameraPoint(float* x, float* y, float* z) const override;
  void ShakeCamera(int range, int base, int frames) override;
  void AddScore(int points) override;
  void ClearStage() override { RequestResult(); }
  void StartScenario(int number, bool flag) override;
  float SeVolumeFactor() const override;
  float VoiceVolumeFactor() const override;

  // CMapHost.
  void PlayerPosition(float* x, float* y, float* z) const override;
  void SetPlayerPosition(float x, float y, float z) override;
  void SetPlayerFacing(int facing) override;
  void SetWater(int value) override;
  void CallScenario(int number, bool flag) override { StartScenario(number, flag); }
  void RunWeaponSelect(int stage) override;
  void StartBossGauge(int bossIndex, objectRef boss) override;
  void RollBossHealth(int health) override;
  void SetBossHealth(int health) override;
  void HideBossGauge() override;
  // Also CScenarioHost's forced jump.
  void RequestMapJump(const jumpRecord& record) override;
  // Also CPlayerHost's.
  CObjectManager& Objects() override { return *objects_; }
  int Difficulty() const override;

  // CPlayerHost.
  CObjectWorld& World() override { return *this; }
  bool HudHidden() const override { return hudHidden_; }
  // Also CScenarioHost's.
  void SetHudHidden(bool hidden) override { hudHidden_ = hidden; }

  // CScenarioHost.
  CObject* MapSlotObject(int slot) override;
  void SetPlayerHidden(bool hidden) override;

 private:
  // One map visit: fade in, play, leave. Returns when the frame loop ends.
  void PlayMap();
  // The black frames of the death: the player falls by its knock-back, 84 frames shown.
  void RunDeathSequence();
  // The stage result screen (result_screen.cpp); returns the exit code.
  int RunResultScreen();
  void PrepareRetry();
  // Between two frames while the screen is black: the player's map-change preparation,
  // a fresh object manager, no scenario, the next map.
  void LoadNextMap();
  // Prepares the messages of the scripts the loaded objects can start (see game.cpp).
  void PrepareObjectScenarios();
  void DeveloperChord();
  // With --watch: F5 enters the current map again where the player stands, so that what
  // changed in the data folder is loaded at once.
  void ReloadKey();
  void WriteTrace() const;
  void NotifyObserver();
  std::unique_ptr<CScene> EndScene();
  void RunWeaponSelectFor(int stage);

  std::string mapName_;
  std::optional<jumpRecord> arrival_;  // a copy: the record's map goes before the next is built
  bool mapChangePending_ = false;
  bool resultRequested_ = false;
  bool hudHidden_ = false;
  bool fadingIn_ = false;
  bool leaving_ = false;
  bool retry_ = false;
  bool reloadKeyDown_ = false;  // F5 held in the last frame
  bool inResult_ = false;
  int exitCode_ = kExitContinue;
  int mapLoads_ = 0;

  std::unique_ptr<CPauseMenu> pause_;
  std::unique_ptr<CPlayer> player_;
  std::unique_ptr<CObjectManager> objects_;
  std::unique_ptr<CScenarioManager> scenarios_;
  std::unique_ptr<CMap> map_;
};

}  // namespace vq
