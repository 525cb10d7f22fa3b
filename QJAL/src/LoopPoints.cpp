/*
 * Pulls loop points back into range, warning when a value changes.
 */
#include "QJAL/src/LoopPoints.h"

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"

// With a limit of 5, -1 gives 0, 7 gives 5 and 3 passes unchanged.
double ClipLoopStart(double seconds, double limit) {
  if (seconds < 0.0) {
    qjal::log::print(QJAL_LOG_WARNING,
                     "Warning: Loop start was clipped to %f as it cannot be negative (%f)\n", 0.0, seconds);
    return 0.0;
  }
  if (seconds > limit) {
    qjal::log::print(
        QJAL_LOG_WARNING,
        "Warning: Loop start (%f) was clipped to %f as it cannot be greater than the loop end (%f)\n",
        seconds, limit, limit);
    return limit;
  }
  return seconds;
}

double ClipLoopEnd(double seconds, double loopStart, double upper) {
  // An end at or below zero is held to 0 instead of the loop start, so 0 survives. With a start of
  // 2, an end of 1 becomes 2 but -1 becomes 0.
  const double lower = seconds <= 0.0 ? 0.0 : loopStart;
  if (seconds < lower) {
    qjal::log::print(
        QJAL_LOG_WARNING,
        "Warning: Loop end (%f) was clipped to %f as it cannot be less than the loop start (%f)\n", seconds,
        lower, lower);
    return lower;
  }
  if (seconds > upper) {
    qjal::log::print(QJAL_LOG_WARNING,
                     "Warning: Loop end (%f) was clipped to %f as it cannot be greater than the duration\n",
                     seconds, upper);
    return upper;
  }
  return seconds;
}
