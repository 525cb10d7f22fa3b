/*
 * Defines the interpreter's stack block pool and recognises its blocks by the owner of their page.
 */
#include "Files/Base/InterpreterStackPages.h"

#include "Files/Base/MemoryManager.h"

InterpreterStackPool stackPages;

bool InterpreterStackPagesOwns(const void* block) {
  return globalPageListFindAddr(block) == static_cast<IBucket*>(&stackPages);
}

int64_t InterpreterStackPagesFreeCount() { return stackPages.Counts().free; }
