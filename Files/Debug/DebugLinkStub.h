// Stand-ins for the debugger link's parts the next change builds (the
// profiler, the output and error collectors, the game structure, the
// debug-information file, breakpoints and watches); it deletes this file.
#pragma once

#include <cstdint>

#include "Files/Debug/DebugWire.h"

struct DbgSocket;

void DebugProfiler_Enable(bool on);
void DebugProfiler_Pause(bool on);
// The profile block of a ping reply: s32 0 (nothing collected).
void Debug_WriteProfileData(DbgWriter& out);
// The console output and the error text since the last reply: empty strings.
void Debug_WriteOutput(DbgWriter& out);
void Debug_WriteErrorMessage(DbgWriter& out);
// Bytes of the output collector (0: none yet).
int Debug_OutputBufferSize();
// Commands 2 and 21: no reply yet.
void Debug_SendGameStructure(DbgSocket& socket);
void Debug_SendQJDebug(DbgSocket& socket);
// Command 9: marks the first list as arrived (a start-up waiting for the
// debugger goes on), sets nothing yet.
void Debug_SetBreakpoints(const uint8_t* packet, int length);
// Command 10: u32 0 watches; false (the request is not understood, so a
// batch holding it ends there).
bool Debug_GetWatches(DbgReader& in, DbgWriter& out);
