#include "Files/Code/RefString.h"

#include <cstring>
#include <new>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/ValueThread.h"
#include "Files/Code/QJMemory.h"

namespace {
// A string comes into being and ends on the thread its values belong to;
// checked builds stop a worker that makes or drops one outside a private
// structure (ValueThread.h).
RefString* NewRecord(const char* text, uint32_t size) {
  VALUE_THREAD_CHECK();
  void* memory = QJAlloc(sizeof(RefString));
  RefString* record = static_cast<RefString*>(memory);
  record->m_thing = text;
  record->m_refCount = 1;
  record->m_size = size;
  record->m_keyHash = 0;
  return record;
}
}  // namespace

void _RefThing<char const*>::FreeRecord() {
  VALUE_THREAD_CHECK();
  if (!isConstant()) QJFree(const_cast<char*>(m_thing));
  m_thing = nullptr;
  m_size = 0;
  QJFree(this);
}

RefString* _RefThing<char const*>::CreateCopy(const char* text) {
  if (text == nullptr) return NewRecord(nullptr, 0);
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(QJAlloc(length + 1));
  std::memcpy(copy, text, length + 1);
  return NewRecord(copy, static_cast<uint32_t>(length) & ~REFSTRING_CONSTANT_BIT);
}

RefString* _RefThing<char const*>::Adopt(char* text, uint32_t length) {
  return NewRecord(text, length & ~REFSTRING_CONSTANT_BIT);
}

RefString* _RefThing<char const*>::CreateConstant(const char* text) {
  if (text == nullptr) return NewRecord(nullptr, 0);
  return NewRecord(text, static_cast<uint32_t>(std::strlen(text)) | REFSTRING_CONSTANT_BIT);
}
