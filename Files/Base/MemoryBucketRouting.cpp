// The eight block pools and the entry points that route requests to them.

#include <atomic>
#include <cstring>
#include <utility>

#include "Files/Base/Console.h"
#include "Files/Base/InterpreterStackPages.h"
#include "Files/Base/MemoryBucket.h"
#include "Files/Base/MemoryManager.h"

CBucket<8, 131072, true> _8byte;
CBucket<16, 262144, true> _16byte;
CBucket<32, 262144, true> _32byte;
CBucket<64, 524288, true> _64byte;
CBucket<128, 524288, true> _128byte;
CBucket<256, 1048576, true> _256byte;
CBucket<512, 2097152, true> _512byte;
CBucket<16384, 262144, true> _16Kbyte;

namespace {

std::atomic<bool> g_bucketsEnabled{false};
constexpr size_t kLargestSmallBlock = 512;
constexpr size_t kPageSizedBlock = 16384;
constexpr int64_t kStackPageBytes = 32768;

template <typename Visitor>
void ForEachBucket(Visitor&& visit) {
  visit(_8byte);
  visit(_16byte);
  visit(_32byte);
  visit(_64byte);
  visit(_128byte);
  visit(_256byte);
  visit(_512byte);
  visit(_16Kbyte);
}

}  // namespace

// Per-thread caches in front of the shared pools: a thread frees blocks into
// its own short stack per pool and takes them back from there, so churn on
// one thread touches no lock. A cached block counts as free in every figure
// (the snapshots add the caches back), and a thread's cache goes back to the
// pools when the thread ends.
class ThreadBlockCache {
 public:
  static constexpr int kDepth = 32;

  ThreadBlockCache() {
    SLockGuard guard(s_registryLock);
    m_next = s_registry;
    if (s_registry != nullptr) s_registry->m_previous = this;
    s_registry = this;
  }

  ~ThreadBlockCache() {
    for (int pool = 0; pool < kPools; ++pool) Flush(pool, m_counts[pool].load(std::memory_order_relaxed));
    m_ended = true;
    SLockGuard guard(s_registryLock);
    if (m_previous != nullptr) m_previous->m_next = m_next;
    if (m_next != nullptr) m_next->m_previous = m_previous;
    if (s_registry == this) s_registry = m_next;
  }

  ThreadBlockCache(const ThreadBlockCache&) = delete;
  ThreadBlockCache& operator=(const ThreadBlockCache&) = delete;

  // False once the thread's exit took the cache down: blocks freed later
  // (by other exit-time destructors) go straight to their pools.
  bool Usable() const { return !m_ended; }

  void* Take(int pool) {
    const uint32_t count = m_counts[pool].load(std::memory_order_relaxed);
    if (count == 0) return nullptr;
    m_counts[pool].store(count - 1, std::memory_order_relaxed);
    // The block under it comes next (see BucketCore::Pop).
    if (count > 1) __builtin_prefetch(m_blocks[pool][count - 2], 1);
    return m_blocks[pool][count - 1];
  }

  // Fills an empty cache of a pool with half its depth from the pool, under
  // one lock: a thread that allocates more than it frees (a step making
  // many objects the collector frees later) then takes the pool's lock once
  // per refill rather than once per block.
  void Refill(int pool);

  void Give(int pool, void* block) {
    uint32_t count = m_counts[pool].load(std::memory_order_relaxed);
    if (count == kDepth) {
      Flush(pool, kDepth / 2);
      count = m_counts[pool].load(std::memory_order_relaxed);
    }
    m_blocks[pool][count] = block;
    m_counts[pool].store(count + 1, std::memory_order_relaxed);
  }

  // Blocks of a pool sitting in every thread's cache.
  static uint32_t CachedEverywhere(int pool) {
    SLockGuard guard(s_registryLock);
    uint32_t total = 0;
    for (const ThreadBlockCache* cache = s_registry; cache != nullptr; cache = cache->m_next)
      total += cache->m_counts[pool].load(std::memory_order_relaxed);
    return total;
  }

 private:
  static constexpr int kPools = 8;

  // Hands the newest `count` blocks of a pool back to it.
  void Flush(int pool, uint32_t count);

  void* m_blocks[kPools][kDepth];
  std::atomic<uint32_t> m_counts[kPools] = {};
  ThreadBlockCache* m_next = nullptr;
  ThreadBlockCache* m_previous = nullptr;
  bool m_ended = false;

  static inline SLock s_registryLock;
  static inline ThreadBlockCache* s_registry = nullptr;
};

namespace {

thread_local ThreadBlockCache t_blockCache;

// The pool's place among the eight, smallest first; -1 for none of them.
int PoolIndexOf(const IBucket* bucket) {
  int index = 0;
  int found = -1;
  ForEachBucket([&](auto& candidate) {
    if (static_cast<const IBucket*>(&candidate) == bucket) found = index;
    ++index;
  });
  return found;
}

template <typename Visitor>
void WithPool(int pool, Visitor&& visit) {
  int index = 0;
  ForEachBucket([&](auto& candidate) {
    if (index++ == pool) visit(candidate);
  });
}

void* PoolAlloc(int pool, bool zero) {
  ThreadBlockCache& cache = t_blockCache;
  if (cache.Usable()) {
    void* block = cache.Take(pool);
    if (block == nullptr) {
      cache.Refill(pool);
      block = cache.Take(pool);
    }
    if (block != nullptr) {
      if (zero) {
        WithPool(pool, [&](auto& bucket) { std::memset(block, 0, bucket.GetSize()); });
      }
      return block;
    }
  }
  void* block = nullptr;
  WithPool(pool, [&](auto& bucket) { block = bucket.Alloc(zero); });
  return block;
}

// A pool's figures with the blocks resting in thread caches counted free.
template <typename Bucket>
typename Bucket::Snapshot CountsWithCaches(Bucket& bucket, int pool) {
  auto counts = bucket.Counts();
  const uint32_t cached = ThreadBlockCache::CachedEverywhere(pool);
  counts.used -= cached;
  counts.free += cached;
  return counts;
}

}  // namespace

void ThreadBlockCache::Refill(int pool) {
  const uint32_t held = m_counts[pool].load(std::memory_order_relaxed);
  if (held != 0) return;
  uint32_t got = 0;
  // Taken in pool order, then reversed, so the cache hands them out in the
  // order the pool would have.
  WithPool(pool, [&](auto& bucket) { got = bucket.AllocMany(m_blocks[pool], kDepth / 2); });
  for (uint32_t i = 0; i < got / 2; ++i) std::swap(m_blocks[pool][i], m_blocks[pool][got - 1 - i]);
  m_counts[pool].store(got, std::memory_order_relaxed);
}

void ThreadBlockCache::Flush(int pool, uint32_t count) {
  const uint32_t held = m_counts[pool].load(std::memory_order_relaxed);
  const uint32_t given = count < held ? count : held;
  WithPool(pool, [&](auto& bucket) { bucket.FreeMany(&m_blocks[pool][held - given], given); });
  m_counts[pool].store(held - given, std::memory_order_relaxed);
}

void MemoryManager::EnableBuckets(bool enable) { g_bucketsEnabled.store(enable); }

bool MemoryManager::BucketsEnabled() { return g_bucketsEnabled.load(); }

void* bucketAlloc(size_t n, bool zero) {
  if (!g_bucketsEnabled.load()) return nullptr;
  if (n > kLargestSmallBlock && n != kPageSizedBlock) return nullptr;
  if (n <= 8) return PoolAlloc(0, zero);
  if (n <= 16) return PoolAlloc(1, zero);
  if (n <= 32) return PoolAlloc(2, zero);
  if (n <= 64) return PoolAlloc(3, zero);
  if (n <= 128) return PoolAlloc(4, zero);
  if (n <= 256) return PoolAlloc(5, zero);
  if (n <= 512) return PoolAlloc(6, zero);
  if (n == kPageSizedBlock) return PoolAlloc(7, zero);
  dbg_csol->Output("shouldn't get here - size %d - %08x\n", int(n), unsigned(n));
  return nullptr;
}

bool bucketFree(void* p) {
  auto* bucket = static_cast<IBucket*>(globalPageListFindAddr(p));
  if (bucket == nullptr) return false;
  const int pool = PoolIndexOf(bucket);
  ThreadBlockCache& cache = t_blockCache;
  if (pool >= 0 && cache.Usable()) {
    cache.Give(pool, p);
  } else {
    bucket->Free(p);
  }
  return true;
}

size_t bucketSize(const void* p) {
  const auto* bucket = static_cast<const IBucket*>(globalPageListFindAddr(p));
  return bucket ? bucket->GetSize() : 0;
}

int64_t bucketFreeSize() {
  int64_t bytes = 0;
  int pool = 0;
  ForEachBucket([&](auto& bucket) {
    bytes += int64_t(CountsWithCaches(bucket, pool++).free) * int64_t(bucket.GetSize());
  });
  return bytes + kStackPageBytes * InterpreterStackPagesFreeCount();
}

bool bucketCheck(const char* text) {
  bool clean = true;
  ForEachBucket([&](auto& bucket) {
    if (!bucket.Check()) {
      dbg_csol->Output("bucketCheck %s: a free block of the %d-byte bucket lies outside its pages\n",
                       text ? text : "", int(bucket.GetSize()));
      clean = false;
    }
  });
  return clean;
}

void bucketCounts(BucketCounts out[8]) {
  int index = 0;
  ForEachBucket([&](auto& bucket) {
    const auto counts = CountsWithCaches(bucket, index);
    out[index++] = {uint32_t(bucket.GetSize()), counts.used, counts.free, counts.pages};
  });
}
