#pragma once

#include <cstdint>

// The debug-information file: takes ownership of data (a runner allocation).
// A file whose length word does not match its size is ignored (and freed).
void LoadDebugInfo(uint8_t* data, uint32_t size);
// The debug record of a code index, or null.
const uint8_t* GetDebugInfo(int32_t codeIndex);
void DebugInfo_Free();
// The name at a position of the instance-name list (null past its end or
// when the name does not end inside the file).
const char* DebugInfo_InstanceName(int position);
// Lets the debugger link send the file and read the names.
void DebugInfo_InstallForDebugger();

extern uint8_t* g_pDebugFile;
extern uint32_t g_DebugFileSize;
extern uint8_t* g_pDEBUGBaseAddress;
