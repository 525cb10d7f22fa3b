// Shape: array_create, array_copy, array_resize, array_push, array_pop,
// array_shift, array_insert and array_delete. Writes into an argument's array
// go to that array itself (made with its own owner current), never to a copy.
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/ArrayBuiltins.h"

namespace {

// Storage for length elements; new ones are zero bits (the number 0).
// Shrinking gives the memory back; growing leaves room for later appends.
void SetStorageLength(RefDynamicArrayOfRValue* array, int length) {
  // Runs only when shrinking. The dropped elements are freed while they are still inside the
  // storage, and each is set to undefined so that no slot keeps a freed value.
  for (int i = length; i < array->m_length; ++i) {
    FREE_RValue(&array->m_Array[i]);
    RValue_SetUndefined(&array->m_Array[i]);
  }
  // An unchanged length also takes this path, so the growth code below can rely on at least one
  // new slot.
  if (length <= array->m_length) {
    ARRAY_ShrinkStorage(array, length);
    array->m_length = length;
    return;
  }
  // Checked before any storage is reserved; on this error and the next the array keeps its old
  // length and contents.
  if (length > kMaxArrayLength) {
    QJError("array length %d is too large (an array holds at most %lld elements)", length,
            static_cast<long long>(kMaxArrayLength));
    return;
  }
  if (!ARRAY_Reserve(array, length)) {
    QJError("out of memory growing an array to %d elements", length);
    return;
  }
  // Only the new part is cleared: growing from 3 to 5 zeroes slots 3 and 4. The length is raised
  // last, once those slots hold valid values.
  std::memset(&array->m_Array[array->m_length], 0,
              sizeof(RValue) * static_cast<size_t>(length - array->m_length));
  array->m_length = length;
}

void F_ArrayCreate(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  if (count < 1) return;
  const int n = QJGetInt32(arguments, 0);
  if (n <= 0) return;
  if (count < 2) {
    SizeResultArray(array, n);
    return;
  }
  // Filled from the top down, so the first write gives the array its full length: n = 4 writes
  // slots 3, 2, 1, 0.
  for (int i = n - 1; i >= 0; --i) WriteArrayElement(array, i, &arguments[1]);
}

void F_ArrayCopy(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count != 5) {
    QJError("array_copy :: takes 5 arguments");
    return;
  }
  RefDynamicArrayOfRValue* dest = QJGetArray(arguments, 0, true);
  const double destIndex = QJGetReal(arguments, 1);
  RefDynamicArrayOfRValue* src = QJGetArray(arguments, 2);
  const double srcIndex = QJGetReal(arguments, 3);
  const double length = QJGetReal(arguments, 4);
  if (dest == nullptr || src == nullptr || src->m_length == 0) return;
  const IterationRange range = computeIterationValues(src->m_length, srcIndex, length);
  if (range.number == 0) return;
  double first = destIndex < 0 ? destIndex + dest->m_length : destIndex;
  // A negative destination index counts from the end: -2 on 5 elements gives 3, and -9 gives -4,
  // which becomes 0 here. Written as a negated test so that NaN becomes 0 too.
  if (!(first > 0)) first = 0;
  // The source range as it was before the call: copying within one array
  // must not read elements this call has already overwritten.
  std::vector<RValue> taken(static_cast<size_t>(range.number));
  // Slot k holds the k-th element in walk order, so a backward source range arrives reversed:
  // start 4, number 3 and step -1 take elements 4, 3 and 2.
  for (int k = 0; k < range.number; ++k) {
    COPY_RValue(&taken[static_cast<size_t>(k)], &src->m_Array[range.start + k * range.step]);
  }
  const int base = static_cast<int>(std::trunc(first));
  Setting<int64_t> owner(g_CurrentArrayOwner, dest->m_Owner);
  for (int k = range.number - 1; k >= 0; --k)
    WriteArrayElement(dest, base + k, &taken[static_cast<size_t>(k)]);
  // These are plain RValue copies that have to be freed by hand, so a return added after they are
  // taken would have to free them as well.
  for (RValue& value : taken) FREE_RValue(&value);
}

void F_ArrayResize(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  const int n = QJGetInt32(arguments, 1);
  if (array != nullptr) ResizeArray(array, n);
}

void F_ArrayPush(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  if (array == nullptr || count < 2) return;
  Setting<int64_t> owner(g_CurrentArrayOwner, array->m_Owner);
  // Remembered before the loop, because the first write goes to the highest new slot and changes
  // m_length.
  const int length = array->m_length;
  // Pushing two values (count 3) onto 3 elements writes given[2] to slot 4, then given[1] to slot
  // 3.
  for (int k = count - 2; k >= 0; --k) WriteArrayElement(array, length + k, &given[k + 1]);
}

void F_ArrayPop(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  if (array == nullptr || array->m_length == 0) return;
  RValue* last = &array->m_Array[array->m_length - 1];
  // The result takes the value before the slot is freed. The storage is not shrunk, only the
  // length; an empty or absent array leaves the result untouched.
  RValue_Assign(&result, last);
  FREE_RValue(last);
  RValue_SetUndefined(last);
  --array->m_length;
}

void F_ArrayShift(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  if (array == nullptr || array->m_length == 0) return;
  RValue_Assign(&result, &array->m_Array[0]);
  FREE_RValue(&array->m_Array[0]);
  const int rest = array->m_length - 1;
  // The elements move as raw bits, and their ownership moves with them, so only the old element 0
  // is freed. The last slot then still holds a duplicate of its neighbour's bits and must be
  // overwritten, not freed. The cost grows with the array's length.
  std::memmove(&array->m_Array[0], &array->m_Array[1], sizeof(RValue) * static_cast<size_t>(rest));
  RValue_SetUndefined(&array->m_Array[rest]);
  --array->m_length;
}

void F_ArrayInsert(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  if (count < 3) {
    QJError("array_insert :: takes at least 3 arguments.");
    return;
  }
  if (array == nullptr) return;
  const int k = count - 2;
  const int length = array->m_length;
  int index = QJGetInt32(given, 1);
  // With 4 elements, -1 becomes 3 and inserts before the last one, while -9 is held at -4 and
  // becomes 0. An index beyond the end is not pulled back.
  if (index < -length) index = -length;
  if (index < 0) index += length;
  SetStorageLength(array, length + k);
  // Opens a gap of k slots: with 4 elements, k = 2 and index 1, slots 1 to 3 move to 3 to 5. The
  // old bits left in the gap now belong to the moved elements, so they are zeroed; otherwise the
  // writes below could free values still in use.
  if (index < length) {
    std::memmove(&array->m_Array[index + k], &array->m_Array[index],
                 sizeof(RValue) * static_cast<size_t>(length - index));
    std::memset(&array->m_Array[index], 0, sizeof(RValue) * static_cast<size_t>(k));
  }
  Setting<int64_t> owner(g_CurrentArrayOwner, array->m_Owner);
  for (int v = k - 1; v >= 0; --v) WriteArrayElement(array, index + v, &given[v + 2]);
}

void F_ArrayDelete(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  RefDynamicArrayOfRValue* array = QJGetArray(arguments, 0, true);
  if (count < 3) {
    QJError("array_delete :: takes 3 arguments.");
    return;
  }
  const double index = QJGetReal(given, 1);
  const double number = QJGetReal(given, 2);
  if (array == nullptr || array->m_length == 0) return;
  const IterationRange range = computeIterationValues(array->m_length, index, number);
  // A backward range is turned into its lowest index: start 4 and number 3 cover 4, 3 and 2, so
  // first is 4 - 3 + 1 = 2.
  const int first = range.step > 0 ? range.start : range.start - range.number + 1;
  const int n = range.number;
  if (n <= 0) return;
  // Must come before the move, which overwrites these slots without freeing them.
  for (int i = first; i < first + n; ++i) FREE_RValue(&array->m_Array[i]);
  const int after = array->m_length - (first + n);
  std::memmove(&array->m_Array[first], &array->m_Array[first + n],
               sizeof(RValue) * static_cast<size_t>(after));
  // Deleting 3 of 6 elements from index 2 moves slot 5 to slot 2, then clears slots 3 to 5. They
  // are cleared and not freed, because their values were either freed above or moved down. Unlike
  // a resize, this gives no storage back.
  std::memset(&array->m_Array[array->m_length - n], 0, sizeof(RValue) * static_cast<size_t>(n));
  array->m_length -= n;
}

}  // namespace

// The resize for callers outside this file as well as for array_resize: a negative length counts
// as 0 and empties the array.
bool ResizeArray(RefDynamicArrayOfRValue* array, int n) {
  SetStorageLength(array, n > 0 ? n : 0);
  return true;
}

void AddArrayShapeFunctions() {
  Function_Add("array_create", F_ArrayCreate, -1, true);
  Function_Add("array_copy", F_ArrayCopy, 5, true);
  Function_Add("array_resize", F_ArrayResize, 2, true);
  Function_Add("array_push", F_ArrayPush, -1, true);
  Function_Add("array_pop", F_ArrayPop, 1, true);
  Function_Add("array_shift", F_ArrayShift, 1, true);
  Function_Add("array_insert", F_ArrayInsert, -1, true);
  Function_Add("array_delete", F_ArrayDelete, 3, true);
}
