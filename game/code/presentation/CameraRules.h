// The camera's number rules on plain doubles (not a script of the game): the
// view size that fits a screen and the fold of an angle into -180..180. The
// scripts of scr_camera call them, so the rules can be checked on their own.
#pragma once

namespace game_code {

// The view that shows 1440 units of height on screens of 16:9 or wider and
// 2560 units of width on narrower ones, never wider than 3440 nor taller
// than 2560. A size whose aspect is no number (0 x 0, infinite by infinite)
// fits nothing: `applies` is false and the caller keeps the last view.
struct ViewFit {
  bool applies = false;
  double width = 0;
  double height = 0;
};
ViewFit FitViewToScreen(double width, double height);

// The limits of the view, in room units.
inline constexpr double kViewMaxWidth = 3440;
inline constexpr double kViewWideHeight = 1440;
inline constexpr double kViewMaxHeight = 2560;

// The same direction in -180..180 (both ends kept as they are), as stepping
// by 360 until the angle lies in range gives it, for every finite angle; an
// infinite or NaN angle gives NaN, where the stepping would never end.
double Angle180(double angle);

}  // namespace game_code
