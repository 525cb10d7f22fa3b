// show_debug_overlay, is_debug_overlay_open and show_debug_log: the overlay's
// flag words and tuning values, which the overlay reads when it draws.
#include "Files/Code/ArgReaders.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/Graphics/GraphicsPerf.h"

namespace {

bool OverlayArgumentGiven(int count, RValue* arguments, int index) {
  return index < count && arguments[index].Kind() != VALUE_UNDEFINED;
}

// Inside (low, high) the value itself; high or more gives high; low or less,
// and NaN, give low.
float ClampOverlayValue(double value, float low, float high) {
  if (value > low && value < high) return float(value);
  return value >= high ? high : low;
}

}  // namespace

void F_ShowDebugOverlay(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count < 1) return;  // no switch given
  if (QJGetBool(arguments, 0)) {
    GraphicsPerf::ms_DisplayFlags |= kPerfOverlayOpen | kPerfWindowFps;
    GraphicsPerf::ms_MinimisedFlags |= kPerfOverlayOpen | kPerfWindowFps;
  } else {
    GraphicsPerf::ms_DisplayFlags &= ~kPerfOverlayOpen;
  }
  if (OverlayArgumentGiven(count, arguments, 1)) {
    if (QJGetBool(arguments, 1)) {
      GraphicsPerf::ms_MinimisedFlags |= kPerfOverlayOpen | kPerfWindowFps;
    } else {
      GraphicsPerf::ms_MinimisedFlags &= ~kPerfWindowFps;
    }
  }
  if (OverlayArgumentGiven(count, arguments, 2))
    GraphicsPerf::ms_frameScale = ClampOverlayValue(QJGetReal(arguments, 2), 0.5f, 4.0f);
  if (OverlayArgumentGiven(count, arguments, 3))
    GraphicsPerf::ms_debugAlpha = ClampOverlayValue(QJGetReal(arguments, 3), 0.0f, 1.0f);
}

void F_IsDebugOverlayOpen(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetBoolResult(result, (GraphicsPerf::ms_DisplayFlags & kPerfOverlayOpen) != 0);
}

void F_ShowDebugLog(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  if (QJGetBool(arguments, 0)) {
    GraphicsPerf::ms_DisplayFlags |= kPerfOverlayOpen | kPerfWindowLog;
  } else {
    GraphicsPerf::ms_DisplayFlags &= ~(kPerfOverlayOpen | kPerfWindowLog);
  }
}
