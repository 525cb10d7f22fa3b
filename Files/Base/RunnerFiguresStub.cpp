#include "Files/Base/RunnerFiguresStub.h"

// Replaced when the debugger link lands.
void Debug_QueryHeapMem(int64_t* totalUsed, int64_t* free, int64_t* peak) {
  if (totalUsed) *totalUsed = 0;
  if (free) *free = 0;
  if (peak) *peak = 0;
}
