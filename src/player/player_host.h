#pragma once
// What the player character needs from the stage play scene around it: the map's
// collision probes, the object manager of the current map and the HUD-hidden flag.
// The stage play scene implements this; tests use a double.
#include "object/object_manager.h"
#include "object/object_world.h"

namespace vq {

class CPlayerHost {
 public:
  virtual ~CPlayerHost() = default;

  // The map collision model: FloorProbe, CeilingProbe and SideProbe (probes.h) are the
  // player's floor, ceiling and wall tests before the solid objects are asked.
  virtual CObjectWorld& World() = 0;
  // The object manager of the current map. It is replaced at every map change, so the
  // player asks for it each time and keeps no pointer to it (nor to its objects except
  // through objectRef, which the player drops in Restart).
  virtual CObjectManager& Objects() = 0;
  // The stage's HUD-hidden flag (true: the play loop does not draw the HUD). Scenario
  // commands set it; the player clears it in Restart.
  virtual bool HudHidden() const = 0;
  virtual void SetHudHidden(bool hidden) = 0;
};

}  // namespace vq
