// The gesture recognisers' settings, which scripts tune through the gesture
// built-ins: times in microseconds, distances in inches, speeds in inches per
// second, angles in degrees. Main thread only.
#pragma once

#include <cstdint>

extern int64_t g_GestureDragTriggerTime;
extern float g_GestureDragTriggerDistance;
extern float g_GestureFlickTriggerSpeed;
extern int64_t g_GestureDoubleTapTriggerTime;
extern float g_GestureDoubleTapTriggerDistance;
extern float g_GesturePinchTriggerDistance;
extern float g_GesturePinchPointAngleTowardsThreshold;
extern float g_GesturePinchPointAngleAwayThreshold;
extern float g_GesturePinchVelAngleAwayThreshold;
extern int64_t g_GestureRotateTriggerTime;
extern float g_GestureRotateTriggerAngle;
extern bool g_GestureUseTapCount;

// Every setting back to its default (tests).
void GestureSettings_Reset();
