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
RefString* NewRecord(void* memory, const char* text, uint32_t size) {
  VALUE_THREAD_CHECK();
  RefString* record = static_cast<RefString*>(memory);
  record->m_thing = text;
  record->m_refCount = 1;
  record->m_size = size;
  record->m_keyHash = 0;
  return record;
}

// A record whose text lives elsewhere. Its block is one byte longer than
// the record, so no other block can start right after the record: a text
// there is the record's own (CreateCopy).
RefString* NewRecord(const char* text, uint32_t size) {
  return NewRecord(QJAlloc(sizeof(RefString) + 1), text, size);
}

const char* TextInBlockOf(const RefString* record) {
  return reinterpret_cast<const char*>(record) + sizeof(RefString);
}
}  // namespace

void _RefThing<char const*>::FreeRecord() {
  VALUE_THREAD_CHECK();
  if (!isConstant() && m_thing != TextInBlockOf(this)) QJFree(const_cast<char*>(m_thing));
  m_thing = nullptr;
  m_size = 0;
  QJFree(this);
}

// The copy goes right after the record, in one block: whatever reads the
// text reads the record first (a compare, a map key, a draw) and then finds
// the text beside it rather than with a load from elsewhere; and one block
// to make and free instead of two.
RefString* _RefThing<char const*>::CreateCopy(const char* text) {
  if (text == nullptr) return NewRecord(nullptr, 0);
  const size_t length = std::strlen(text);
  void* memory = QJAlloc(sizeof(RefString) + length + 1);
  char* copy = static_cast<char*>(memory) + sizeof(RefString);
  std::memcpy(copy, text, length + 1);
  return NewRecord(memory, copy, static_cast<uint32_t>(length) & ~REFSTRING_CONSTANT_BIT);
}

RefString* _RefThing<char const*>::Adopt(char* text, uint32_t length) {
  return NewRecord(text, length & ~REFSTRING_CONSTANT_BIT);
}

RefString* _RefThing<char const*>::CreateConstant(const char* text) {
  if (text == nullptr) return NewRecord(nullptr, 0);
  return NewRecord(text, static_cast<uint32_t>(std::strlen(text)) | REFSTRING_CONSTANT_BIT);
}
