#pragma once

// Figures the memory manager reports that other modules own. Each is a
// placeholder answering 0 or null until its module exists.

#include <cstdint>

// Heap figures for the memory report. Replaced when the debugger link lands.
void Debug_QueryHeapMem(int64_t* totalUsed, int64_t* free, int64_t* peak);
