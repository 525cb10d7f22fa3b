#include "game/code/presentation/CameraRules.h"

#include <cmath>
#include <limits>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

namespace {

constexpr double kWideAspect = 16.0 / 9.0;
constexpr double kViewWideWidth = 2560;
constexpr double kFullTurn = 360;
constexpr double kHalfTurn = 180;
// Below this many turns the angle steps one turn at a time, exactly as the
// loop it stands for; above, a remainder takes it near the range first.
constexpr double kMostSteps = 1024;

// The runtime's ordering of two reals (within the script tolerance they are equal).
int Order(double left, double right) { return QJCompareOrdered(QJRValue(left), QJRValue(right)); }

}  // namespace

ViewFit FitViewToScreen(double width, double height) {
  const double aspect = width / height;
  if (std::isnan(aspect)) return {};
  ViewFit fit{true, kViewWideWidth, kViewWideHeight};
  const int order = Order(aspect, kWideAspect);
  if (order > 0) fit.width = kViewWideHeight * aspect;
  if (order < 0) fit.height = kViewWideWidth / aspect;
  if (Order(fit.width, kViewMaxWidth) > 0) {
    fit.width = kViewMaxWidth;
    fit.height = kViewWideHeight;
  }
  if (Order(fit.height, kViewMaxHeight) > 0) {
    fit.width = kViewWideWidth;
    fit.height = kViewMaxHeight;
  }
  return fit;
}

double Angle180(double angle) {
  if (!std::isfinite(angle)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(angle) > kMostSteps * kFullTurn) angle = std::fmod(angle, kFullTurn);
  while (Order(angle, kHalfTurn) > 0) angle -= kFullTurn;
  while (Order(angle, -kHalfTurn) < 0) angle += kFullTurn;
  return angle;
}

}  // namespace game_code
