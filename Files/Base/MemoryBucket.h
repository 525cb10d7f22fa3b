#pragma once

// Fixed-size block pools of the memory manager. A pool carves pages into
// equal blocks threaded on a free list; pages are never given back. Internal
// to Files/Base (and its tests).

#include <cstddef>
#include <cstdint>

#include "Platform/Thread.h"

// What a page header points back to: lets a freed pointer find its pool.
class IBucket {
 public:
  virtual size_t GetSize() const = 0;
  virtual void Free(void* block) = 0;
  // True when every free block lies in one of this pool's pages.
  virtual bool Check() = 0;

 protected:
  ~IBucket() = default;
};

// Header at the start of every bucket page.
struct BucketPageHeader {
  BucketPageHeader* next;
  IBucket* owner;
};
static_assert(sizeof(BucketPageHeader) == 16);

// The shared part of every pool: free list, counters, page list.
class BucketCore {
 public:
  constexpr BucketCore(size_t blockSize, size_t pageSize) : m_blockSize(blockSize), m_pageSize(pageSize) {}

  size_t BlockSize() const { return m_blockSize; }
  // Pops a block (adding a page when the list is empty); null when no page can be had.
  void* Pop(IBucket* owner, bool zero);
  void Push(void* block);
  bool CheckFreeList() const;
  uint32_t Used() const { return m_used; }
  uint32_t FreeCount() const { return m_free; }
  uint32_t Pages() const { return m_pageCount; }

 private:
  bool AddPage(IBucket* owner);

  size_t m_blockSize;
  size_t m_pageSize;
  BucketPageHeader* m_pages = nullptr;
  void* m_freeList = nullptr;
  uint32_t m_used = 0;
  uint32_t m_free = 0;
  uint32_t m_pageCount = 0;
};

template <size_t BlockSize, size_t PageSize, bool ThreadSafe>
class CBucket final : public IBucket {
  static_assert((BlockSize & (BlockSize - 1)) == 0 && BlockSize >= 8, "blocks are powers of two");

 public:
  constexpr CBucket() = default;

  size_t GetSize() const override { return BlockSize; }

  void* Alloc(bool zero) {
    Guard guard(m_lock);
    return m_core.Pop(this, zero);
  }

  void Free(void* block) override {
    Guard guard(m_lock);
    m_core.Push(block);
  }

  // Up to count blocks into blocks[0 ..] under one lock, for a thread
  // cache that ran dry; how many it got (fewer only when no page can be had).
  uint32_t AllocMany(void** blocks, uint32_t count) {
    Guard guard(m_lock);
    uint32_t got = 0;
    while (got < count) {
      void* block = m_core.Pop(this, false);
      if (block == nullptr) break;
      blocks[got++] = block;
    }
    return got;
  }

  // A thread cache's overflow, under one lock: blocks[count - 1] first, down
  // to blocks[0].
  void FreeMany(void* const* blocks, uint32_t count) {
    Guard guard(m_lock);
    for (uint32_t i = count; i-- > 0;) m_core.Push(blocks[i]);
  }

  bool Check() override {
    Guard guard(m_lock);
    return m_core.CheckFreeList();
  }

  struct Snapshot {
    uint32_t used, free, pages;
  };
  Snapshot Counts() {
    Guard guard(m_lock);
    return {m_core.Used(), m_core.FreeCount(), m_core.Pages()};
  }

 private:
  struct Guard {
    explicit Guard(SLock& lock) : m_lock(lock) {
      if constexpr (ThreadSafe) m_lock.Lock();
    }
    ~Guard() {
      if constexpr (ThreadSafe) m_lock.Unlock();
    }
    SLock& m_lock;
  };

  BucketCore m_core{BlockSize, PageSize};
  SLock m_lock;
};
