// Every scenario script of the demo content played to its end (or a long wait) by an
// autopilot that presses attack every other frame, in Japanese and in English, with no
// game around it (as the front-end scenes run them): no warning, every picture found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/input.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "scenario/scenario.h"
#include "support/pad_words.h"
#include "support/test_support.h"

namespace vq::test {
namespace {

// A script still running at this count must be holding its screen with a wait, which the loop's
// else branch checks.
constexpr int kFrameLimit = 2400;  // frames per script

TEST(DemoScriptsTest, EveryScriptPlaysWithoutWarningsInEveryLanguage) {
  const std::filesystem::path game = VQ_DEMO_GAME_DIR;
  StartHeadlessPlatform();
  SetDataRoot(game.string());
  std::vector<std::string> warnings;
  // Collects every line logged at Warning or at any level ordered before it; the level filter is
  // only this comparison.
  SetLogSink([&](LogLevel level, const std::string& line) {
    if (level <= LogLevel::Warning) warnings.push_back(line);
  });
  LoadMacros();
  LoadBGMList();
  // The streamed message is evaluated only when the assertion fails, so front() is reached only on
  // a non-empty list.
  ASSERT_TRUE(warnings.empty()) << warnings.front();

  std::vector<int> numbers;
  for (const auto& entry : std::filesystem::directory_iterator(game / "data" / "scenario"))
    if (entry.path().extension() == ".sce") numbers.push_back(std::stoi(entry.path().stem().string()));
  ASSERT_GE(numbers.size(), 20u);

  int ended = 0;
  for (int language : {0, 1}) {
    // Session state is reset for each language so the Japanese pass leaves nothing behind for the
    // English one.
    session.Reset();
    settings.language = language;
    for (int number : numbers) {
      SCOPED_TRACE("scenario " + std::to_string(number) + ", language " + std::to_string(language));
      ResetInput();
      CScenarioManager manager;
      manager.CallScenario(number, false);
      int result = 0, frame = 0;
      for (; frame < kFrameLimit && result == 0; ++frame) {
        // Press on even frames, release on odd ones: each press follows a frame with nothing down,
        // so every press reads as new.
        platform::HeadlessDevices().padBits = frame % 2 == 0 ? kDecide : 0u;
        UpdateInput();
        ClearDrawScreen();
        result = manager.RunScenario();
        // Any nonzero result stops the run before the picture check, since the scenario may
        // already be finished.
        if (result != 0) break;
        const CScenario* s = manager.Scenario();
        // On every running frame each active picture slot must hold a loaded image.
        for (int slot = 0; slot < kScenarioPictureSlots; ++slot) {
          if (s->Picture(slot).active) {
            ASSERT_NE(s->Picture(slot).image, -1) << "slot " << slot;
          }
        }
      }
      EXPECT_NE(result, -1);
      if (result == 1) {
        ++ended;
      } else {
        ASSERT_NE(manager.Scenario(), nullptr);
        EXPECT_GT(manager.Scenario()->WaitFrames(), 0)
            << "a script still running after the autopilot's frames holds its screen with a long wait";
      }
      manager.DropScenario();
      StopBGM();
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      warnings.clear();
    }
  }
  // ended counts both language passes, so this needs more than half of the 2 × N runs to end; for
  // 20 scripts, at least 21 of 40 runs.
  EXPECT_GT(ended, static_cast<int>(numbers.size())) << "most scripts end within the autopilot's frames";
  // All 32 button bits must be free again once every script has run in both languages.
  for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(buttonBlocked[bit], 0) << bit;
  // The sink captures warnings by reference, so it is detached before that vector goes out of
  // scope.
  SetLogSink(nullptr);
  ReleaseSoundLists();
  SetDataRoot(".");
  PlatformEnd();
}

}  // namespace
}  // namespace vq::test
