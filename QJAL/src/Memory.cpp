#include "QJAL/src/Memory.h"

#include <cstdlib>

#include "QJAL/src/QJAL.h"

namespace {

void* default_malloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

// The alignment is ignored: the system allocator already aligns for every
// sample type the library stores.
void* default_aligned_alloc(size_t, size_t size) { return default_malloc(size); }

void default_free(void* block) { std::free(block); }

}  // namespace

namespace qjal {

void* (*malloc)(size_t) = default_malloc;
void* (*aligned_alloc)(size_t, size_t) = default_aligned_alloc;
void (*free)(void*) = default_free;

void memory::init(const qjal_alloc_fns_t* fns) {
  qjal::malloc = fns ? fns->malloc : default_malloc;
  qjal::aligned_alloc = fns ? fns->aligned_alloc : default_aligned_alloc;
  qjal::free = fns ? fns->free : default_free;
}

}  // namespace qjal
