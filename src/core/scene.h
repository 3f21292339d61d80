#pragma once
#include <memory>

namespace vq {

// A top-level screen. Run plays the screen frame by frame until it is finished and
// returns the next scene (owned by the caller). The loop then destroys this one.
class CScene {
 public:
  virtual ~CScene() = default;
  virtual std::unique_ptr<CScene> Run() = 0;
};

// The screen playing now, for development tools that watch the game (the autopilot): the
// scene the loop runs, or a screen a scene runs inside itself (the weapon select inside
// stage play) while a screenScope for it lives. Null before the loop starts.
CScene* CurrentScreen();

class screenScope {
 public:
  explicit screenScope(CScene* screen);
  ~screenScope();
  screenScope(const screenScope&) = delete;
  screenScope& operator=(const screenScope&) = delete;

 private:
  CScene* previous_;
};

}  // namespace vq
