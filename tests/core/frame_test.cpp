// Frame pacing, the sine table and the scene loop's exit paths, on the headless
// backend's virtual clock (sleeping only moves the clock, so schedules are exact).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/scene_loop.h"
#include "core/exit.h"
#include "core/frame.h"
#include "core/scene.h"
#include "core/sintable.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace vq {
namespace {

class FrameTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartHeadlessPlatform();
    ResetFrameTiming();
  }
  // Runs WaitFrame and returns the clock at its end.
  int Frame(int workMilliseconds = 0) {
    AdvanceVirtualClock(workMilliseconds);
    WaitFrame();
    return GetNowCount();
  }
};

TEST_F(FrameTimingTest, FirstCallNeverSleepsAndLaterFramesFollowTheSchedule) {
  const int start = GetNowCount();
  const int first = Frame();
  EXPECT_EQ(first, start) << "the very first call must not sleep";
  EXPECT_EQ(Frame(), first + 16);  // 16.67 truncated
  EXPECT_EQ(Frame(), first + 33);  // 33.33 truncated
  EXPECT_EQ(Frame(), first + 50);
  int end = 0;
  for (int n = 4; n <= 60; ++n) end = Frame();
  EXPECT_EQ(end, first + 1000) << "the 61st call targets exactly one second after the first";
}

TEST_F(FrameTimingTest, LateFrameIsMadeUpInsideTheCycle) {
  const int first = Frame();
  // Frame 1 takes 40 ms of work: it ends late and is not waited for.
  EXPECT_EQ(Frame(40), first + 40);
  // Frame 2's target (33) has passed: no sleep.
  EXPECT_EQ(Frame(), first + 40);
  // Frame 3's target is 50 ms: the schedule is met again.
  EXPECT_EQ(Frame(), first + 50);
}

TEST_F(FrameTimingTest, LongStallIsNotMadeUpAcrossCycles) {
  const int first = Frame();
  for (int n = 1; n < 60; ++n) Frame();
  // Frame 0 of the second cycle stalls for three seconds: the cycle re-anchors at its end.
  const int anchor = Frame(3000);
  EXPECT_EQ(anchor, first + 983 + 3000) << "a stalled frame 0 ends when its work ends, with no sleep";
  EXPECT_EQ(Frame(), anchor + 16) << "the next cycle counts from the stalled frame's end";
}

TEST_F(FrameTimingTest, PlayClockCountsOnlyWhileRunning) {
  playClock = 0;
  playClockRunning = false;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(playClock, 0);
  playClockRunning = true;
  for (int i = 0; i < 7; ++i) Frame();
  playClockRunning = false;
  EXPECT_EQ(playClock, 7);
}

TEST(SinTableTest, KnownAnglesAndFolding) {
  BuildSinTable();
  struct Case {
    float angle, sine, cosine;
  };
  const float pi = 3.14159265f;
  const Case cases[] = {
      {0.0f, 0.0f, 1.0f},
      {pi / 2, 1.0f, 0.0f},
      {pi, 0.0f, -1.0f},
      {-pi / 2, -1.0f, 0.0f},
      {3 * pi / 2, -1.0f, 0.0f},
      {pi / 6, 0.5f, 0.8660254f},
      {-pi / 6, -0.5f, 0.8660254f},
      {2 * pi + pi / 4, 0.70710678f, 0.70710678f},
  };
  for (const Case& c : cases) {
    float sine = 9, cosine = 9;
    FastSinCos(c.angle, &sine, &cosine);
    EXPECT_NEAR(sine, c.sine, 2e-4f) << "angle " << c.angle;
    EXPECT_NEAR(cosine, c.cosine, 2e-4f) << "angle " << c.angle;
  }
  float sine = 9, cosine = 9;
  FastSinCos(0.0f, &sine, &cosine);
  EXPECT_EQ(sine, 0.0f) << "angle 0 hits table entry 0 exactly";
  EXPECT_EQ(cosine, 1.0f);
}

TEST(SinTableTest, InterpolatesWithinAStep) {
  BuildSinTable();
  // Half-way between entries 10 and 11 the result is their mean.
  const float angle = 10.5f / 256.0f * 6.28318531f;
  float sine = 0;
  FastSinCos(angle, &sine, nullptr);
  EXPECT_NEAR(sine, (SinTable[10].value + SinTable[11].value) / 2, 1e-5f);
  EXPECT_NE(sine, SinTable[10].value);
}

// The lookup's steps done here in double precision: phase u = angle / (2 pi), its fraction,
// a 24-bit phase (low 24 bits of the truncated product, which folds negative angles),
// then the table step and its 16-bit fraction.
void ReferenceSinCos(float angle, float& sine, float& cosine) {
  const double u = static_cast<double>(angle) * 0.15915494309189535;
  const double f = u - std::trunc(u);
  const auto p = static_cast<std::uint32_t>(static_cast<std::int64_t>(f * 16777216.0)) & 0xffffffu;
  const std::uint32_t index = p >> 16, cosIndex = (index + 64) % 256;
  const float fraction = static_cast<float>(p & 0xffffu);
  sine = SinTable[index].value + SinTable[index].slope * fraction;
  cosine = SinTable[cosIndex].value + SinTable[cosIndex].slope * fraction;
}

TEST(SinTableTest, PhaseIsComputedInDoublePrecision) {
  BuildSinTable();
  // Large angles are where a single-precision phase drifts (by up to 7.6e-4 at 10000), but
  // it already differs for most angles below 100; every value must be exact.
  std::vector<float> angles = {0.001f,     0.5f,     1.0f,      -1.0f,      3.0f,      -3.0f,    10.0f,
                               -10.0f,     57.2957f, -99.99f,   100.0f,     1000.5f,   -1000.5f, 4321.123f,
                               -4321.123f, 10000.0f, -10000.0f, 12345.678f, -65432.1f, 1.0e6f};
  for (int i = 0; i < 1000; ++i) angles.push_back(-100.0f + 0.2f * static_cast<float>(i) + 0.0137f);
  for (float angle : angles) {
    float sine = 9, cosine = 9, expectedSine = 0, expectedCosine = 0;
    FastSinCos(angle, &sine, &cosine);
    ReferenceSinCos(angle, expectedSine, expectedCosine);
    ASSERT_EQ(sine, expectedSine) << "angle " << angle;
    ASSERT_EQ(cosine, expectedCosine) << "angle " << angle;
  }
}

// A scene that ends the process the given way after a few frames.
class CExitingScene final : public CScene {
 public:
  explicit CExitingScene(int code) : code_(code) {}
  std::unique_ptr<CScene> Run() override {
    for (int i = 0; i < 3; ++i) EndFrame();
    ExitGame(code_);
  }

 private:
  int code_;
};

// A scene that runs frames until the process is ended from outside it.
class CForeverScene final : public CScene {
 public:
  std::unique_ptr<CScene> Run() override {
    for (;;) EndFrame();
  }
};

TEST(SceneLoopDeathTest, ExitCodes) {
  EXPECT_EXIT(
      {
        test::StartHeadlessPlatform();
        RunSceneLoop(std::make_unique<CExitingScene>(0));
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        test::StartHeadlessPlatform();
        RunSceneLoop(std::make_unique<CExitingScene>(-1));
      },
      ::testing::ExitedWithCode(255), "");
}

TEST(SceneLoopDeathTest, QuitRequestEndsWithMinusOne) {
  EXPECT_EXIT(
      {
        test::StartHeadlessPlatform();
        RequestQuit();
        RunSceneLoop(std::make_unique<CForeverScene>());
      },
      ::testing::ExitedWithCode(255), "");
}

TEST(SceneLoopDeathTest, FrameLimitEndsWithZero) {
  EXPECT_EXIT(
      {
        test::StartHeadlessPlatform();
        FrameHooks().exitAfterFrames = FrameCount() + 5;
        RunSceneLoop(std::make_unique<CForeverScene>());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vq
