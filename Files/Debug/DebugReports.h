// What the link's replies carry besides the runtime state: the profile
// block, the collected output and error text, the game's structure and its
// debug-information file, breakpoint lists and watches.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Debug/DebugWire.h"

struct DbgSocket;

void DebugProfiler_Enable(bool on);
void DebugProfiler_Pause(bool on);
// The profile block of a ping reply (s32 0 while a frame is open or nothing
// was collected).
void Debug_WriteProfileData(DbgWriter& out);
// The output since the last reply (then emptied); the empty string before
// any output.
void Debug_WriteOutput(DbgWriter& out);
// The pending error text, sent once; the empty string otherwise.
void Debug_WriteErrorMessage(DbgWriter& out);

// The game's debug-information file as start-up loaded it (null when none)
// and the name at a position of its instance-name list (null past its end).
struct DebugInfoAccess {
  const uint8_t* (*file)(uint32_t& size) = nullptr;
  const char* (*instanceName)(int position) = nullptr;
};
void Debug_SetInfoAccess(const DebugInfoAccess* access);

// Command 2: the structure reply, written into reply and sent.
void Debug_SendGameStructure(DbgSocket& socket);
void Debug_WriteGameStructure(std::vector<uint8_t>& reply);
// Command 21: the debug-information file (u32 0 without one); no command word.
void Debug_SendQJDebug(DbgSocket& socket);
void Debug_WriteQJDebug(std::vector<uint8_t>& reply);
// Command 9 over the whole packet (head included).
void Debug_SetBreakpoints(const uint8_t* packet, int length);
// Frees the condition blocks of every breakpoint (after the interpreter's
// table was emptied).
void Debug_ForgetBreakpointConditions();
// Command 10; false when the request is cut short (a batch ends there).
bool Debug_GetWatches(DbgReader& in, DbgWriter& out);
// A breakpoint's condition, run in the stopped frame; an error sets
// Code_Error_Occured.
double Debug_ExecuteBreakCondition(const uint8_t* condition, uint32_t length);
