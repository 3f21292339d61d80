#pragma once
// Shared fixture of the stage play tests: a temporary data root with small maps and
// object definitions written by the test, the headless platform, replayed pad words, and
// a per-frame record of the play scene taken through its frame observer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/scene.h"
#include "game/game.h"
#include "core/scene_links.h"
#include "support/marker_scene.h"
#include "support/pad_words.h"
#include "support/test_support.h"

namespace vq::test {

// A stage run longer than this is ended with a failure.
constexpr std::size_t kMaxFrames = 5000;
// Frames a map takes to fade in (255 / 9, rounded up).
constexpr int kFadeFrames = 29;

// What one played frame looked like (taken at its end, before the flip).
struct frameRecord {
  std::string map;
  float x = 0, y = 0;
  bool paused = false, leaving = false, pending = false, result = false;
  int playClock = 0;
  bool clockRunning = false;
  int fade = 0;
  int loads = 0;
  int objects = 0;
  int lives = 0, health = 0, score = 0;
  int ammo = 0, shownAmmo = 0;  // the player's counter and the HUD's figure of it
  bool noMiss = false;
  int facing = 0;
  int bossFigure = 0;
  bool bossVisible = false;
  int pauseCursor = 0;
  bool scenarioRunning = false;
  std::uint64_t flips = 0;
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteData(const std::string& relative, const std::string& content);
  // A map file: [setting] lines, then [arrangement] and [object_normal] lines.
  void WriteMap(const std::string& name, const std::string& setting, const std::string& arrangement,
                const std::vector<std::string>& objects);
  // Adds an object definition to the common set (loaded by LoadCommon).
  void Define(const std::string& name, const std::string& srb);
  void LoadCommon();

  // Replays these pad words, one per polled frame (0 after the end).
  void Replay(const std::vector<std::uint32_t>& words);
  // Runs a CGame for stage to its end; returns the scene it leads to.
  SceneId Play(int stage);

  // Frame index (0-based, in the order observed) of the first record matching.
  int FirstFrame(const std::function<bool(const frameRecord&)>& match, int from = 0) const;

  TempDir dir_;
  std::vector<std::string> objectNames_;
  std::vector<frameRecord> frames_;
  std::vector<int> weaponSelects_;  // stages the weapon select ran for
  int weaponSelectFrames_ = 0;      // frames each weapon select takes (paced, clock as it is)
  // Called with the game and the observed frame index at the end of every played frame.
  std::function<void(CGame&, int)> onFrame_;
};

// Words: `count` frames of `bits`.
std::vector<std::uint32_t> Hold(int count, std::uint32_t bits);
// Concatenation.
std::vector<std::uint32_t> operator+(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b);

}  // namespace vq::test
