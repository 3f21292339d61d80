#pragma once
// What a running scenario needs from the stage play around it: the objects of the map's
// object slots, the player's and the HUD's visibility and the forced map jump. `CGame`
// implements this; the managers of the weapon select, the ending and the extras have no
// host, and scripts run there ignore the commands that need one (with a debug log line).
// Tests use a double.

namespace vq {

class CObject;
struct jumpRecord;

class CScenarioHost {
 public:
  virtual ~CScenarioHost() = default;

  // The live object in map object slot `slot`, resolved from the current map's objectRef
  // table at every call (never cached by the scenario across frames): nullptr when the
  // slot is outside the map's table, holds no object, or its object has been removed.
  virtual CObject* MapSlotObject(int slot) = 0;

  // Sets (true) or clears the player's `hidden` flag: a hidden player is not drawn.
  virtual void SetPlayerHidden(bool hidden) = 0;

  // Sets (true) or clears the stage's HUD-hidden flag: the HUD is not drawn while set.
  virtual void SetHudHidden(bool hidden) = 0;

  // A forced map jump (`jump_map`): keep `arrival` as the arrival of the next map and
  // leave the current map through the usual fade-out. The scenario has already frozen
  // the camera (FreezeCamera(true)); the next map load unfreezes it. The script that
  // asks ends in the same frame.
  virtual void RequestMapJump(const jumpRecord& arrival) = 0;
};

}  // namespace vq
