#pragma once

// Pieces of the memory manager shared between its source files and its tests.

#include <cstddef>
#include <cstdint>

// Header in front of every large block.
struct LargeBlockHeader {
  uint64_t link;
  const char* file;
  const char* object;
  uint32_t size;  // low 32 bits of the request
  uint32_t guard1;
  uint32_t guard2;
  uint32_t line;
  uint32_t frame;
  uint32_t sizeHigh;  // high 32 bits, so requests of 4 GiB and more keep their size
  uint64_t link2;
  uint64_t alignedMarker;
};
static_assert(sizeof(LargeBlockHeader) == 64);

constexpr uint32_t kLargeBlockGuard1 = 0xDEADC0DE;
constexpr uint32_t kLargeBlockGuard2 = 0xBAADB00B;
constexpr uint32_t kAlignedBlockMarker = 0x1234ABCD;
constexpr uint32_t kAlignedOffsetFlag = 0x80000000u;

// The system allocator behind large blocks; tests swap it to make requests fail.
struct SystemAllocator {
  void* (*allocate)(size_t bytes);
  void (*release)(void* block);
  // Grows or shrinks a block keeping its contents, in place when it can (the
  // C library remaps big blocks rather than copying them); null when it
  // fails, the block then untouched. Without it a block moves by allocate,
  // copy and release.
  void* (*resize)(void* block, size_t bytes) = nullptr;
};
void Memory_SetSystemAllocator(const SystemAllocator* allocator);  // null: malloc/free

// A large block of n bytes (the caller's address, 64 bytes into the system block).
void* LargeBlockAlloc(size_t n, const char* file, int line, bool zero);
// The header of a plain large block at p, or null when p has none.
const LargeBlockHeader* LargeBlockHeaderOf(const void* p);
// For an aligned block, the start of the block beneath it; otherwise p.
const void* AlignedBlockBase(const void* p);

// Heap figures and their report (the part of DumpMemory that formats).
struct HeapFigures {
  int64_t totalUsed, free, peak;
};
void ReportHeapFigures(const HeapFigures& figures, void (*callback)(void*, const char*, int64_t), void* user,
                       bool quiet);
