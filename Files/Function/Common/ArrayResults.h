// Arrays the array built-ins make and write: views of a record, new result
// arrays owned by the current array owner, element writes, and result arrays
// sized once and trimmed to what was kept.
#pragma once

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/RefArray.h"
#include "Files/Function/Math/ArrayBuiltins.h"

// An array value viewing the record (no count of its own).
inline RValue ArrayRecordView(RefDynamicArrayOfRValue* array) {
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

// result becomes a new empty array owned by the current array owner.
inline RefDynamicArrayOfRValue* NewResultArray(RValue& result) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  array->m_Owner = g_CurrentArrayOwner;
  FREE_RValue(&result);
  result = ArrayRecordView(array);  // the record's first count is the result's
  return array;
}

// The element write: a counted copy of value at index, growing the array.
inline void WriteArrayElement(RefDynamicArrayOfRValue* array, int index, RValue* value) {
  RValue view = ArrayRecordView(array);
  SET_RValue_Array(&view, value, nullptr, index);
}

// Gives a result array room for number elements at once (the last written
// with the number 0); TrimResultArray later drops those not used.
inline void SizeResultArray(RefDynamicArrayOfRValue* array, int number) {
  if (number <= 0) return;
  RValue zero;
  RValue_SetReal(&zero, 0);
  WriteArrayElement(array, number - 1, &zero);
}

inline void TrimResultArray(RefDynamicArrayOfRValue* array, int kept) {
  if (kept < array->m_length) ResizeArray(array, kept);
}

// Whether index names an element of the array's storage as it is now.
inline bool ArrayHoldsIndex(const RefDynamicArrayOfRValue* array, int index) {
  return array->m_Array != nullptr && index >= 0 && index < array->m_length;
}

// Visits start, start + step, ... for the range's number of elements while
// visit(index) answers true. The range was fixed from the length before the
// first visit; a walk whose array shrank or was emptied meanwhile ends at the
// first index outside the storage as it is now.
template <typename Visit>
void WalkArrayRange(const RefDynamicArrayOfRValue* array, const IterationRange& range, Visit visit) {
  for (int k = 0, index = range.start; k < range.number; ++k, index += range.step) {
    if (!ArrayHoldsIndex(array, index) || !visit(index)) return;
  }
}
