// The sorted list of every bucket page, so a freed pointer finds its pool by
// binary search. Every free looks here while pages are added rarely, so
// look-ups share the lock and only insertion takes it exclusively.

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Files/Base/MemoryBucket.h"
#include "Files/Base/MemoryManager.h"

namespace {

struct PageRange {
  const uint8_t* first;
  const uint8_t* last;
};

pthread_rwlock_t g_pagesLock = PTHREAD_RWLOCK_INITIALIZER;
PageRange* g_pages = nullptr;
size_t g_bucketNumPages = 0;
// Lets look-ups skip the lock while no page exists (pools off).
std::atomic<bool> g_anyPage{false};
size_t pagedata_size = 0;

constexpr size_t kInitialPageCapacity = 16;

// Index of the page holding p, or -1. Caller holds g_pagesLock.
long FindPage(const void* p) {
  const auto* address = static_cast<const uint8_t*>(p);
  size_t low = 0;
  size_t high = g_bucketNumPages;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (address < g_pages[middle].first) {
      high = middle;
    } else if (address > g_pages[middle].last) {
      low = middle + 1;
    } else {
      return long(middle);
    }
  }
  return -1;
}

}  // namespace

bool addPageToGlobalPageList(void* first, void* last) {
  pthread_rwlock_wrlock(&g_pagesLock);
  if (g_bucketNumPages + 1 >= pagedata_size) {
    const size_t capacity = pagedata_size == 0 ? kInitialPageCapacity : pagedata_size * 3 / 2;
    auto* grown = static_cast<PageRange*>(std::realloc(g_pages, capacity * sizeof(PageRange)));
    if (grown == nullptr) {
      pthread_rwlock_unlock(&g_pagesLock);
      return false;
    }
    g_pages = grown;
    pagedata_size = capacity;
  }
  size_t at = 0;
  while (at < g_bucketNumPages && g_pages[at].first <= first) ++at;
  std::memmove(g_pages + at + 1, g_pages + at, (g_bucketNumPages - at) * sizeof(PageRange));
  g_pages[at] = {static_cast<const uint8_t*>(first), static_cast<const uint8_t*>(last)};
  ++g_bucketNumPages;
  g_anyPage.store(true);
  pthread_rwlock_unlock(&g_pagesLock);
  return true;
}

namespace {

// The pages this thread found last. Pages are never given back, so an entry
// never goes stale; a hit answers without touching the shared lock, whose
// count every thread would otherwise write on each free.
constexpr int kCachedPages = 8;
struct CachedPage {
  const uint8_t* first;
  const uint8_t* last;
  void* owner;
};
thread_local CachedPage t_pageCache[kCachedPages] = {};
thread_local int t_pageCacheNext = 0;

}  // namespace

void* globalPageListFindAddr(const void* p) {
  if (p == nullptr || !g_anyPage.load(std::memory_order_relaxed)) return nullptr;
  const auto* address = static_cast<const uint8_t*>(p);
  for (const CachedPage& page : t_pageCache) {
    if (address >= page.first && address <= page.last && page.owner != nullptr) return page.owner;
  }
  pthread_rwlock_rdlock(&g_pagesLock);
  const long index = FindPage(p);
  const PageRange range = index < 0 ? PageRange{nullptr, nullptr} : g_pages[index];
  pthread_rwlock_unlock(&g_pagesLock);
  if (range.first == nullptr) return nullptr;
  void* owner = reinterpret_cast<const BucketPageHeader*>(range.first)->owner;
  t_pageCache[t_pageCacheNext] = {range.first, range.last, owner};
  t_pageCacheNext = (t_pageCacheNext + 1) % kCachedPages;
  return owner;
}
