#pragma once
// Scenario scripts run over the game screen: each frame the running CScenario executes
// script lines until one makes it wait, then draws its pictures (100 slots, moved by sprite
// macros) and its message (up to 10 lines). While a script runs it takes the controls
// from the player (buttonBlocked) and stops the play clock, unless the script hands them
// back. CScenarioManager holds at most one running script and decides whether a requested
// one starts.
//
// The play loop (and the front-end scenes that play scripts) use:
//   manager.CallScenario(number, once);   // start a script (see the once rule below)
//   int r = manager.RunScenario();        // once per frame: -1 none, 0 running, 1 ended
//   manager.DropScenario();               // map reloads drop the running script
#include <memory>
#include <string>

#include "core/input.h"
#include "define/macro.h"
#include "object/object_ref.h"
#include "scenario/scenario_script.h"

namespace vq {

class CScenarioHost;
class CScenarioManager;
struct jumpRecord;

constexpr int kScenarioPictureSlots = 100;
constexpr int kScenarioTextLines = 10;
// Lines executed in one frame at most: a script of only non-blocking lines goes on in the
// next frame instead of holding up the game.
constexpr int kMaxScenarioLinesPerFrame = 4096;
constexpr int kScenarioRepeatGuardFrames = 3;  // frames between two advances by the held jump button
constexpr int kScenarioLevelSlideStep = 6;     // music level change per frame (0..255 scale)
// Text layout used before a script sets its own with text_offset and text_style (pixels).
constexpr int kDefaultScenarioTextX = 40;
constexpr int kDefaultScenarioTextY = 360;
constexpr int kDefaultScenarioLineSpacing = 24;
// Text positions and spacings a script may set (pixels); far beyond the 800 x 480 screen,
// small enough that no text arithmetic can overflow. Larger values are clamped with a warning.
constexpr int kMaxScenarioTextPosition = 10000;
constexpr int kMaxScenarioTextSpacing = 1000;
// Game buttons the script reads.
constexpr gameButton kScenarioAttackButton = gameButton::Decide;
constexpr gameButton kScenarioJumpButton = gameButton::Cancel;
constexpr gameButton kScenarioPauseButton = gameButton::Pause;

// Scenario flags.
enum : unsigned {
  kScenarioOpen = 1u << 0,         // the script file was found
  kScenarioControlsOff = 1u << 1,  // the player's controls are blocked
  kScenarioWaiting = 1u << 2,      // waits for the attack or jump button
};

// One picture slot: the macro state plus what the scenario keeps about the picture.
struct scenarioPicture : macroPicture {
  int mirrored = 0;  // non-zero: drawn mirrored left-right
  // Picture size in pixels, taken when the picture is loaded while the slot has a macro.
  float width = 0.0f, height = 0.0f;
  float halfWidth = 0.0f, halfHeight = 0.0f;
};

class CScenario {
 public:
  // Opens "data\scenario\" + number + ".sce". When it exists, the scenario is open, blocks
  // the four directions and the five game buttons, and stops the play clock.
  CScenario(int number, CScenarioManager& manager);
  // Releases pictures, the script sound and voice, unblocks the controls, restarts the
  // play clock and stops the music when a fade-out is still in progress.
  ~CScenario();
  CScenario(const CScenario&) = delete;
  CScenario& operator=(const CScenario&) = delete;

  // Does what the destructor does, at once (the manager closes a replaced script before
  // the next one blocks the controls). Run then returns -1. Repeated calls do nothing.
  void Close();

  // One frame: -1 when the file was not found (nothing happens), 0 while running, 1 when
  // the script has ended (end, end of file or jump_map).
  int Run();
  // Draws the pictures, then the text (called by Run on every frame it does not end).
  void Draw();

  // Picture slots (the img, imgdelete and imgdelete_all commands). Slots outside 0..99
  // are refused with a warning.
  void LoadPicture(int slot, const std::string& name);
  void ClearPicture(int slot);

  // State, for the scenes around and for tests.
  int Number() const { return number_; }
  unsigned Flags() const { return flags_; }
  bool IsOpen() const { return (flags_ & kScenarioOpen) != 0; }
  bool ControlsOff() const { return (flags_ & kScenarioControlsOff) != 0; }
  bool Waiting() const { return (flags_ & kScenarioWaiting) != 0; }
  int WaitFrames() const { return waitFrames_; }
  int RepeatGuard() const { return repeatGuard_; }
  int LastLineIndex() const { return lastLine_; }  // -1: no text
  const std::string& TextLine(int i) const { return text_[i]; }
  int TextX() const { return textX_; }
  int TextY() const { return textY_; }
  int LineSpacing() const { return lineSpacing_; }
  const scenarioPicture& Picture(int slot) const { return pictures_[slot]; }
  int FadeOutCounter() const { return fadeOut_; }
  int LevelSlide() const { return levelSlide_; }
  int SoundHandle() const { return sound_; }
  int VoiceHandle() const { return voice_; }
  bool SkipEnabled() const { return skipEnabled_; }
  // The camera target, or nullptr (also once its object has been removed).
  CObject* CameraTarget() const { return Resolve(cameraTarget_); }

 private:
  enum class lineResult { Go, Block, End };
  lineResult Execute(const scenarioLine& line);
  void BlockControls(bool blocked);
  void SetMessage(const scenarioLine& line);
  void CommandImg(const scenarioLine& line);
  void CommandMcr(const scenarioLine& line);
  void CommandPlayBgm(const scenarioLine& line);
  void CommandSound(const scenarioLine& line, bool voice);
  lineResult CommandJumpMap(const scenarioLine& line);
  CScenarioHost* HostFor(const scenarioLine& line);
  bool SlotInRange(const scenarioLine& line, int slot);
  void Warn(const scenarioLine& line, const char* what);
  int Int(const scenarioLine& line, int field);
  // Int, clamped to -limit..limit with a warning.
  int ClampedInt(const scenarioLine& line, int field, int limit);
  // Draws, steps the macros and blocks the controls again when they are off.
  void FinishFrame();

  CScenarioManager& manager_;
  int number_ = 0;
  CScenarioScript script_;
  unsigned flags_ = 0;
  int waitFrames_ = 0;
  int repeatGuard_ = 0;
  int lastLine_ = -1;
  int textX_ = kDefaultScenarioTextX, textY_ = kDefaultScenarioTextY;
  unsigned textColour_ = 0xFFFFFFu;
  int lineSpacing_ = kDefaultScenarioLineSpacing;
  std::string text_[kScenarioTextLines];
  std::unique_ptr<scenarioPicture[]> pictures_;
  int fadeOut_ = 0;
  int levelSlide_ = 0;
  int sound_ = -1;
  int voice_ = -1;
  objectRef cameraTarget_;
  bool skipEnabled_ = false;
};

// Puts the glyphs of every message line of a script into the glyph atlas (PrepareText) at
// the size it is drawn in (the current font size, the default one from a text_style line
// on), so that no frame showing a message rasterises it. Returns the characters added.
int PrepareScenarioMessages(const CScenarioScript& script);
// The same for script `number`, read from its file (nothing when there is none).
int PrepareScenarioMessages(int number);
// The content path of a picture an img line names, in the folder of the current
// language; "" for a name that is not a safe file name or a language without a folder.
std::string ScenarioPicturePath(const std::string& name);
// Reads and decodes the pictures the img lines of a script show (PrepareGraph), so that
// a script started in the middle of play only makes their images. Returns the pictures.
int PrepareScenarioPictures(const CScenarioScript& script);
// Messages and pictures of script `number` (nothing when there is none).
void PrepareScenario(int number);

class CScenarioManager {
 public:
  // host: the game the scripts act on, or nullptr for the front-end scenes (the game
  // commands are then ignored). The host must outlive the manager.
  explicit CScenarioManager(CScenarioHost* host = nullptr);
  ~CScenarioManager();
  CScenarioManager(const CScenarioManager&) = delete;
  CScenarioManager& operator=(const CScenarioManager&) = delete;

  // Starts script `number`, replacing (destroying) the running one, unless number is the
  // last number started with once = true. Number 0 starts nothing. The last once-number
  // becomes number when once is true, else -1.
  void CallScenario(int number, bool once);
  // One frame of the running script: -1 when there is none or its file was not found,
  // 0 while it runs (the pause menu must stay closed), 1 when it ended this frame; an
  // ended script is dropped here, so callers need not drop it themselves. Commands reach
  // the host, which may call CallScenario or DropScenario meanwhile: a script started
  // during the frame is kept and reported as 0; the one that asked is closed at once.
  int RunScenario();
  // Drops the running script (map reloads); the last once-number is kept.
  void DropScenario();

  CScenario* Scenario() const { return scenario_.get(); }
  int LastOnceNumber() const { return lastOnce_; }
  CScenarioHost* Host() const { return host_; }

 private:
  CScenarioHost* host_ = nullptr;
  std::shared_ptr<CScenario> scenario_;
  int lastOnce_ = -1;
};

}  // namespace vq
