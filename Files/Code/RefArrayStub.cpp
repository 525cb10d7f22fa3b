// Replaced when arrays and their collected holder land: records have no
// holder object and live until ARRAY_StubFreeAll, the collector's stand-in.
#include "Files/Code/RefArrayStub.h"

#include <cstring>
#include <vector>

#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"

// Starts on: while it is set, a new record begins with one copy-on-write count and
// CopyRefArrayAndUnref takes one back from its source. Switching it between those two calls would
// leave the counts uneven.
bool g_fCopyOnWriteEnabled = true;
int64_t g_CurrentArrayOwner = 0;

namespace {
// The list is a local static, built on first use, so a record may be made even while other statics
// are still being set up.
std::vector<RefDynamicArrayOfRValue*>& Made() {
  static std::vector<RefDynamicArrayOfRValue*> made;
  return made;
}
}  // namespace

RefDynamicArrayOfRValue* ARRAY_RefAlloc() { return ARRAY_RefAlloc(0); }

RefDynamicArrayOfRValue* ARRAY_RefAlloc(int32_t length) {
  auto* array = static_cast<RefDynamicArrayOfRValue*>(QJAlloc(sizeof(RefDynamicArrayOfRValue)));
  std::memset(array, 0, sizeof(*array));
  if (g_fCopyOnWriteEnabled) array->m_refCount = 1;
  if (length > 0) {
    array->m_Array = static_cast<RValue*>(QJAlloc(sizeof(RValue) * static_cast<size_t>(length)));
    // The zero fill makes each element a valid number 0 before RValue_Assign writes over it or
    // ARRAY_StubFreeAll releases it.
    std::memset(array->m_Array, 0, sizeof(RValue) * static_cast<size_t>(length));
    array->m_length = length;
  }
  Made().push_back(array);
  return array;
}

RefDynamicArrayOfRValue* CopyRefArrayAndUnref(RefDynamicArrayOfRValue* array, int64_t owner, int32_t first,
                                              int32_t count) {
  if (array == nullptr) return nullptr;
  if (count == 0x7FFFFFFF) count = array->m_length;
  RefDynamicArrayOfRValue* copy = ARRAY_RefAlloc(count);
  copy->m_Owner = owner;
  for (int32_t i = 0; i < count; ++i) RValue_Assign(&copy->m_Array[i], &array->m_Array[first + i]);
  // A count that reaches 0 here frees nothing: the source stays in the list of Made() until
  // ARRAY_StubFreeAll.
  if (g_fCopyOnWriteEnabled) --array->m_refCount;
  return copy;
}

void ARRAY_StubFreeAll() {
  std::vector<RefDynamicArrayOfRValue*> made;
  // The list is emptied before any release, so this loop walks a private list that nothing else
  // can grow or shorten.
  made.swap(Made());
  for (RefDynamicArrayOfRValue* array : made) {
    for (int32_t i = 0; i < array->m_length; ++i) FREE_RValue(&array->m_Array[i]);
  }
  // Memory goes in a second pass because an element may be an array value pointing at another
  // record in the list; every record has to stay readable until all elements are released.
  for (RefDynamicArrayOfRValue* array : made) {
    QJFree(array->m_Array);
    QJFree(array);
  }
}
