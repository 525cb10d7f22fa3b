// The title screen's number rules: the focus moves of the direction
// commands and the steps of a half turn of the scenery. The objects that
// use them run on the built game (tests/tools/gamebuild).
#include <gtest/gtest.h>

#include <string>

#include "game/code/presentation/TitleScreenRules.h"

namespace {

using namespace game_code;

constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3;

TEST(TitleScreenRules, DirectionsMoveTheFocusByTheTable) {
  const struct {
    int focus, command, after;
  } cases[] = {
      {0, kUp, 1}, {0, kDown, 1},  {0, kRight, 1}, {0, kLeft, 1},  // no focus: start game
      {1, kUp, 2}, {1, kRight, 2}, {2, kDown, 1},  {2, kLeft, 1},  // between the two buttons
      {2, kUp, 2}, {2, kRight, 2}, {1, kDown, 1},  {1, kLeft, 1},  // kept at either end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.focus) + " " + std::to_string(c.command));
    EXPECT_EQ(TitleFocusAfter(c.focus, c.command), c.after);
  }
}

TEST(TitleScreenRules, TheLastStepOfAHalfTurnIsCutToEndOnOneHundredAndEightyDegrees) {
  // 50 ms are worth 15 degrees.
  const HalfTurnStep last = TitleHalfTurnStep(170, 50000);
  EXPECT_DOUBLE_EQ(last.turn, 10);
  EXPECT_DOUBLE_EQ(last.total, 185);
  const HalfTurnStep middle = TitleHalfTurnStep(100, 50000);
  EXPECT_DOUBLE_EQ(middle.turn, 15);
  EXPECT_DOUBLE_EQ(middle.total, 115);
  // At 20 ms a step the thirty-first step ends the turn: each is a hair under 6 degrees.
  double done = 0;
  int steps = 0;
  while (done < kHalfTurnDegrees) {
    done = TitleHalfTurnStep(done, 20000).total;
    ++steps;
  }
  EXPECT_EQ(steps, 31);
}

TEST(TitleScreenRules, TurnedAnglesStayNegativeAndWrapAtMinusThreeSixty) {
  EXPECT_DOUBLE_EQ(TitleTurnedAngle(0, 5), -5);
  EXPECT_DOUBLE_EQ(TitleTurnedAngle(-355, 10), -5);
  EXPECT_DOUBLE_EQ(TitleTurnedAngle(-175, 5), -180);
  EXPECT_DOUBLE_EQ(TitleTurnedAngle(10, 5), 5);
}

// A reading of 0.99 or more ends the path, and so does a reading below the
// last one: the path restarted in between.
TEST(TitleScreenRules, APathEndsAtItsLastHundredthOrWhenItRestarted) {
  const struct {
    double position, last;
    bool ended;
  } cases[] = {{0.99, 0.98, true},   {1, 0.5, true},    {0.989, 0.98, false},
               {0.004, 0.985, true}, {0.004, 0, false}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " after " + std::to_string(c.last));
    EXPECT_EQ(TitlePathEnded(c.position, c.last), c.ended);
  }
}

}  // namespace
