// The camera's number rules on any two doubles (NaN, infinities, zeros,
// negatives and subnormals included): the view fitted to a screen and the
// angle fold always end, and give what the rules promise.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Files/Code/Compare.h"
#include "game/code/presentation/CameraRules.h"

namespace {

// The fold by single turns, as the angle rule is stated, where it ends soon.
double Stepped(double angle) {
  while (angle - 180 > g_KZLMathEpsilon) angle -= 360;
  while (angle + 180 < -g_KZLMathEpsilon) angle += 360;
  return angle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  double width = 0, height = 0;
  std::memcpy(&width, data, 8);
  std::memcpy(&height, data + 8, 8);
  const game_code::ViewFit fit = game_code::FitViewToScreen(width, height);
  if (fit.applies == std::isnan(width / height)) std::abort();
  // The limits compare within the script tolerance, so a size may pass one
  // by less than it. Sizes below zero (-0 too) are no window's: the rules
  // promise nothing for them.
  const double slack = g_KZLMathEpsilon;
  if (fit.applies && !std::signbit(width) && !std::signbit(height)) {
    if (!(fit.width >= 2560 && fit.width <= game_code::kViewMaxWidth + slack)) std::abort();
    if (!(fit.height >= game_code::kViewWideHeight && fit.height <= game_code::kViewMaxHeight + slack))
      std::abort();
  }
  for (const double angle : {width, height}) {
    const double folded = game_code::Angle180(angle);
    if (!std::isfinite(angle)) {
      if (!std::isnan(folded)) std::abort();
      continue;
    }
    if (!(folded >= -180 - slack && folded <= 180 + slack)) std::abort();
    if (std::fabs(angle) < 1e6 && folded != Stepped(angle)) std::abort();
  }
  return 0;
}
