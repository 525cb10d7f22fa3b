/*
 * Gives the debugger link's functions empty bodies that ignore their arguments.
 */
#include "Files/Networking/DebuggerLinkStub.h"

void ProcessDebugPacket(qjSocket*, const uint8_t*, int) {}
void DebuggerSetConnected(bool) {}
void DebuggerDestroyIPSocket() {}
void Debug_DeleteALLBreakPoints() {}
void Debug_StartStopTarget(bool) {}
