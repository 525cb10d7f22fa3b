/*
 * Exposes the gesture recogniser's global settings to scripts as pairs of setter and getter. The
 * templates take the address of a setting as their parameter, so each table entry is a separate
 * function bound to one global at compile time, with the signature the table needs. The tap count
 * flag has its own pair because it is a bool. Values are stored as given, with no range check.
 */
#include "Files/Function/Interaction/GestureBuiltins.h"

#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Common/BuiltinNameTable.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Input/GestureSettings.h"

namespace {

// Scale between the script's seconds and the stored integers, used in both directions: 0.25 is
// stored as 250000 and read back as 0.25.
constexpr double kMicroseconds = 1000000.0;

// Seconds in, whole microseconds stored (truncated).
template <int64_t* kSetting>
void SetTime(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  // The cast drops any fraction of a microsecond, so 0.0000019 seconds is stored as 1.
  PaddedArguments<1> arguments(count, given);
  *kSetting = static_cast<int64_t>(QJGetReal(arguments, 0) * kMicroseconds);
}
template <int64_t* kSetting>
void GetTime(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, static_cast<double>(*kSetting) / kMicroseconds);
}
template <float* kSetting>
void SetValue(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  *kSetting = QJGetFloat(arguments, 0);
}
template <float* kSetting>
void GetValue(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The float is widened to a double, so a value that a float cannot hold exactly reads back
  // slightly changed: 0.1 returns as about 0.1000000015.
  SetRealResult(result, *kSetting);
}

void F_GestureTapCount(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  g_GestureUseTapCount = QJGetBool(arguments, 0);
}
// A number, never a boolean.
void F_GestureGetTapCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_GestureUseTapCount ? 1 : 0);
}

}  // namespace

// Eleven setters, then the eleven getters in the same order. The last number is the argument
// count, 1 for setters and 0 for getters. The size is repeated in the header's declaration, so
// both must change when an entry is added.
const BuiltinName kGestureNames[22] = {
    {"gesture_drag_time", SetTime<&g_GestureDragTriggerTime>, 1},
    {"gesture_drag_distance", SetValue<&g_GestureDragTriggerDistance>, 1},
    {"gesture_flick_speed", SetValue<&g_GestureFlickTriggerSpeed>, 1},
    {"gesture_double_tap_time", SetTime<&g_GestureDoubleTapTriggerTime>, 1},
    {"gesture_double_tap_distance", SetValue<&g_GestureDoubleTapTriggerDistance>, 1},
    {"gesture_pinch_distance", SetValue<&g_GesturePinchTriggerDistance>, 1},
    {"gesture_pinch_angle_towards", SetValue<&g_GesturePinchPointAngleTowardsThreshold>, 1},
    {"gesture_pinch_angle_away", SetValue<&g_GesturePinchPointAngleAwayThreshold>, 1},
    {"gesture_rotate_time", SetTime<&g_GestureRotateTriggerTime>, 1},
    {"gesture_rotate_angle", SetValue<&g_GestureRotateTriggerAngle>, 1},
    {"gesture_tap_count", F_GestureTapCount, 1},
    {"gesture_get_drag_time", GetTime<&g_GestureDragTriggerTime>, 0},
    {"gesture_get_drag_distance", GetValue<&g_GestureDragTriggerDistance>, 0},
    {"gesture_get_flick_speed", GetValue<&g_GestureFlickTriggerSpeed>, 0},
    {"gesture_get_double_tap_time", GetTime<&g_GestureDoubleTapTriggerTime>, 0},
    {"gesture_get_double_tap_distance", GetValue<&g_GestureDoubleTapTriggerDistance>, 0},
    {"gesture_get_pinch_distance", GetValue<&g_GesturePinchTriggerDistance>, 0},
    {"gesture_get_pinch_angle_towards", GetValue<&g_GesturePinchPointAngleTowardsThreshold>, 0},
    {"gesture_get_pinch_angle_away", GetValue<&g_GesturePinchPointAngleAwayThreshold>, 0},
    {"gesture_get_rotate_time", GetTime<&g_GestureRotateTriggerTime>, 0},
    {"gesture_get_rotate_angle", GetValue<&g_GestureRotateTriggerAngle>, 0},
    {"gesture_get_tap_count", F_GestureGetTapCount, 0},
};
