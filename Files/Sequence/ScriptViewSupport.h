// What the property handlers of sequences, tracks, keyframes, keys and
// evaluation nodes share: reading the element index a script gave, the
// array results, and the checks of arrays a script assigns. Internal to the
// sequence module.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/Conversions.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Variable/VariableAccess.h"

namespace seqview {

// The handler's object when it is of that object kind, else null.
template <typename T, int32_t Kind>
T* ObjectOf(CInstance* self) {
  auto* object = reinterpret_cast<QJObjectBase*>(self);
  return object != nullptr && object->m_kind == Kind ? static_cast<T*>(object) : nullptr;
}

// Whether the script gave an element index (the property machinery passes
// -2147483648 for the whole property).
inline bool HasIndex(const RValue* index) {
  if (index == nullptr) return false;
  const uint32_t kind = index->Kind();
  if (kind == VALUE_INT64) return index->v64 != int64_t(ARRAY_INDEX_NO_INDEX);
  if (kind == VALUE_INT32) return index->v32 != ARRAY_INDEX_NO_INDEX;
  return true;
}

// The index as an int32; an int64 outside the int32 range reads as -1 (out
// of every range) instead of wrapping into one.
inline int32_t IndexValue(const RValue* index) {
  if (index->Kind() == VALUE_INT64) {
    const int64_t at = index->v64;
    return at < INT32_MIN || at > INT32_MAX ? -1 : int32_t(at);
  }
  return INT32_RValue(index);
}

// False (with the error raised) when a scalar property is given an index.
inline bool RefuseIndex(const RValue* index) {
  if (!HasIndex(index)) return true;
  QJError("trying to index a property which is not an array");
  return false;
}

inline void SetReal(RValue& result, double number) {
  FREE_RValue(&result);
  RValue_SetReal(&result, number);
}

inline void SetInt32(RValue& result, int32_t number) {
  FREE_RValue(&result);
  RValue_SetInt32(&result, number);
}

inline void SetText(RValue& result, const char* text) {
  FREE_RValue(&result);
  QJCreateString(&result, text);
}

// The object as an object value, or the real -1 when there is none.
inline void SetObjectOrMinusOne(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  if (object != nullptr) {
    RValue_SetObject(&result, object);
  } else {
    RValue_SetReal(&result, -1.0);
  }
}

// A new array of count elements for the result, each filled by fill(i, cell).
template <typename Fill>
void SetNewArray(RValue& result, int count, Fill fill) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(count);
  array->m_Owner = g_CurrentArrayOwner;
  for (int i = 0; i < count; ++i) fill(i, &array->m_Array[i]);
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
}

// The getter of an array property of objects: the whole list (objectAt(i)
// for i below count) or, with an index, one element of it.
template <typename At>
void GetObjectList(RValue& result, const RValue* index, int count, At objectAt) {
  if (HasIndex(index)) {
    const int32_t at = IndexValue(index);
    if (at < 0 || at >= count) {
      QJError("trying to access index %d from an array with %d elements", at, count);
      return;
    }
    FREE_RValue(&result);
    RValue_SetObject(&result, objectAt(at));
    return;
  }
  SetNewArray(result, count, [&](int i, RValue* cell) { RValue_SetObject(cell, objectAt(i)); });
}

// GetObjectList over a list linked through `next`, from `first`.
template <typename Node>
void GetLinkedObjectList(RValue& result, const RValue* index, Node* first) {
  std::vector<Node*> nodes;
  for (Node* node = first; node != nullptr; node = node->next) nodes.push_back(node);
  GetObjectList(result, index, int(nodes.size()), [&](int i) { return nodes[size_t(i)]; });
}

// The array a script assigns to a list property: null when the value is not
// an array (the assignment is then ignored) or when the array has elements
// but no storage (the error is then raised).
inline const RefDynamicArrayOfRValue* AssignedArray(const RValue& value, const char* property, bool* failed) {
  *failed = false;
  if (value.Kind() != VALUE_ARRAY || value.pRefArray == nullptr) return nullptr;
  const RefDynamicArrayOfRValue* array = value.pRefArray;
  if (array->m_length >= 1 && array->m_Array == nullptr) {
    QJError("Invalid array passed to %s property", property);
    *failed = true;
    return nullptr;
  }
  return array;
}

inline int ArrayLength(const RefDynamicArrayOfRValue* array) {
  return array != nullptr && array->m_Array != nullptr && array->m_length > 0 ? array->m_length : 0;
}

// The element's object when it is an object value of that kind, else null.
inline QJObjectBase* ObjectOfKind(const RValue& value, int32_t kind) {
  if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr || value.pObj->m_kind != kind) return nullptr;
  return value.pObj;
}

// An array value with storage and exactly count elements, else null.
inline const RValue* FixedArray(const RValue& value, int count) {
  if (value.Kind() != VALUE_ARRAY || value.pRefArray == nullptr) return nullptr;
  const RefDynamicArrayOfRValue* array = value.pRefArray;
  if (array->m_Array == nullptr || array->m_length != count) return nullptr;
  return array->m_Array;
}

// The low 8 bits of the whole part of fraction x 255 (a NaN or a value
// outside the int range gives 0 rather than an undefined conversion).
inline uint32_t ColourByte(double fraction) {
  const double scaled = fraction * 255.0;
  if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
  return uint32_t(int32_t(scaled)) & 0xFFu;
}

}  // namespace seqview
