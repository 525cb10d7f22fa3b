// Allocation of decoded pixel buffers and other blocks handed across modules.
//
// Every decoded image leaves this module as a memory-manager block, so that
// whoever receives it (texture code, job callbacks) frees it the same way.
#pragma once

#include <cstddef>

namespace ImageMemory {

// A block of `size` bytes, zero-filled when `zero` is set; null for size 0.
void* Alloc(size_t size, bool zero = false);
// Releases a block from Alloc (null is ignored).
void Free(void* block);

}  // namespace ImageMemory
