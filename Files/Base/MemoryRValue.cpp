// The pool of 16-byte value cells that script objects take their members
// from, and the value mutex. Used from the main thread only.

#include <cstdint>
#include <cstring>
#include <new>

#include "Files/Base/GCContext.h"
#include "Files/Base/MemoryManager.h"
#include "Platform/Thread.h"

namespace {

constexpr size_t kCellBytes = 16;
constexpr size_t kRValuePageBytes = 1048576;
constexpr size_t kRValuePageHeader = 32;
// One cell short of a full 1 MiB: 1048576 / 16 - 1 = 65535 cells, which with the 32 spare bytes
// leaves room for aligning the first one.
constexpr size_t kCellsPerPage = kRValuePageBytes / kCellBytes - 1;

// Pages of cells; never shrinks.
class RValuePool {
 public:
  // Cells never come back here: freed ones go to g_pRValueFreeList, so m_free counts only those
  // not yet handed out. Null when a needed page cannot be had.
  void* Alloc() {
    SLockGuard guard(m_lock);
    if (m_freeList == nullptr && !AddPage()) return nullptr;
    void* cell = m_freeList;
    m_freeList = *static_cast<void**>(cell);
    __builtin_prefetch(m_freeList, 1);
    --m_free;
    return cell;
  }

  int64_t FreeCount() {
    SLockGuard guard(m_lock);
    return m_free;
  }

 private:
  bool AddPage() {
    auto* page = new (std::nothrow) uint8_t[kRValuePageBytes + kRValuePageHeader];
    if (page == nullptr) return false;
    // Linking then overwrites just the first word of a cell, so a fresh one holds a stale link and
    // 0x78 bytes, not zeros.
    std::memset(page, 0x78, kRValuePageBytes + kRValuePageHeader);
    *reinterpret_cast<uint8_t**>(page) = m_pages;  // pages stay reachable
    m_pages = page;
    // Rounding down still clears the page link in the first eight bytes: an address ending in hex
    // 8 gives page + 24, one ending in 0 gives page + 32.
    const uintptr_t first =
        (reinterpret_cast<uintptr_t>(page) + kRValuePageHeader) & ~uintptr_t(kCellBytes - 1);
    // Backwards, so the lowest cell ends up at the head and allocations walk up through memory.
    for (size_t i = kCellsPerPage; i-- > 0;) {
      void* cell = reinterpret_cast<void*>(first + i * kCellBytes);
      *static_cast<void**>(cell) = m_freeList;
      m_freeList = cell;
    }
    m_free += int64_t(kCellsPerPage);
    return true;
  }

  SLock m_lock;
  uint8_t* m_pages = nullptr;
  void* m_freeList = nullptr;
  int64_t m_free = 0;
};

RValuePool _rvalue;
// Recycled cells, tried before the pool. No lock guards the list or its count.
void* g_pRValueFreeList = nullptr;
int64_t numRValueFreeList = 0;

Mutex& RValueMutex() {
  static Mutex g_rvalueMutex("MemoryManagerMutex");
  return g_rvalueMutex;
}

}  // namespace

RValue* GetRValue() {
  if (g_pRValueFreeList != nullptr) {
    void* cell = g_pRValueFreeList;
    g_pRValueFreeList = *static_cast<void**>(cell);
    // The next cell's link is read by the next call: see BucketCore::Pop.
    __builtin_prefetch(g_pRValueFreeList, 1);
    --numRValueFreeList;
    return static_cast<RValue*>(cell);
  }
  return static_cast<RValue*>(_rvalue.Alloc());
}

void FreeRValue(RValue* cell, GCContext* context) {
  if (cell == nullptr) return;
  if (context != nullptr) {
    context->ReturnCell(cell);
    return;
  }
  *reinterpret_cast<void**>(cell) = g_pRValueFreeList;
  g_pRValueFreeList = cell;
  ++numRValueFreeList;
}

// Neither end may be null, and count must match the chain's length: it is added unchecked, and
// GetRValueFreeSize relies on it.
void FreeRValueChain(RValue* head, RValue* tail, int64_t count) {
  *reinterpret_cast<void**>(tail) = g_pRValueFreeList;
  g_pRValueFreeList = head;
  numRValueFreeList += count;
}

int64_t GetRValueFreeSize() { return (_rvalue.FreeCount() + numRValueFreeList) * int64_t(kCellBytes); }

// The first call constructs the mutex; later ones do nothing.
void CREATE_RVALUE_MUTEX() { RValueMutex(); }

bool LOCK_RVALUE_MUTEX() { return RValueMutex().Lock(); }

void UNLOCK_RVALUE_MUTEX() { RValueMutex().Unlock(); }
