/*
 * Forwards to the memory manager, recording this file as the place of each allocation.
 */
#include "Files/Graphics/ImageMemory.h"

#include "Files/Base/MemoryManager.h"

namespace ImageMemory {

void* Alloc(size_t size, bool zero) { return MemoryManager::Alloc(size, __FILE__, __LINE__, zero); }

void Free(void* block) {
  if (block) MemoryManager::Free(block);
}

}  // namespace ImageMemory
