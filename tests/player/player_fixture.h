#pragma once
// Fixture of the player tests: a small world (floors, walls and ceilings as plain
// segments), the stage double that hands it and the object manager to the player, the
// player's object definitions written to a temporary data root, and a frame runner that
// calls the player in the play loop's order with a scripted pad word.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../object/object_fixture.h"
#include "player/player.h"
#include "player/player_host.h"
#include "support/null_world.h"
#include "support/pad_words.h"

namespace vq {
// Failed checks show a motion by its number.
inline void PrintTo(PlayerMotion motion, std::ostream* os) { *os << static_cast<int>(motion); }
}  // namespace vq

namespace vq::test {

// Pad words of the player's four game buttons at their default bits.
constexpr std::uint32_t kAttack = kDecide, kJump = kCancel, kSub = kButton2, kChange = kButton3;

struct segment {
  float from, to;  // x range (inclusive) of a floor or ceiling
  float y;
};
struct wall {
  float x;
  float bottom, top;
};

// The stage around the player: map probes over segment lists, and the object manager.
class PlayerWorld : public nullWorld, public CPlayerHost {
 public:
  std::vector<segment> floors, ceilings;
  std::vector<wall> walls;
  std::unique_ptr<CObjectManager>* objects = nullptr;
  bool hudHidden = false;

  floorHit FloorProbe(float x, float y, float z, float dy) override;
  bool CeilingProbe(float x, float y, float z, float length) override;
  bool SideProbe(float x, float y1, float y2, float z, float reach) override;

  CObjectWorld& World() override { return *this; }
  CObjectManager& Objects() override { return **objects; }
  bool HudHidden() const override { return hudHidden; }
  void SetHudHidden(bool hidden) override { hudHidden = hidden; }
};

class PlayerTest : public ObjectTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One play-loop frame with this pad word: input poll, CheckDeath, Draw, Animate,
  // Control, Act, UpdateAttackBox, UpdateHitBox, then the object update.
  void Step(std::uint32_t pad = 0);
  void Steps(int n, std::uint32_t pad = 0);
  // Steps until done() holds, at most maxFrames frames; false when it never did.
  template <typename F>
  bool StepUntil(F done, std::uint32_t pad = 0, int maxFrames = 600) {
    for (int k = 0; k < maxFrames; ++k) {
      if (done()) return true;
      Step(pad);
    }
    return done();
  }
  // Places the player standing on the floor at (x, y) and lets it land (one frame).
  void StandAt(float x, float y);
  // Objects of the named definition alive now.
  std::vector<CObject*> ObjectsOf(const std::string& name);

  PlayerWorld world2_;
  std::unique_ptr<CPlayer> pl_;
  int checkDeath_ = 0;  // result of the last CheckDeath
};

}  // namespace vq::test
