// Allocation hooks. Blocks from both allocators start zero-filled.
#pragma once

#include <cstddef>

struct qjal_alloc_fns_t;

namespace qjal {

extern void* (*malloc)(size_t size);
extern void* (*aligned_alloc)(size_t alignment, size_t size);
extern void (*free)(void* block);

namespace memory {
void init(const qjal_alloc_fns_t* fns);  // copies without checks; null = defaults
}

}  // namespace qjal
