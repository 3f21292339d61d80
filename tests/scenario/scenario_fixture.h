#pragma once
// Shared fixture of the scenario tests: scripts, pictures, macros and sounds written to a
// temporary data root; the pad driven through the headless devices; a game double.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "object/object_fixture.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"
#include "stage/camera.h"
#include "stage/jump_point.h"
#include "support/pad_words.h"

namespace vq::test {

// Pad words of the buttons a script reads, at their default bits, and of left.
constexpr std::uint32_t kAttackBit = kDecide, kJumpBit = kCancel, kPauseBit = kPause, kLeftBit = kLeft;

// The game as a scenario sees it.
class FakeHost : public CScenarioHost {
 public:
  std::map<int, CObject*> slots;
  bool playerHidden = false, hudHidden = false;
  std::vector<jumpRecord> jumps;

  CObject* MapSlotObject(int slot) override {
    auto it = slots.find(slot);
    return it == slots.end() ? nullptr : it->second;
  }
  void SetPlayerHidden(bool hidden) override { playerHidden = hidden; }
  void SetHudHidden(bool hidden) override { hudHidden = hidden; }
  void RequestMapJump(const jumpRecord& arrival) override { jumps.push_back(arrival); }
};

class ScenarioTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    SetLogLevel(LogLevel::Debug);
    SetLogSink([this](LogLevel level, const std::string& line) {
      (level <= LogLevel::Warning ? warnings_ : debug_).push_back(line);
    });
    session.Reset();
    ResetInput();
    Poll(0);  // one release, so the next press reads as new
    playClockRunning = true;
    ResetCamera();
  }
  void TearDown() override {
    SetLogLevel(LogLevel::Warning);
    ObjectTest::TearDown();
  }

  // Writes data\scenario\<number>.sce.
  void Script(int number, const std::string& text) {
    WriteData("data/scenario/" + std::to_string(number) + ".sce", text);
  }
  void Poll(std::uint32_t bits) {
    platform::HeadlessDevices().padBits = bits;
    UpdateInput();
  }
  // One frame of the running script with these buttons down.
  int Frame(CScenarioManager& manager, std::uint32_t bits = 0) {
    Poll(bits);
    ClearDrawScreen();
    return manager.RunScenario();
  }
  // Warning (or error) lines holding `part`.
  int Warnings(const std::string& part) const { return Count(warnings_, part); }
  int DebugLines(const std::string& part) const { return Count(debug_, part); }
  std::string WarningText() const {
    std::string all;
    for (const std::string& line : warnings_) all += line + "\n";
    return all;
  }

  std::vector<std::string> warnings_, debug_;

 private:
  static int Count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace vq::test
