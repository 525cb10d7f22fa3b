/*
 * Builds script arrays from variadic arguments and appends to existing ones: builders size the
 * array first and fill its cells directly, while appends go through the general element write.
 */
#include "Files/Code/ArrayBuild.h"

#include <cstdarg>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"

namespace {

RefDynamicArrayOfRValue* NewBuiltArray(RValue* result, int count) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count > 0 ? count : 0);
  // A later write under this same token needs no private copy.
  array->m_Owner = g_CurrentArrayOwner;
  RValue_SetArray(result, array);
  return array;
}

}  // namespace

void CreateArray(RValue* result, int count, ...) {
  RefDynamicArrayOfRValue* array = NewBuiltArray(result, count);
  va_list numbers;
  va_start(numbers, count);
  // Pass 1.0, not 1: va_arg converts nothing.
  for (int i = 0; i < count; ++i) RValue_SetReal(&array->m_Array[i], va_arg(numbers, double));
  va_end(numbers);
}

void CreateArrayValOrString(RValue* result, int count, ...) {
  RefDynamicArrayOfRValue* array = NewBuiltArray(result, count);
  va_list pairs;
  va_start(pairs, count);
  for (int i = 0; i < count; ++i) {
    // Both halves are read even if one goes unused, keeping the next pair aligned.
    const double number = va_arg(pairs, double);
    const char* text = va_arg(pairs, const char*);
    if (text != nullptr)
      QJCreateString(&array->m_Array[i], text);
    else
      RValue_SetReal(&array->m_Array[i], number);
  }
  va_end(pairs);
}

void AddRValueToArray(RefDynamicArrayOfRValue* array, RValue* value) {
  if (array == nullptr || value == nullptr) return;
  // Through the element write, which grows the storage and tells the
  // collector that the array's holder now refers to what the value holds.
  RValue view;
  RValue_SetArray(&view, array);
  // Writing one past the end grows the array: length 3 stores at index 3 and becomes 4. No
  // copy-on-write happens here, so other holders see the new element.
  SET_RValue_Array(&view, value, nullptr, array->m_length);
}

void AddRValueToArray(RValue* array, RValue* value) {
  if (array == nullptr || value == nullptr || array->Kind() != VALUE_ARRAY) return;
  AddRValueToArray(array->pRefArray, value);
}

int32_t ArrayGetLength(const RValue* value) {
  // An empty array gives 0, not -1.
  if (value == nullptr || value->Kind() != VALUE_ARRAY || value->pRefArray == nullptr) return -1;
  return value->pRefArray->m_length;
}
