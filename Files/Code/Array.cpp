// Array records: allocation through their collected holder, and the copy a
// write makes under copy-on-write.
#include <cstring>

#include "Files/Code/ContextStack.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"

bool g_fCopyOnWriteEnabled = true;
int64_t g_CurrentArrayOwner = 0;

RefDynamicArrayOfRValue* ARRAY_RefAlloc() {
  auto* holder = new GCArrayThing();
  RefDynamicArrayOfRValue* array = holder->m_pArray;
  array->m_pOwner = holder;
  if (g_fCopyOnWriteEnabled) {
    array->m_refCount = 1;
    array->m_Owner = 0;
  }
  return array;
}

RefDynamicArrayOfRValue* ARRAY_RefAlloc(int32_t length) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  if (length > 0) {
    array->m_Array = static_cast<RValue*>(QJAlloc(sizeof(RValue) * static_cast<size_t>(length)));
    std::memset(array->m_Array, 0, sizeof(RValue) * static_cast<size_t>(length));
    array->m_length = length;
  }
  return array;
}

RefDynamicArrayOfRValue* CopyRefArrayAndUnref(RefDynamicArrayOfRValue* array, int64_t owner, int32_t first,
                                              int32_t count) {
  if (array == nullptr) return nullptr;
  if (count == 0x7FFFFFFF) count = array->m_length;
  RefDynamicArrayOfRValue* copy = ARRAY_RefAlloc(count);
  copy->m_Owner = owner;
  {
    ContextStackScope scope(copy->m_pOwner);
    for (int32_t i = 0; i < count; ++i) RValue_Assign(&copy->m_Array[i], &array->m_Array[first + i]);
  }
  if (g_fCopyOnWriteEnabled) --array->m_refCount;
  return copy;
}
