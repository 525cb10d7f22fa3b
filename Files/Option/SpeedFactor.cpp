/*
 * Turns room speed and measured frame rate into a factor based on 30; speeds 60 and 40 give 0.75.
 */
#include "Files/Base/GameTimer.h"
#include "Files/Option/Option.h"

float Speed_FactorFor(double roomSpeed, int32_t measuredFps) {
  const int32_t room = int32_t(roomSpeed);
  if (room > 30 && measuredFps > 30) {
    if (double(room) / double(measuredFps) < 1.2) return float(30.0 / room);
    return float(30.0 / measuredFps);
  }
  return 1.0f;
}

float Speed_Factor() { return Speed_FactorFor(g_GameTimer.GetFPS(), Fps); }
