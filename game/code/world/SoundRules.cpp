// The number rules of the sound director and the cutscene player (not a
// script of the game; SoundRules.h).
#include "game/code/world/SoundRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game_code {

namespace {

// Plain arithmetic on doubles: no function keeps state or calls the runtime, so each result
// depends on its arguments alone.
constexpr double kFadePerMicrosecond = 5e-7;
constexpr double kFadeMaxStep = 0.02;
constexpr double kTrackCleanupBaseSteps = 10;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

double SoundFalloffMax(double radius, bool cameraExists, double zoom) {
  return cameraExists ? radius * zoom : radius;
}

bool SoundInScene(double cameraX, double cameraY, double x, double y, double maximum, double margin) {
  // One coordinate equal to the sentinel is enough to reject the entry.
  if (x == kSoundNoPosition || y == kSoundNoPosition) return false;
  return std::hypot(x - cameraX, y - cameraY) < maximum + margin;
}

SoundPoint SoundOffset(double x, double y, double length, double degrees) {
  // Screen y grows downward, so the sine is subtracted: length 10 at 90 degrees gives (x, y - 10).
  return {x + length * std::cos(Radians(degrees)), y - length * std::sin(Radians(degrees))};
}

SoundPoint ListenerUp(double cameraAngle) {
  // lengthdir_x(1, a) and lengthdir_y(-1, a) at a = angle - 90.
  const double a = Radians(cameraAngle - 90);
  return {std::cos(a), std::sin(a)};
}

double TrackCleanupSteps(double speed, double fadeMs) {
  return kTrackCleanupBaseSteps + speed * fadeMs / 1000;
}

double SkipCounter(double counter, bool held, double fpsMultiplier) {
  return held ? counter + fpsMultiplier : 0;
}

double FadeAlpha(double alpha, double deltaMicroseconds) {
  // The cap takes over from 40000 microseconds on. Nothing stops at zero, so the result can turn
  // negative.
  return alpha - std::min(kFadeMaxStep, kFadePerMicrosecond * deltaMicroseconds);
}

AspectFit FitSurface(double sw, double sh, double x, double y, double w, double h, bool fill) {
  const double sx = w / sw;
  const double sy = h / sh;
  const double scale = fill ? std::max(sx, sy) : std::min(sx, sy);
  // A 100 x 50 surface in a 200 x 200 box fits at scale 2, 50 down; filling takes scale 4 and
  // starts 100 left of the box.
  return {scale, x + (w - sw * scale) / 2, y + (h - sh * scale) / 2};
}

}  // namespace game_code
