/*
 * Routes the runtime's block and text allocations through MemoryManager, with null accepted where
 * a block is freed or a text is copied or measured.
 */
#include "Files/Code/QJMemory.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"

void* QJAlloc(size_t size) { return MemoryManager::Alloc(size, __FILE__, __LINE__, false); }

void* QJRealloc(void* block, size_t size) {
  return MemoryManager::ReAlloc(block, size, __FILE__, __LINE__, true);
}

void QJFree(void* block) {
  if (block != nullptr) MemoryManager::Free(block);
}

char* QJStrDup(const char* text) {
  if (text == nullptr) return nullptr;
  // The extra byte carries the terminator: "abc" takes 4 bytes.
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(QJAlloc(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

void QJStrFree(char* text) { QJFree(text); }

size_t QJstrnlen(const char* text, size_t maximum) { return text == nullptr ? 0 : strnlen(text, maximum); }
