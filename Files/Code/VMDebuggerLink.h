// What the interpreter needs of the debugger link: whether a debug server is
// running (the debug loop then runs every unit), evaluating a breakpoint's
// condition, the message loop that waits while stopped, whether a debugger
// is connected, and pausing the profiler. The link installs these; with
// none installed there is no server.
#pragma once

#include <cstdint>

struct VMDebuggerLink {
  bool (*serverActive)() = nullptr;
  // The condition's value; errors it raises set Code_Error_Occured.
  double (*executeBreakCondition)(const uint8_t* condition, uint32_t length) = nullptr;
  void (*messageLoop)() = nullptr;
  bool (*isConnected)() = nullptr;
  void (*pauseProfiler)() = nullptr;
  // Script preparation's wait for a debugger asked to be waited for; it
  // returns once the debugger has let the game go on.
  void (*startUpWait)() = nullptr;
};

// Installs link (copied); null removes it.
void VM_SetDebuggerLink(const VMDebuggerLink* link);
const VMDebuggerLink& VM_DebuggerLink();
bool VM_DebugServerActive();
