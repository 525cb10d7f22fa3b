// Diagnostics for scripts: messages on the debug console, the debug
// overlay's switches, and debug_event's named commands.
#pragma once

struct RValue;
class CInstance;

#define DEBUG_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments)
DEBUG_BUILTIN(F_ShowDebugMessage);
DEBUG_BUILTIN(F_ShowDebugMessageExt);
DEBUG_BUILTIN(F_ShowDebugOverlay);
DEBUG_BUILTIN(F_IsDebugOverlayOpen);
DEBUG_BUILTIN(F_ShowDebugLog);
DEBUG_BUILTIN(F_DebugEvent);
// debug_get_callstack([maximum]): "name:line" per running frame, then 0.
DEBUG_BUILTIN(F_VMGetCallStack);
#undef DEBUG_BUILTIN

// Prints one value's text and a newline on the debug console, in pieces
// the console's line buffer holds, and queues it for the debugger link
// unless the game was built for debugging.
void QJKZL_show_debug_message(const RValue& value);
