// The title screen's number rules on plain values (not a script of the
// game): the focus moves of the direction commands and the arithmetic of a
// half turn of the scenery. The title objects and scr_tela_inicial call
// them, so the rules can be checked on their own.
#pragma once

#include <cmath>

namespace game_code {

// The title buttons, as `tipo` and the focus number them.
inline constexpr int kTitleNoButton = 0;
inline constexpr int kTitleStartButton = 1;
inline constexpr int kTitleSettingsButton = 2;

// The focus after a direction command (0 left, 1 right, 2 up, 3 down): from
// no focus any direction gives start game; up and right lead to settings,
// down and left to start game.
inline int TitleFocusAfter(int focus, int command) {
  if (focus == kTitleNoButton) return kTitleStartButton;
  return command == 1 || command == 2 ? kTitleSettingsButton : kTitleStartButton;
}

// A half turn is 180 degrees at 300 degrees a second.
inline constexpr double kHalfTurnDegrees = 180;

struct HalfTurnStep {
  double turn = 0;   // degrees this step turns
  double total = 0;  // the half turn's degrees counted after it, past 180 on the last step
};

// One step of `microseconds` with `done` degrees of the half turn behind:
// the last step is cut so that the turns add up to exactly 180 degrees.
inline HalfTurnStep TitleHalfTurnStep(double done, double microseconds) {
  HalfTurnStep step;
  step.turn = 300.0 / 1000000.0 * microseconds;
  step.total = done + step.turn;
  if (step.total > kHalfTurnDegrees) step.turn -= step.total - kHalfTurnDegrees;
  return step;
}

// An angle turned clockwise on screen by `turn` degrees, in (-360, 360):
// the remainder keeps the sign of the angle, so the turned angles of the
// scenery go from 0 down towards -360 and then start over near 0.
inline double TitleTurnedAngle(double angle, double turn) { return std::fmod(angle - turn, 360.0); }

// Whether the sun or moon ended its path since the controller last read it:
// a reading of 0.99 or more, or one below the last (the path restarted in
// between, which a step longer than the path's last hundredth does).
inline bool TitlePathEnded(double position, double lastPosition) {
  return position >= 0.99 || position < lastPosition;
}

}  // namespace game_code
