#pragma once
// Shared fixture of the object engine tests: a temporary data root holding small
// definition files written by each test, a player double and a map double.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "object/object_manager.h"
#include "object/object_preset.h"
#include "support/definition_text.h"
#include "support/null_world.h"
#include "support/test_support.h"

namespace vq::test {

// The player double: answers from the fields of nullPlayer and records every effect.
class FakePlayer : public nullPlayer {
 public:
  struct damageCall {
    int stun, facing, invincible;
    float vx, vy, ax, ay;
    bool sound;
  };
  std::vector<int> healthChanges, voices, lives, magic, ammo;
  std::vector<damageCall> damages;
  int bounces = 0;

  bool AddHealth(int n) override {
    healthChanges.push_back(n);
    health += n;
    return health >= 0;
  }
  void Damage(int stun, int facing, int inv, float vx, float vy, float ax, float ay, bool sound) override {
    damages.push_back({stun, facing, inv, vx, vy, ax, ay, sound});
  }
  void PlayVoice(int event) override { voices.push_back(event); }
  void Bounce() override { ++bounces; }
  bool AddLives(int n) override {
    lives.push_back(n);
    return false;
  }
  void AddMagic(int n) override { magic.push_back(n); }
  void AddAmmo(int n) override { ammo.push_back(n); }
};

struct shakeCall {
  int range, base, frames;
};

// A map made of a floor plane, a wall plane and a ceiling plane (each optional).
class FakeWorld : public CObjectWorld {
 public:
  std::optional<float> floorY, wallX, ceilingY;
  float cameraX = 0.0f, cameraY = 0.0f, cameraZ = 0.0f;
  std::vector<shakeCall> shakes;
  int score = 0, best = 0, clears = 0;
  std::vector<std::pair<int, bool>> scenarios;
  float seFactor = 1.0f, voiceFactor = 1.0f;

  floorHit FloorProbe(float x, float y, float z, float dy) override {
    (void)x, (void)z;
    floorHit h;
    if (floorY && *floorY <= y + 10.0f && *floorY >= y + dy - 3.0f) {
      h.hit = true;
      h.y = *floorY;
    }
    return h;
  }
  bool CeilingProbe(float x, float y, float z, float length) override {
    (void)x, (void)z;
    return ceilingY && *ceilingY >= y + 0.1f && *ceilingY <= y + length;
  }
  bool SideProbe(float x, float y1, float y2, float z, float reach) override {
    (void)y1, (void)y2, (void)z;
    if (!wallX) return false;
    const float a = std::min(x, x + reach), b = std::max(x, x + reach);
    return *wallX >= a && *wallX <= b;
  }
  void CameraPoint(float* x, float* y, float* z) const override { *x = cameraX, *y = cameraY, *z = cameraZ; }
  void ShakeCamera(int range, int base, int frames) override { shakes.push_back({range, base, frames}); }
  void AddScore(int points) override {
    score += points;
    if (score > best) best = score;
  }
  void ClearStage() override { ++clears; }
  void StartScenario(int number, bool flag) override { scenarios.push_back({number, flag}); }
  float SeVolumeFactor() const override { return seFactor; }
  float VoiceVolumeFactor() const override { return voiceFactor; }
};

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds an object definition (the text of its .srb file) to the common set.
  void Define(const std::string& name, const std::string& srb);
  // Writes any file under the data root.
  void WriteData(const std::string& relative, const std::string& content);
  // Writes the common list of every defined object and loads the common set.
  void LoadCommon();
  const objectPreset& Preset(const std::string& name);

  // Spawns an object of a loaded preset.
  CObject* Spawn(const std::string& name, float x, float y, int motion = 0, int facing = 0);
  // Spawns an object of a loaded preset at (x, 0, z) for hit tests: friendly or not, with a
  // lifetime in frames (0: none) and kept alive however far it is from the player.
  CObject* SpawnForHits(const std::string& name, float x, float z, bool friendly, int lifetime = 0,
                        bool keepAlive = false);
  // One frame of the manager (the list is sorted first, as the stage's drawing does).
  void Frame();
  int CountOf(const std::string& name) const;

  TempDir dir_;
  FakePlayer player_;
  FakeWorld world_;
  std::unique_ptr<CObjectManager> manager_;
  std::vector<std::string> names_;
  std::vector<std::string> log_;
};

// A 32-bit BMP of width x height opaque pixels.
std::string MakeBmp(int width, int height);

}  // namespace vq::test

namespace vq::test {
struct gltfNode {
  std::string name;
  float tx = 0.0f, ty = 0.0f, tz = 0.0f;  // translation
};
// Writes relative.gltf and relative.bin under the data root: every node holds the same
// box mesh of half sizes (hx, hy, hz) centred on the node.
void WriteBoxModel(const std::filesystem::path& root, const std::string& relative, const std::vector<gltfNode>& nodes,
                   float hx, float hy, float hz);
}  // namespace vq::test
