// Array records: allocation through their collected holder, and the copy a
// write makes under copy-on-write.
#include <cstring>

#include "Files/Code/ContextStack.h"
#include "Files/Code/GCArrayThing.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ValueSizeLimits.h"

bool g_fCopyOnWriteEnabled = true;
int64_t g_CurrentArrayOwner = 0;

RefDynamicArrayOfRValue* ARRAY_RefAlloc() {
  auto* holder = new GCArrayThing();
  RefDynamicArrayOfRValue* array = holder->m_pArray;
  if (g_fCopyOnWriteEnabled) {
    array->m_refCount = 1;
    array->m_Owner = 0;
  }
  return array;
}

RefDynamicArrayOfRValue* ARRAY_RefAlloc(int32_t length) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  if (length > 0 && length <= GCArrayThing::kInlineElements) {
    // The holder's own cells, zero bits from its construction.
    array->m_Array = static_cast<GCArrayThing*>(array->m_pOwner)->m_inline;
    array->m_length = length;
    array->m_capacity = GCArrayThing::kInlineElements;
  } else if (length > 0) {
    array->m_Array = static_cast<RValue*>(QJAlloc(sizeof(RValue) * static_cast<size_t>(length)));
    std::memset(array->m_Array, 0, sizeof(RValue) * static_cast<size_t>(length));
    array->m_length = length;
    array->m_capacity = length;
  }
  return array;
}

namespace {
// Storage of capacity elements outside the holder, holding the elements the
// holder's cells held (moved, not copied: the counts stay as they are).
// False when refused; the array is then unchanged.
bool MoveOutOfHolder(RefDynamicArrayOfRValue* array, int64_t capacity) {
  auto* storage = static_cast<RValue*>(QJAlloc(sizeof(RValue) * static_cast<size_t>(capacity)));
  if (storage == nullptr) return false;
  RValue* cells = array->m_Array;
  std::memcpy(static_cast<void*>(storage), cells, sizeof(RValue) * static_cast<size_t>(array->m_length));
  // The cells keep no stale references behind.
  std::memset(static_cast<void*>(cells), 0, sizeof(RValue) * GCArrayThing::kInlineElements);
  array->m_Array = storage;
  array->m_capacity = static_cast<int32_t>(capacity);
  return true;
}
}  // namespace

namespace {
int64_t g_arrayLengthLimit = kMaxArrayLength;
}  // namespace

int64_t ARRAY_LengthLimit() { return g_arrayLengthLimit; }

void ARRAY_SetLengthLimit(int64_t length) {
  g_arrayLengthLimit = length < 0 || length > kMaxArrayLength ? kMaxArrayLength : length;
}

bool ARRAY_Reserve(RefDynamicArrayOfRValue* array, int64_t length) {
  if (length <= array->m_capacity) return true;
  if (length > ARRAY_LengthLimit()) return false;
  // Half again as much as now: a run of appends reallocates (and may copy)
  // the storage only logarithmically often.
  const int64_t held = array->m_capacity > array->m_length ? array->m_capacity : array->m_length;
  int64_t capacity = held + held / 2;
  if (capacity < 4) capacity = 4;
  if (capacity > ARRAY_LengthLimit()) capacity = ARRAY_LengthLimit();
  if (capacity < length) capacity = length;
  if (ARRAY_StorageInHolder(array)) {
    // The holder's cells cannot be reallocated: the elements move out.
    if (MoveOutOfHolder(array, capacity)) return true;
    return capacity > length && MoveOutOfHolder(array, length);
  }
  void* grown = QJRealloc(array->m_Array, sizeof(RValue) * static_cast<size_t>(capacity));
  if (grown == nullptr && capacity > length) {
    capacity = length;
    grown = QJRealloc(array->m_Array, sizeof(RValue) * static_cast<size_t>(capacity));
  }
  if (grown == nullptr) return false;
  array->m_Array = static_cast<RValue*>(grown);
  array->m_capacity = static_cast<int32_t>(capacity);
  return true;
}

bool ARRAY_ShrinkStorage(RefDynamicArrayOfRValue* array, int32_t length) {
  if (ARRAY_StorageInHolder(array)) {
    // The holder's cells stay (they cost nothing apart from the holder);
    // none for 0 as with any storage.
    if (length <= 0) {
      array->m_Array = nullptr;
      array->m_capacity = 0;
    }
    return true;
  }
  if (length <= 0) {
    QJFree(array->m_Array);
    array->m_Array = nullptr;
    array->m_capacity = 0;
    return true;
  }
  void* kept = QJRealloc(array->m_Array, sizeof(RValue) * static_cast<size_t>(length));
  if (kept == nullptr) return false;
  array->m_Array = static_cast<RValue*>(kept);
  array->m_capacity = length;
  return true;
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
