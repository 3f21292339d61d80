#pragma once
// What the object engine needs from the map and the stage around it: the map's
// collision probes, the camera, the score and the few stage events items can cause.
// The stage implements this; tests use a double.

namespace vq {

struct floorHit {
  bool hit = false;
  float y = 0.0f;  // height of the crossing point
};

class CObjectWorld {
 public:
  virtual ~CObjectWorld() = default;

  // Map collision model probes (see probes.h for the segments they test).
  virtual floorHit FloorProbe(float x, float y, float z, float dy) = 0;
  virtual bool CeilingProbe(float x, float y, float z, float length) = 0;
  virtual bool SideProbe(float x, float y1, float y2, float z, float reach) = 0;

  // Current camera point (spawn position mode 2).
  virtual void CameraPoint(float* x, float* y, float* z) const = 0;
  virtual void ShakeCamera(int range, int base, int frames) = 0;

  // Adds points to the stage score and raises the best score to it when greater.
  virtual void AddScore(int points) = 0;
  // Item kind 1, p1 = 99: the stage goal.
  virtual void ClearStage() = 0;
  // Item kind 10.
  virtual void StartScenario(int number, bool flag) = 0;

  // Volume factors 0.0..1.0 of the settings.
  virtual float SeVolumeFactor() const = 0;
  virtual float VoiceVolumeFactor() const = 0;
};

}  // namespace vq
