// Scratch memory that lives until the next frame starts. Any thread may use it.
#pragma once

#include <cstddef>

void* NurseryAlloc(size_t n);
// Gives back the last block handed out; any other block waits for the reset.
void NurseryFree(void* block);
// Releases everything; the main loop calls it once per frame.
void NurseryReset();
void NurseryCheck();
// Frees every block and forgets the sizes learnt (program end, tests).
void NurseryFreeAll();

// Sizes for tests and diagnostics.
struct NurseryStats {
  size_t mainBlockSize;
  size_t targetSize;
  size_t freeBytes;
  int overflowBlocks;
};
NurseryStats NurseryGetStats();
