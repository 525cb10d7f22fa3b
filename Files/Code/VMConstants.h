// The texts string pushes refer to: the game data file's string table and
// the debugger's list of patch strings. The loader and the debugger link
// hand them over; a missing entry pushes a null string.
#pragma once

#include <cstdint>

// texts[0 .. count-1]; the array and texts must outlive their use.
void VM_SetConstantStrings(const char* const* texts, int32_t count);
void VM_SetDebugStrings(const char* const* texts, int32_t count);
const char* VM_ConstantString(int32_t number);
int32_t VM_ConstantStringCount();
const char* VM_DebugString(int32_t number);
