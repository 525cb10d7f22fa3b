// Arrays as built-in arguments and their contents as text.
#pragma once

#include <string>

#include "Files/Code/Conversions.h"
#include "Files/Code/RefArray.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

// A counted copy, for passing one array as two arguments (each is released).
inline RValue Share(const RValue& value) {
  RValue copy;
  COPY_RValue(&copy, &value);
  return copy;
}

// The elements as "[a, b, ...]", nested arrays in brackets.
inline std::string ElementsText(const RValue& value) {
  if (value.Kind() != VALUE_ARRAY) return TextForm(value);
  std::string text = "[";
  const RefDynamicArrayOfRValue* array = value.pRefArray;
  for (int i = 0; array != nullptr && i < array->m_length; ++i) {
    if (i > 0) text += ", ";
    text += ElementsText(array->m_Array[i]);
  }
  return text + "]";
}

// A number, int32 or bool read as a number.
inline double NumberOf(const RValue& value) { return REAL_RValue_Ex(&value); }
