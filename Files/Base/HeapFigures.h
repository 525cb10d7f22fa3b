// Heap figures for the memory report, the debugger's memory graph and the
// overlay's memory window, from the C library's allocator statistics.
#pragma once

#include <cstdint>

// In use: the allocator's bytes in use less the free space the runner's own
// pools hold; free: that free space; peak: the largest in-use figure seen
// (kept monotone). Any pointer may be null.
void Debug_QueryHeapMem(int64_t* totalUsed, int64_t* free, int64_t* peak);

// The allocator's figures as read, in bytes.
struct HeapUsage {
  int64_t inUse = 0;
  int64_t maxInUse = 0;
};
// Reads the allocator's figures. The relief call (giving free memory back to
// the system) walks the whole heap, so it runs at most once a second.
HeapUsage Heap_QueryUsage();
// The last time the relief call ran (microseconds of Timing_Time), or -1.
int64_t Heap_LastRelief();
// Forgets the last relief call (tests).
void Heap_ResetRelief();
