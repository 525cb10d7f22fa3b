/*
 * Hands out short-lived memory by moving a pointer through a main block, then through linked
 * overflow blocks once that is full. NurseryReset takes everything back at once, so earlier
 * pointers become invalid, and resizes the main block to the grown target so the next round needs
 * fewer overflow blocks. One mutex guards the shared state.
 */
#include "Files/Code/Nursery.h"

#include "Files/Code/QJMemory.h"
#include "Platform/Thread.h"

namespace {

struct NurseryState {
  char* mainBlock = nullptr;
  char* overflow = nullptr;  // each overflow block starts with the link to the next
  char* current = nullptr;
  size_t freeBytes = 0;
  size_t mainSize = 0;
  size_t targetSize = 0;
  char* lastBlock = nullptr;
};

NurseryState g_nursery;

// "NurseryMutex": created on first use.
Mutex& NurseryMutex() {
  static Mutex mutex("NurseryMutex");
  return mutex;
}

class NurseryLock {
 public:
  NurseryLock() { NurseryMutex().Lock(); }
  ~NurseryLock() { NurseryMutex().Unlock(); }
  NurseryLock(const NurseryLock&) = delete;
  NurseryLock& operator=(const NurseryLock&) = delete;
};

}  // namespace

void* NurseryAlloc(size_t n) {
  NurseryLock lock;
  NurseryState& s = g_nursery;
  // Blocks stay 8-byte aligned so values and pointers can live in them.
  n = (n + 7) & ~static_cast<size_t>(7);
  if (s.freeBytes < n) {
    // Grows by half, or to one and a half times the request if that is still too small: from 0, a
    // 64-byte request gives 96, plus 8 for the link.
    s.targetSize = s.targetSize * 3 / 2;
    if (s.targetSize < n) s.targetSize = n * 3 / 2;
    char* block = static_cast<char*>(QJAlloc(s.targetSize + 8));
    *reinterpret_cast<char**>(block) = s.overflow;
    s.overflow = block;
    s.current = block + 8;
    s.freeBytes = s.targetSize;
  }
  char* result = s.current;
  s.current += n;
  s.freeBytes -= n;
  s.lastBlock = result;
  return result;
}

void NurseryFree(void* block) {
  NurseryLock lock;
  NurseryState& s = g_nursery;
  // Only the newest allocation can be given back; other blocks wait for NurseryReset.
  if (block == nullptr || block != s.lastBlock) return;
  s.freeBytes += static_cast<size_t>(s.current - s.lastBlock);
  s.current = s.lastBlock;
  s.lastBlock = nullptr;
}

void NurseryReset() {
  NurseryLock lock;
  NurseryState& s = g_nursery;
  while (s.overflow != nullptr) {
    char* next = *reinterpret_cast<char**>(s.overflow);
    QJFree(s.overflow);
    s.overflow = next;
  }
  if (s.targetSize != s.mainSize) {
    QJFree(s.mainBlock);
    s.mainBlock = s.targetSize ? static_cast<char*>(QJAlloc(s.targetSize)) : nullptr;
    s.mainSize = s.targetSize;
  }
  s.current = s.mainBlock;
  s.freeBytes = s.targetSize;
  s.lastBlock = nullptr;
}

void NurseryFreeAll() {
  NurseryReset();
  // Taken only after NurseryReset has released its own lock, so the mutex is not held twice.
  NurseryLock lock;
  QJFree(g_nursery.mainBlock);
  g_nursery = NurseryState{};
}

void NurseryCheck() { NurseryLock lock; }

NurseryStats NurseryGetStats() {
  NurseryLock lock;
  int blocks = 0;
  for (char* b = g_nursery.overflow; b != nullptr; b = *reinterpret_cast<char**>(b)) ++blocks;
  return {g_nursery.mainSize, g_nursery.targetSize, g_nursery.freeBytes, blocks};
}
