// The sorted list of every bucket page, so a freed pointer finds its pool by
// binary search.

#include <cstdlib>
#include <cstring>

#include "Files/Base/MemoryBucket.h"
#include "Files/Base/MemoryManager.h"
#include "Platform/Thread.h"

namespace {

struct PageRange {
  const uint8_t* first;
  const uint8_t* last;
};

SLock g_pagesLock;
PageRange* g_pages = nullptr;
size_t g_bucketNumPages = 0;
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

void addPageToGlobalPageList(void* first, void* last) {
  SLockGuard guard(g_pagesLock);
  if (g_bucketNumPages + 1 >= pagedata_size) {
    const size_t capacity = pagedata_size == 0 ? kInitialPageCapacity : pagedata_size * 3 / 2;
    auto* grown = static_cast<PageRange*>(std::realloc(g_pages, capacity * sizeof(PageRange)));
    if (grown == nullptr) std::abort();  // a page nobody can find would corrupt every later free
    g_pages = grown;
    pagedata_size = capacity;
  }
  size_t at = 0;
  while (at < g_bucketNumPages && g_pages[at].first <= first) ++at;
  std::memmove(g_pages + at + 1, g_pages + at, (g_bucketNumPages - at) * sizeof(PageRange));
  g_pages[at] = {static_cast<const uint8_t*>(first), static_cast<const uint8_t*>(last)};
  ++g_bucketNumPages;
}

void* globalPageListFindAddr(const void* p) {
  if (p == nullptr) return nullptr;
  SLockGuard guard(g_pagesLock);
  const long index = FindPage(p);
  if (index < 0) return nullptr;
  const auto* header = reinterpret_cast<const BucketPageHeader*>(g_pages[index].first);
  return header->owner;
}
