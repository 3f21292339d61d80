#pragma once
// What a map needs from the stage play scene that owns it: the player, the HUD's boss
// gauge, scenarios, the weapon select, the map-jump request and the object manager the
// map spawns into. The play scene implements this; tests use a double.
//
// Positions are world units (one unit = one pixel of the 2D art, y upwards, z depth).
// Facing is 0 (right, +x) or 1 (left).
#include "object/object_ref.h"

namespace vq {

class CObjectManager;
struct jumpRecord;

class CMapHost {
 public:
  virtual ~CMapHost() = default;

  // The player's current position.
  virtual void PlayerPosition(float* x, float* y, float* z) const = 0;
  // Places the player (map start or arrival point).
  virtual void SetPlayerPosition(float x, float y, float z) = 0;
  // 0 faces right, 1 faces left; -1 keeps the facing the player has.
  virtual void SetPlayerFacing(int facing) = 0;
  // The effect value of the zone the player stands in this frame (-1 when none).
  virtual void SetWater(int value) = 0;

  // Starts scenario `number` (unless it is the one last started); flag as the map gives it.
  virtual void CallScenario(int number, bool flag) = 0;
  // Runs the weapon-select screen for `stage` to its end (a jump into another stage).
  virtual void RunWeaponSelect(int stage) = 0;

  // Boss gauge of the HUD. Start: gauge on with icon `bossIndex`, full at the boss's
  // health now (empty when the boss is already gone).
  virtual void StartBossGauge(int bossIndex, objectRef boss) = 0;
  // Moves the shown boss health one rolling step toward `health` (hit points).
  virtual void RollBossHealth(int health) = 0;
  // Sets the shown boss health at once (0 empties the gauge).
  virtual void SetBossHealth(int health) = 0;
  // Gauge off (maps that are not boss maps).
  virtual void HideBossGauge() = 0;

  // The player stands in a jump zone: leave this map for record.targetMap and arrive as
  // the record says (the play scene sets the map name, the arrival and mapChangePending).
  // Repeated every frame while the player stays in the zone. The record lives as long
  // as the map that sent it, which the play scene keeps until the next map is built.
  virtual void RequestMapJump(const jumpRecord& record) = 0;

  // The object manager of this map visit: spawn points spawn into it.
  virtual CObjectManager& Objects() = 0;
  // The difficulty setting (0..2): 0 and 1 use [object_normal], 2 [object_hard].
  virtual int Difficulty() const = 0;
};

}  // namespace vq
