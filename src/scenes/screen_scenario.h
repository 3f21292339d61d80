#pragma once
// A scenario played by a front-end screen (weapon select, extras, ending) through a
// scenario manager of its own, which has no game: script commands that act on the game
// are left to the interpreter to ignore.
#include <memory>

namespace vq {

class CScenarioManager;

class CScreenScenario {
 public:
  CScreenScenario();
  ~CScreenScenario();
  CScreenScenario(const CScreenScenario&) = delete;
  CScreenScenario& operator=(const CScreenScenario&) = delete;

  // Starts script number (data\scenario\<number>.sce), replacing any running one.
  void Start(int number);
  // One frame of the running script: its commands, then its pictures and text.
  // 0 running, 1 finished (the script is dropped), -1 no script (none started, or its
  // file is missing).
  int Step();

 private:
  std::shared_ptr<CScenarioManager> manager_;
};

}  // namespace vq
