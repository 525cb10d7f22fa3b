/*
 * Defines the gesture settings and their defaults. Each variable starts from a named constant and
 * GestureSettings_Reset assigns the same constant again, so the start-up state and the reset state
 * cannot drift apart.
 */
#include "Files/Input/GestureSettings.h"

namespace {
// In microseconds, so this is 0.16 seconds.
constexpr int64_t kDragTime = 160000;
constexpr float kDragDistance = 0.1f;
constexpr float kFlickSpeed = 2.0f;
constexpr int64_t kDoubleTapTime = 100000;
constexpr float kDoubleTapDistance = 0.1f;
constexpr float kPinchDistance = 0.1f;
// One default for three separate thresholds: changing it moves all of them, while the variables
// can still be set independently.
constexpr float kPinchAngle = 45.0f;
constexpr int64_t kRotateTime = 160000;
constexpr float kRotateAngle = 5.0f;
}  // namespace

int64_t g_GestureDragTriggerTime = kDragTime;
float g_GestureDragTriggerDistance = kDragDistance;
float g_GestureFlickTriggerSpeed = kFlickSpeed;
int64_t g_GestureDoubleTapTriggerTime = kDoubleTapTime;
float g_GestureDoubleTapTriggerDistance = kDoubleTapDistance;
float g_GesturePinchTriggerDistance = kPinchDistance;
float g_GesturePinchPointAngleTowardsThreshold = kPinchAngle;
float g_GesturePinchPointAngleAwayThreshold = kPinchAngle;
float g_GesturePinchVelAngleAwayThreshold = kPinchAngle;
int64_t g_GestureRotateTriggerTime = kRotateTime;
float g_GestureRotateTriggerAngle = kRotateAngle;
bool g_GestureUseTapCount = true;

// A new setting needs a line here as well as its definition above, or a value changed by one test
// would carry over into the next.
void GestureSettings_Reset() {
  g_GestureDragTriggerTime = kDragTime;
  g_GestureDragTriggerDistance = kDragDistance;
  g_GestureFlickTriggerSpeed = kFlickSpeed;
  g_GestureDoubleTapTriggerTime = kDoubleTapTime;
  g_GestureDoubleTapTriggerDistance = kDoubleTapDistance;
  g_GesturePinchTriggerDistance = kPinchDistance;
  g_GesturePinchPointAngleTowardsThreshold = kPinchAngle;
  g_GesturePinchPointAngleAwayThreshold = kPinchAngle;
  g_GesturePinchVelAngleAwayThreshold = kPinchAngle;
  g_GestureRotateTriggerTime = kRotateTime;
  g_GestureRotateTriggerAngle = kRotateAngle;
  g_GestureUseTapCount = true;
}
