/*
 * Answers the link's calls with the smallest well-formed reply, such as a zero count or an empty
 * string, and marks the breakpoint list as arrived so that DebuggerStartUpWait can end.
 */
#include "Files/Debug/DebugLinkStub.h"

#include "Files/Debug/DebugLink.h"

void DebugProfiler_Enable(bool) {}
void DebugProfiler_Pause(bool) {}
void Debug_WriteProfileData(DbgWriter& out) { out.S32(0); }
void Debug_WriteOutput(DbgWriter& out) { WriteString(out, ""); }
void Debug_WriteErrorMessage(DbgWriter& out) { WriteString(out, ""); }
int Debug_OutputBufferSize() { return 0; }
void Debug_SendGameStructure(DbgSocket&) {}
void Debug_SendQJDebug(DbgSocket&) {}
void Debug_SetBreakpoints(const uint8_t*, int) { bDebug_GotBreakpoints = true; }

bool Debug_GetWatches(DbgReader&, DbgWriter& out) {
  out.U32(0);
  return false;
}
