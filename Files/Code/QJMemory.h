// Runtime memory for the value model: texts, string records, builders.
#pragma once

#include <cstddef>

void* QJAlloc(size_t size);
// The part past the old contents comes zeroed.
void* QJRealloc(void* block, size_t size);
void QJFree(void* block);

// A copy of text in runtime memory (null for null); free with QJStrFree.
char* QJStrDup(const char* text);
void QJStrFree(char* text);
size_t QJstrnlen(const char* text, size_t maximum);

// Frees a runtime block when it goes out of scope (also when a script error
// unwinds through).
class QJScopedBlock {
 public:
  explicit QJScopedBlock(char** block) : m_block(block) {}
  ~QJScopedBlock() { QJFree(*m_block); }
  QJScopedBlock(const QJScopedBlock&) = delete;
  QJScopedBlock& operator=(const QJScopedBlock&) = delete;

 private:
  char** m_block;
};
