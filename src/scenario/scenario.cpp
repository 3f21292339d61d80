// The scenario interpreter: one frame of a running script (music fades, camera target,
// button reading, skipping, waiting) and the script commands.
#include "scenario/scenario.h"

#include <algorithm>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "define/sound_lists.h"
#include "object/object.h"
#include "object/object_preset.h"
#include "platform/graphics.h"
#include "platform/content_problem.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "scenario/scenario_host.h"
#include "stage/camera.h"
#include "stage/jump_point.h"

namespace vq {
namespace {

// Example: number 12 gives data\scenario\12.sce.
std::string ScenarioPath(int number) { return "data\\scenario\\" + std::to_string(number) + ".sce"; }

}  // namespace

// Works on a copy rewound to its start, so the caller's script keeps its read position. Returns
// the sum of what PrepareText returns for every message line.
int PrepareScenarioMessages(const CScenarioScript& loaded) {
  CScenarioScript script = loaded;
  script.Rewind();
  int size = GetFontSize();  // text_style switches to the default size (0) from its line on
  int added = 0;
  scenarioLine line;
  std::string lines[kScenarioTextLines];
  while (script.ReadLine(line)) {
    const scenarioCommand command = FindScenarioCommand(line.fields[0]);
    if (command == scenarioCommand::TextStyle) size = 0;
    if (command != scenarioCommand::Message) continue;
    // SplitMessageLines can report more lines than fit, and only the first kScenarioTextLines are
    // prepared, since SetMessage shows no more than that.
    const int count = std::min(SplitMessageLines(line.fields[1], lines, kScenarioTextLines), kScenarioTextLines);
    for (int i = 0; i < count; ++i) added += PrepareText(lines[i], size);
  }
  return added;
}

int PrepareScenarioMessages(int number) {
  CScenarioScript script;
  // A number of 0, or a script that fails to load, prepares nothing and returns 0.
  if (number == 0 || !script.Load(ScenarioPath(number))) return 0;
  return PrepareScenarioMessages(script);
}

// Uses the same copy and rewind as the messages. Img lines whose picture path resolves to an empty
// string are skipped and not counted.
int PrepareScenarioPictures(const CScenarioScript& loaded) {
  CScenarioScript script = loaded;
  script.Rewind();
  int prepared = 0;
  scenarioLine line;
  while (script.ReadLine(line)) {
    if (FindScenarioCommand(line.fields[0]) != scenarioCommand::Img) continue;
    const std::string path = ScenarioPicturePath(line.fields[2]);
    if (path.empty()) continue;
    PrepareGraph(path);
    ++prepared;
  }
  return prepared;
}

void PrepareScenario(int number) {
  CScenarioScript script;
  // Loads the script once and prepares both its messages and its pictures; the counts are
  // discarded.
  if (number == 0 || !script.Load(ScenarioPath(number))) return;
  PrepareScenarioMessages(script);
  PrepareScenarioPictures(script);
}

CScenario::CScenario(int number, CScenarioManager& manager)
    : manager_(manager), number_(number), pictures_(new scenarioPicture[kScenarioPictureSlots]) {
  textColour_ = GetColor(255, 255, 255);
  const std::string path = ScenarioPath(number);
  std::string why;
  // On a failed load the constructor returns before kScenarioOpen is set, so the controls are not
  // blocked and the play clock keeps its state.
  if (!script_.Load(path, &why)) {
    LogContentProblem(path, "scenario %d: \"%s\" %s; nothing is played", number, path.c_str(), why.c_str());
    return;
  }
  // The messages are rasterised and the pictures decoded now, as the script loads, not in
  // the frames that show them: a map's entry script loads with the map, behind the black
  // screen, and pictures prepared with the map are not decoded again.
  PrepareScenarioMessages(script_);
  PrepareScenarioPictures(script_);
  // An opened scenario blocks the player's controls and stops the play clock until a control-on
  // line or Close.
  flags_ = kScenarioOpen | kScenarioControlsOff;
  BlockControls(true);
  playClockRunning = false;
}

CScenario::~CScenario() { Close(); }

// flags_ is cleared first, so the destructor's call does nothing after an explicit Close.
void CScenario::Close() {
  if (!IsOpen()) return;
  flags_ = 0;
  for (int i = 0; i < kScenarioPictureSlots; ++i) ClearPicture(i);
  if (sound_ != -1) DeleteSoundMem(sound_);
  if (voice_ != -1) DeleteSoundMem(voice_);
  sound_ = voice_ = -1;
  BlockControls(false);
  playClockRunning = true;
  // A fade still running stops the music now rather than leaving it at a partial level.
  if (fadeOut_ > 0) StopBGM();
  fadeOut_ = levelSlide_ = 0;
  cameraTarget_ = {};
}

void CScenario::BlockControls(bool blocked) {
  const std::uint8_t value = blocked ? 1 : 0;
  // Sets the direction bits first, then each button's bit, masked with 31 so the index stays
  // within 0 to 31.
  for (int bit = 0; bit < kPadDirectionBits; ++bit) buttonBlocked[bit] = value;
  for (int button = 0; button < kButtonCount; ++button)
    buttonBlocked[PadBit(static_cast<gameButton>(button)) & 31] = value;
}

// Returns -1 when not open, 1 when the script has ended or closed, and 0 when it goes on next
// frame.
int CScenario::Run() {
  if (!IsOpen()) return -1;

  // Music fade-out: the level falls by 1 per frame; the music stops when it reaches 0.
  if (fadeOut_ > 0) {
    // Example: with fadeOut_ at 3, the level is set to 2, then 1, and the music stops on the third
    // frame.
    if (--fadeOut_ == 0) {
      StopBGM();
    } else {
      SetBGMLevel(fadeOut_);
      ApplyBGMVolume();
    }
  }
  // Level slide toward a new level of the piece playing: 6 per frame, the remainder last.
  if (levelSlide_ != 0) {
    // levelSlide_ holds the current level minus the target, e.g. a slide of 20 is taken off as 6,
    // 6, 6 and 2 over four frames.
    const int step = std::clamp(levelSlide_, -kScenarioLevelSlideStep, kScenarioLevelSlideStep);
    SetBGMLevel(GetBGMLevel() - step);
    levelSlide_ -= step;
    ApplyBGMVolume();
  }
  // The play loop has followed the player this frame; the camera also follows the target.
  if (CObject* target = Resolve(cameraTarget_)) {
    UpdateCamera(target->x, target->y, target->z);
  } else {
    cameraTarget_ = {};
  }

  // The script reads the buttons itself; the player's controls saw them blocked.
  BlockControls(false);
  if (Pressed(kScenarioAttackButton)) flags_ &= ~kScenarioWaiting;
  // Holding jump keeps advancing the script: each time the guard runs out, another pause ends.
  if (repeatGuard_ == 0 && GetButton(kScenarioJumpButton) != 0) {
    flags_ &= ~kScenarioWaiting;
    repeatGuard_ = kScenarioRepeatGuardFrames;
  }

  if (skipEnabled_ && Pressed(kScenarioPauseButton)) {
    // Skip to the next skip_enable, jump_map or end; other lines are not carried out.
    scenarioLine line;
    for (;;) {
      // Reaching the end of the script while skipping finishes it.
      if (!script_.ReadLine(line)) return 1;
      const scenarioCommand c = FindScenarioCommand(line.fields[0]);
      if (c == scenarioCommand::End) return 1;
      if (c == scenarioCommand::JumpMap) {
        if (Execute(line) == lineResult::End) return 1;
        continue;  // refused jump (no game, bad name): keep skipping
      }
      if (c == scenarioCommand::SkipEnable) {
        skipEnabled_ = Int(line, 1) != 0;
        // Only a pause is ended: the rest of a wait in progress still runs before the
        // lines after skip_enable.
        flags_ &= ~kScenarioWaiting;
        break;
      }
    }
  }

  // The guard counts down even during waits and pauses.
  if (repeatGuard_ > 0) --repeatGuard_;
  // A wait line holds the script here for one frame per count.
  if (waitFrames_ > 0) {
    --waitFrames_;
    FinishFrame();
    return 0;
  }
  if (Waiting()) {
    FinishFrame();
    return 0;
  }

  scenarioLine line;
  // Lines run until one blocks (a wait or a pause), ends the script or closes it. A script with no
  // wait stops after kMaxScenarioLinesPerFrame lines and resumes from there next frame.
  for (int n = 0;; ++n) {
    if (n == kMaxScenarioLinesPerFrame) {
      LogWarning("%s:%d: %d lines without a wait; the script goes on next frame", script_.Name().c_str(), line.number,
                 kMaxScenarioLinesPerFrame);
      break;
    }
    if (!script_.ReadLine(line)) return 1;
    const lineResult r = Execute(line);
    if (r == lineResult::End || !IsOpen()) return 1;
    if (r == lineResult::Block) break;
  }
  FinishFrame();
  return 0;
}

void CScenario::FinishFrame() {
  Draw();
  for (int i = 0; i < kScenarioPictureSlots; ++i) StepMacroPicture(pictures_[i]);
  // Run unblocks the controls at its start, so they are blocked again here for the rest of the
  // frame while the script keeps them off.
  if (ControlsOff()) BlockControls(true);
}

void CScenario::Warn(const scenarioLine& line, const char* what) {
  LogWarning("%s:%d: %s: %s", script_.Name().c_str(), line.number, line.fields[0].c_str(), what);
}

int CScenario::Int(const scenarioLine& line, int field) { return ScenarioIntField(script_.Name(), line, field); }

// Example: with a limit of 100, a value of 150 is logged and 100 returned, and -150 gives -100.
int CScenario::ClampedInt(const scenarioLine& line, int field, int limit) {
  const int value = Int(line, field);
  if (value >= -limit && value <= limit) return value;
  LogWarning("%s:%d: %s: field %d (%d) is outside -%d..%d; clamped", script_.Name().c_str(), line.number,
             line.fields[0].c_str(), field, value, limit, limit);
  return std::clamp(value, -limit, limit);
}

bool CScenario::SlotInRange(const scenarioLine& line, int slot) {
  if (slot >= 0 && slot < kScenarioPictureSlots) return true;
  LogWarning("%s:%d: %s: picture slot %d is outside 0-%d; line ignored", script_.Name().c_str(), line.number,
             line.fields[0].c_str(), slot, kScenarioPictureSlots - 1);
  return false;
}

// Returns null when the manager has no game, and the commands that act on the game then do
// nothing.
CScenarioHost* CScenario::HostFor(const scenarioLine& line) {
  CScenarioHost* host = manager_.Host();
  if (!host)
    LogDebug("%s:%d: %s acts on the game; no game here, ignored", script_.Name().c_str(), line.number,
             line.fields[0].c_str());
  return host;
}

CScenario::lineResult CScenario::Execute(const scenarioLine& line) {
  // Pictures, sounds and scripts the line loads name it in their messages.
  CContentRequester asking({script_.Name(), line.number, "", line.fields[0]});
  switch (FindScenarioCommand(line.fields[0])) {
    case scenarioCommand::Comment:
      break;
    case scenarioCommand::Unknown:
      Warn(line, "unknown command; line ignored");
      break;
    case scenarioCommand::Message:
      SetMessage(line);
      break;
    case scenarioCommand::Wait: {
      const int frames = Int(line, 1);
      // A wait of 0 or less does not block, and the next line runs in the same frame.
      if (frames > 0) {
        waitFrames_ = frames;
        return lineResult::Block;
      }
      break;
    }
    case scenarioCommand::Pause:
      flags_ |= kScenarioWaiting;
      return lineResult::Block;
    case scenarioCommand::End:
      return lineResult::End;
    case scenarioCommand::Img:
      CommandImg(line);
      break;
    case scenarioCommand::ImgDelete: {
      const int slot = Int(line, 1);
      if (SlotInRange(line, slot)) ClearPicture(slot);
      break;
    }
    case scenarioCommand::ImgDeleteAll:
      for (int i = 0; i < kScenarioPictureSlots; ++i) ClearPicture(i);
      break;
    case scenarioCommand::Mcr:
      CommandMcr(line);
      break;
    case scenarioCommand::PlayBgm:
      CommandPlayBgm(line);
      break;
    case scenarioCommand::StopBgm:
      levelSlide_ = 0;
      // Field 1 equal to 1 fades the music out over as many frames as the current level.
      // Otherwise, or at level 0, the music stops now. Either way any level slide is cancelled.
      if (Int(line, 1) == 1 && GetBGMLevel() > 0) {
        fadeOut_ = GetBGMLevel();
      } else {
        fadeOut_ = 0;
        StopBGM();
      }
      break;
    case scenarioCommand::PlaySound:
      CommandSound(line, false);
      break;
    case scenarioCommand::PlayScnVoice:
      CommandSound(line, true);
      break;
    case scenarioCommand::MotionJumpTarget: {
      CScenarioHost* host = HostFor(line);
      if (!host) break;
      const int slot = Int(line, 1), motion = Int(line, 2);
      CObject* object = host->MapSlotObject(slot);
      if (!object) {
        Warn(line, "the map object slot holds no object; line ignored");
      } else if (motion < 0 || motion >= static_cast<int>(object->preset->motions.size())) {
        Warn(line, "the object has no such motion; line ignored");
      } else {
        SetMotion(*object, motion);
      }
      break;
    }
    case scenarioCommand::PlayerControlOn:
      // Only the flag changes here; FinishFrame applies the block.
      flags_ &= ~kScenarioControlsOff;
      playClockRunning = true;
      break;
    case scenarioCommand::PlayerControlOff:
      flags_ |= kScenarioControlsOff;
      playClockRunning = false;
      break;
    case scenarioCommand::TextOffset:
      textX_ = ClampedInt(line, 1, kMaxScenarioTextPosition);
      textY_ = ClampedInt(line, 2, kMaxScenarioTextPosition);
      break;
    case scenarioCommand::TextStyle:
      // Font size 0 matches the size that PrepareScenarioMessages assumes from a text_style line
      // onward.
      SetFontSize(0);
      SetFontSpace(ClampedInt(line, 1, kMaxScenarioTextSpacing));
      lineSpacing_ = ClampedInt(line, 2, kMaxScenarioTextSpacing);
      break;
    case scenarioCommand::CameraFocus: {
      CScenarioHost* host = HostFor(line);
      if (!host) break;
      // The target is cleared first, so a field 1 of 0 ends the following.
      cameraTarget_ = {};
      if (Int(line, 1) != 0) {
        CObject* object = host->MapSlotObject(Int(line, 2));
        if (!object) Warn(line, "the map object slot holds no object; no camera target");
        cameraTarget_ = MakeRef(object);
      }
      break;
    }
    case scenarioCommand::PlayerInvisible:
      if (CScenarioHost* host = HostFor(line)) host->SetPlayerHidden(Int(line, 1) != 0);
      break;
    case scenarioCommand::InterfaceInvisible:
      if (CScenarioHost* host = HostFor(line)) host->SetHudHidden(Int(line, 1) != 0);
      break;
    case scenarioCommand::SkipEnable:
      skipEnabled_ = Int(line, 1) != 0;
      break;
    case scenarioCommand::JumpMap:
      return CommandJumpMap(line);
  }
  return lineResult::Go;
}

void CScenario::SetMessage(const scenarioLine& line) {
  // Scripts cannot escape a comma: a message holding one ends there.
  if (line.written > 2) Warn(line, "the text holds a comma and is cut there");
  const int count = SplitMessageLines(line.fields[1], text_, kScenarioTextLines);
  if (count > kScenarioTextLines) Warn(line, "the message has more than 10 lines; the rest are not shown");
  // lastLine_ is the index of the last line kept, e.g. 3 for four lines, and -1 for none.
  lastLine_ = std::min(count, kScenarioTextLines) - 1;
}

// Field 1 is the slot, 2 the picture file, 3 and 4 the position, 5 the mirroring and 6 the macro
// switch. With the switch on, field 8 names the macro and fields 7 and 9 go to StartMacroSequence.
// The macro is set before the picture is loaded.
void CScenario::CommandImg(const scenarioLine& line) {
  const int slot = Int(line, 1);
  if (!SlotInRange(line, slot)) return;
  scenarioPicture& picture = pictures_[slot];
  picture.x = static_cast<float>(Int(line, 3));
  picture.y = static_cast<float>(Int(line, 4));
  picture.mirrored = Int(line, 5);
  if (Int(line, 6) != 0) {
    const Macro* macro = FindMacro(line.fields[8]);
    if (!macro) Warn(line, "the macro is not registered; the picture is shown without one");
    StartMacroSequence(Int(line, 7), picture, macro, Int(line, 9));
  } else {
    StartMacroSequence(0, picture, nullptr, 0);
  }
  LoadPicture(slot, line.fields[2]);
}

void CScenario::CommandMcr(const scenarioLine& line) {
  const int slot = Int(line, 1);
  if (!SlotInRange(line, slot)) return;
  // A missing macro still reaches StartMacroSequence as null, so the picture loses the macro it
  // had.
  const Macro* macro = FindMacro(line.fields[2]);
  if (!macro) Warn(line, "the macro is not registered; the picture loses its macro");
  StartMacroSequence(-1, pictures_[slot], macro, Int(line, 3));
}

void CScenario::CommandPlayBgm(const scenarioLine& line) {
  const int number = Int(line, 1);
  int level = Int(line, 2);
  // Example: a level of 300 is logged and played at 255.
  if (level < 0 || level > 255) {
    Warn(line, "the level is outside 0-255; clamped");
    level = std::clamp(level, 0, 255);
  }
  fadeOut_ = 0;
  // Asking for the piece already playing does not restart it; the level slides there instead, e.g.
  // from 200 to 120 by 80, in steps of 6.
  if (number == GetCurrentBGMIndex()) {
    levelSlide_ = GetBGMLevel() - level;
    return;
  }
  levelSlide_ = 0;
  SetBGMLevel(level);
  ApplyBGMVolume();
  PlayBGM(number);
}

void CScenario::CommandSound(const scenarioLine& line, bool voice) {
  const double factor = voice ? settings.voiceVolume : settings.seVolume;
  // With the voice volume at 0, a voice is not even loaded. Effects are loaded and played whatever
  // their factor.
  if (voice && factor == 0.0) return;
  const std::string& name = line.fields[1];
  if (!IsSafeScenarioFileName(name)) {
    Warn(line, "the file name must name a file inside its folder; line ignored");
    return;
  }
  int volume = Int(line, 2);
  if (volume < 0 || volume > 255) {
    Warn(line, "the volume is outside 0-255; clamped");
    volume = std::clamp(volume, 0, 255);
  }
  int& handle = voice ? voice_ : sound_;
  // Each kind of sound holds one handle, so a new sound of the same kind deletes the previous one.
  if (handle != -1) DeleteSoundMem(handle);
  // The load type is restored afterwards, so later loads elsewhere keep their own setting.
  const int previousType = GetCreateSoundDataType();
  // Voices are streamed from their file; effects are decoded into memory.
  SetCreateSoundDataType(voice ? DX_SOUNDDATATYPE_FILE : DX_SOUNDDATATYPE_MEMNOPRESS);
  handle = LoadSoundMem((voice ? "data\\voice_scn\\" : "data\\se\\") + name, 3);
  SetCreateSoundDataType(previousType);
  if (handle == -1) return;
  // Example: a volume of 200 with a factor of 0.5 plays at 100.
  ChangeVolumeSoundMem(static_cast<int>(volume * factor), handle);
  PlaySoundMem(handle, DX_PLAYTYPE_BACK);
}

CScenario::lineResult CScenario::CommandJumpMap(const scenarioLine& line) {
  CScenarioHost* host = HostFor(line);
  if (!host) return lineResult::Go;
  // The name "0" is refused along with names that do not stay inside their folder.
  if (!IsSafeScenarioFileName(line.fields[1]) || line.fields[1] == "0") {
    Warn(line, "the map name is not a usable map name; line ignored");
    return lineResult::Go;
  }
  jumpRecord record;
  record.targetMap = line.fields[1];
  // Fields 2 to 4 give the arrival point and fields 11 to 13 the camera position; fields 5 to 10
  // are not read.
  record.arrivalX = static_cast<float>(Int(line, 2));
  record.arrivalY = static_cast<float>(Int(line, 3));
  record.arrivalZ = static_cast<float>(Int(line, 4));
  record.cameraX = static_cast<float>(Int(line, 11));
  record.cameraY = static_cast<float>(Int(line, 12));
  record.cameraZ = static_cast<float>(Int(line, 13));
  // An invalid facing is logged, and the jump still goes ahead.
  if (!FacingFromField(Int(line, 14), &record.arrivalFacing)) {
    Warn(line, "the facing is not 0, 1 or 2; the player keeps the facing");
  }
  // The camera is frozen before the jump is requested, and returning End stops this script at
  // once.
  FreezeCamera(true);
  host->RequestMapJump(record);
  return lineResult::End;
}

}  // namespace vq
