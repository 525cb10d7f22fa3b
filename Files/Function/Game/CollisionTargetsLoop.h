// The array walk of ForEachCollisionTarget (CollisionTargets.h).
#pragma once

#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"

// Hands a lone value straight to visit and walks an array one level deep, ending at the first
// true; a null or empty array gives false without a visit.
template <class Visit>
bool ForEachCollisionTarget(RValue* value, const char* errorFormat, Visit visit) {
  if (value->Kind() != VALUE_ARRAY) return visit(ReadCollisionTarget(value, errorFormat));
  RefDynamicArrayOfRValue* array = value->pRefArray;
  for (int i = 0; array != nullptr && array->m_Array != nullptr && i < array->m_length; ++i) {
    if (visit(ReadCollisionTarget(&array->m_Array[i], errorFormat))) return true;
  }
  return false;
}
