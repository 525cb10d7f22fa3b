// A parameter set as a script sets it: one number stays a number, several
// become an array of numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Effects/EffectInstance.h"

// False when the name is not one of the effect's parameters.
inline bool SetParamNumbers(EffectInstance* effect, const char* name, const std::vector<double>& numbers) {
  RValue value;
  if (numbers.size() == 1) {
    RValue_SetReal(&value, numbers[0]);
  } else {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(int32_t(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(&array->m_Array[i], numbers[i]);
    RValue_SetArray(&value, array);
  }
  const bool stored = effect->SetParamVar(name, &value);
  FREE_RValue(&value);
  return stored;
}
