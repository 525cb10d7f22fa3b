// Where CHashMap's element arrays come from: the runner's memory manager.
// Kept in one place so the source of the memory can change without touching
// the map.
#pragma once

#include <cstddef>

#include "Files/Base/MemoryManager.h"

namespace hashmap_storage {

// A zero-filled array of `count` elements (all reading as empty).
template <typename Element>
Element* AllocateElements(int count) {
  return static_cast<Element*>(
      MemoryManager::Alloc(static_cast<size_t>(count) * sizeof(Element), __FILE__, __LINE__, true));
}

template <typename Element>
void FreeElements(Element* elements) {
  MemoryManager::Free(elements, false);
}

}  // namespace hashmap_storage
