// The number rules of the sound director and the cutscene player on plain
// doubles: reach, offsets, the listener, alarm delays, the skip, the fade and
// the aspect fit. The scripts that use them run on the built game in
// tests/tools/gamebuild (SoundAndCutsceneBundleTest.cpp).
#include <gtest/gtest.h>

#include <utility>

#include "game/code/world/SoundRules.h"

namespace {

using namespace game_code;

TEST(SoundRules, TheReachScalesWithTheCameraAndEndsBeforeMaximumPlusMargin) {
  EXPECT_EQ(SoundFalloffMax(1000, true, 1.5), 1500);
  EXPECT_EQ(SoundFalloffMax(1000, false, 1.5), 1000);
  const struct {
    const char* name;
    double x, y;
    bool inScene;
  } cases[] = {
      {"exactly maximum + margin", 1400, 0, false},    {"one unit nearer", 1399, 0, true},
      {"on the diagonal, inside", 989, 989, true},     {"no position (x)", kSoundNoPosition, 0, false},
      {"no position (y)", 0, kSoundNoPosition, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SoundInScene(0, 0, c.x, c.y, 1000), c.inScene);
  }
  EXPECT_FALSE(SoundInScene(0, 0, 0, kSoundNoPosition, 1e12));
}

TEST(SoundRules, OffsetsAndTheListenerTurnWithTheirAngles) {
  const SoundPoint up = SoundOffset(100, 100, 32, 90);
  EXPECT_NEAR(up.x, 100, 1e-9);
  EXPECT_NEAR(up.y, 68, 1e-9);
  const SoundPoint right = SoundOffset(100, 100, 32, 0);
  EXPECT_NEAR(right.x, 132, 1e-9);
  EXPECT_NEAR(right.y, 100, 1e-9);
  const struct { double angle, x, y; } listener[] = {{0, 0, -1}, {90, 1, 0}, {180, 0, 1}, {-90, -1, 0}};
  for (const auto& c : listener) {
    SCOPED_TRACE(c.angle);
    const SoundPoint vector = ListenerUp(c.angle);
    EXPECT_NEAR(vector.x, c.x, 1e-12);
    EXPECT_NEAR(vector.y, c.y, 1e-12);
  }
}

TEST(SoundRules, TheDirectorsAlarmsFollowTheGameSpeed) {
  EXPECT_EQ(TrackCleanupSteps(60, 100), 16);
  EXPECT_EQ(TrackCleanupSteps(60, 500), 40);
  EXPECT_EQ(TrackCleanupSteps(60, 50), 13);
  EXPECT_EQ(TrackRetestSteps(60), 15);
  EXPECT_EQ(SceneCheckSteps(60), 30);
}

// 100 held steps at 60 frames a second, 50 at 30; a step not held starts over.
TEST(SoundRules, TheSkipCountsHeldStepsByTheFrameRate) {
  for (const auto& [multiplier, steps] : {std::pair{1.0, 100}, {2.0, 50}}) {
    SCOPED_TRACE(multiplier);
    double counter = 0;
    int held = 0;
    while (counter < kCutsceneSkipAt) {
      counter = SkipCounter(counter, true, multiplier);
      ++held;
    }
    EXPECT_EQ(held, steps);
    EXPECT_EQ(SkipCounter(counter, false, multiplier), 0);
  }
}

// 120 steps at 60 frames a second; below 25 each step takes 0.02, so 50.
TEST(SoundRules, TheFadeLastsTwoSecondsOrFiftySteps) {
  for (const auto& [delta, steps] : {std::pair{16667.0, 120}, {50000.0, 50}, {100000.0, 50}}) {
    SCOPED_TRACE(delta);
    double alpha = 1;
    int count = 0;
    while (alpha > 0) {
      alpha = FadeAlpha(alpha, delta);
      ++count;
    }
    EXPECT_EQ(count, steps);
  }
}

TEST(SoundRules, ASurfaceFitsItsBoxWithOrWithoutFill) {
  const AspectFit inside = FitSurface(1920, 1080, 0, 0, 1440, 1080, false);
  EXPECT_EQ(inside.scale, 0.75);
  EXPECT_EQ(inside.x, 0);
  EXPECT_EQ(inside.y, 135);
  const AspectFit covering = FitSurface(1920, 1080, 0, 0, 1440, 1080, true);
  EXPECT_EQ(covering.scale, 1);
  EXPECT_EQ(covering.x, -240);
  EXPECT_EQ(covering.y, 0);
  const AspectFit moved = FitSurface(320, 180, 440, 560, 2560, 1440, false);
  EXPECT_EQ(moved.scale, 8);
  EXPECT_EQ(moved.x, 440);
  EXPECT_EQ(moved.y, 560);
}

}  // namespace
