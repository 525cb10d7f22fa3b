// The sound director's and the cutscene player's number rules on plain
// doubles (not a script of the game): in-scene reach, offsets, the listener's
// up vector, alarm delays, the skip counter, the fade and the aspect fit. The
// scripts of scr_dj and scr_cutscenes call them, so the rules can be checked
// on their own.
#pragma once

namespace game_code {

// A positional entry without a position: the in-scene test rejects it.
inline constexpr double kSoundNoPosition = -100000;
// Past the maximum distance, a sound still holds a voice within this margin.
inline constexpr double kSoundSceneMargin = 400;
inline constexpr double kSoundReferenceDistance = 100;
inline constexpr double kSoundFalloffFactor = 1;
inline constexpr double kSoundDefaultRadius = 1000;

// The distance at which a sound of that base radius falls silent: scaled by
// the camera's zoom while a camera exists.
double SoundFalloffMax(double radius, bool cameraExists, double zoom);

// True when (x, y) lies strictly nearer to the camera than maximum + margin;
// an entry without a position never does.
bool SoundInScene(double cameraX, double cameraY, double x, double y, double maximum,
                  double margin = kSoundSceneMargin);

// A point `length` away from (x, y) in `degrees` (0 right, 90 up on screen).
struct SoundPoint {
  double x = 0;
  double y = 0;
};
SoundPoint SoundOffset(double x, double y, double length, double degrees);

// The listener's up vector for a camera turned by `cameraAngle` degrees:
// (0, -1) at 0, (1, 0) at 90.
SoundPoint ListenerUp(double cameraAngle);

// Steps until the faded soundtracks are cleaned up after a stop with that
// fade, at that game speed; the re-test of a still audible one; the scene
// check's period.
double TrackCleanupSteps(double speed, double fadeMs);
inline double TrackRetestSteps(double speed) { return speed / 4; }
inline double SceneCheckSteps(double speed) { return speed / 2; }

// The hold-to-skip counter after one more step: it grows by the frame-rate
// multiplier while held and starts over when not.
inline constexpr double kCutsceneSkipAt = 100;
double SkipCounter(double counter, bool held, double fpsMultiplier);

// The cutscene fade's opacity after a step of `deltaMicroseconds`: half per
// second, never more than 0.02 a step.
double FadeAlpha(double alpha, double deltaMicroseconds);

// Where a w x h box shows a surface of sw x sh: the whole surface inside the
// box (fill false) or the whole box covered (fill true), centred.
struct AspectFit {
  double scale = 0;
  double x = 0;
  double y = 0;
};
AspectFit FitSurface(double sw, double sh, double x, double y, double w, double h, bool fill);

}  // namespace game_code
