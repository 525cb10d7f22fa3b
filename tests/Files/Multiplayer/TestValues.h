// Script values made as scripts make them, for the rollback suites.
#pragma once

#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SharedPrototypes.h"

namespace rollback_test {

inline RValue Struct() {
  RValue value;
  QJSetInstance(&value);
  JS_GenericObjectConstructor(value, nullptr, nullptr, 0, nullptr);
  return value;
}

inline RValue Number(double n) {
  RValue value;
  RValue_SetReal(&value, n);
  return value;
}

// A string value. QJCreateString releases what its destination held first, so
// the destination starts as a number: stack garbage that happened to look like
// a string would have its "record" counted down, wherever it pointed.
inline RValue Text(const char* text) {
  RValue value = Number(0);
  QJCreateString(&value, text);
  return value;
}

inline RValue Ref(uint32_t type, int32_t id) {
  RValue value;
  RValue_SetRef(&value, type, id);
  return value;
}

// An array of `length` numbers 0, 1, 2 ...
inline RValue Array(int length) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(length);
  array->m_refCount = 1;
  for (int i = 0; i < length; ++i) RValue_SetReal(&array->m_Array[i], i);
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

// Sets the member and releases the caller's value.
inline void Set(QJObjectBase* object, const char* name, RValue value) {
  object->Add(name, value, 0);
  FREE_RValue(&value);
}

inline RValue* Get(QJObjectBase* object, const char* name) { return object->FindValue(name); }

}  // namespace rollback_test
