/*
 * Reads and writes the calling instance's alarms and converts the game's target speed between
 * script units and the frame rate held by the shared g_GameTimer. Speed is stored only as a rate
 * in frames per second, so a frame period is inverted on the way in and again on the way out.
 * Rejected speeds leave the timer as it was.
 */
#include "Files/Function/Misc/GameControlBuiltins.h"

#include <cmath>

#include "Files/Base/GameTimer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Instance/Instance.h"

namespace {

constexpr double kMicrosecondsPerSecond = 1000000.0;
constexpr int kSpeedFramesPerSecond = 0;
constexpr int kSpeedMicrosecondsPerFrame = 1;

// Structs call these too; only an instance has alarms.
CInstance* AlarmOwner(CInstance* self) {
  return self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

}  // namespace

void F_AlarmSet(RValue&, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const int index = QJGetInt32(arguments, 0);
  const int steps = QJGetInt32(arguments, 1);
  if (CInstance* owner = AlarmOwner(self)) owner->SetTimer(index, steps);
}

void F_AlarmGet(RValue& result, CInstance* self, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int index = QJGetInt32(arguments, 0);
  CInstance* owner = AlarmOwner(self);
  // A caller without alarms, such as a struct, reads -1.
  SetRealResult(result, owner != nullptr ? owner->GetTimer(index) : -1);
}

void F_GameSetSpeed(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const double speed = QJGetReal(arguments, 0);
  const int kind = QJGetInt32(arguments, 1);
  if (speed < 0) {
    QJError("game_set_speed() - game time can't run backwards");
    return;
  }
  // The frame loop divides by the rate: a rate that is not a finite number
  // would stop frame pacing.
  if (!std::isfinite(speed)) return;
  double rate;
  // Zero is taken before the unit is looked at, so it sets rate 0 under any kind and never reaches
  // the division below.
  if (speed == 0) {
    rate = 0;
  } else if (kind == kSpeedMicrosecondsPerFrame) {
    // A period of 20000 microseconds becomes 1000000 / 20000 = 50 frames per second.
    rate = kMicrosecondsPerSecond / speed;
  } else if (kind == kSpeedFramesPerSecond) {
    rate = speed;
  } else {
    return;
  }
  if (!std::isfinite(rate)) return;  // a speed so small its period overflows
  g_GameTimer.SetFrameRate(rate);
}

void F_GameGetSpeed(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int kind = QJGetInt32(arguments, 0);
  const double rate = g_GameTimer.GetFrameRate();
  // Handles rate 0 before the division below; the negated test also catches NaN.
  if (!(rate > 0)) {
    SetRealResult(result, 0);
  } else {
    // Unlike the setter, which ignores unknown kinds, any kind but frames per second yields the
    // period: rate 50 gives 20000.
    SetRealResult(result,
                  kind == kSpeedFramesPerSecond ? g_GameTimer.GetFPS() : kMicrosecondsPerSecond / rate);
  }
}

void F_WindowPostMessage(RValue&, CInstance*, CInstance*, int, RValue*) {}
