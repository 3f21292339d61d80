#pragma once
// What the object engine needs from the player character. The real player implements
// this; tests use a double. Boxes are world rectangles in whole units with top > bottom.

namespace vq {

struct objectPreset;

struct playerBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class CPlayerLink {
 public:
  virtual ~CPlayerLink() = default;

  virtual float PlayerX() const = 0;
  virtual float PlayerY() const = 0;
  virtual float PlayerZ() const = 0;
  // Teleport items place the player directly.
  virtual void SetPlayerPosition(float x, float y, float z) = 0;

  virtual playerBox HitBox() const = 0;
  virtual playerBox AttackBox() const = 0;
  // -1: no attack running; 3: the dive kick.
  virtual int AttackType() const = 0;
  // HP change the attack causes to an object (added unchanged).
  virtual int AttackPower() const = 0;
  // Changes with every new attack; one attack strikes an object once.
  virtual int AttackSerial() const = 0;
  // Frames of invincibility left.
  virtual int Invincibility() const = 0;
  virtual int Health() const = 0;
  // Spawned where the player's attacks land (motions 0, 2, 3); null when missing.
  virtual const objectPreset* HitEffectPreset() const = 0;

  virtual bool AddHealth(int n) = 0;
  virtual void Damage(int stunFrames, int facing, int invincibleFrames, float knockVx, float knockVy, float knockAx,
                      float knockAy, bool playSound) = 0;
  virtual void PlayVoice(int event) = 0;
  virtual void Bounce() = 0;
  virtual bool AddLives(int n) = 0;
  virtual void AddMagic(int n) = 0;
  virtual void AddAmmo(int n) = 0;
};

}  // namespace vq
