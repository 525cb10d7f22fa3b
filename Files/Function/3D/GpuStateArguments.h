// What the GPU state built-ins share: the result preset and argument-count
// test every handler starts with, the two blend-equation codings and the
// "four values or an array of four" argument form.
#pragma once

#include <cstdint>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Graphics/RenderStateManager.h"

// result becomes `preset`; then a count other than `wanted` raises `error`
// (its whole text) and answers false, so nothing is requested.
inline bool CheckCount(RValue& result, double preset, int count, int wanted, const char* error) {
  SetRealResult(result, preset);
  if (count == wanted) return true;
  QJError("%s", error);
  return false;
}

// Script equations (1 add, 2 max, 3 reverse subtract, 4 min, 5 subtract) to
// state values (0 add, 1 reverse subtract, 2 subtract, 3 min, 4 max) and back;
// anything unknown is add both ways.
inline uint32_t EquationState(int script) {
  switch (script) {
    case 2:
      return 4;
    case 3:
      return 1;
    case 4:
      return 3;
    case 5:
      return 2;
    default:
      return 0;
  }
}
inline int EquationScript(uint32_t state) {
  switch (state) {
    case 1:
      return 3;
    case 2:
      return 5;
    case 3:
      return 4;
    case 4:
      return 2;
    default:
      return 1;
  }
}

// The values of a setter that takes `wanted` arguments or one array: the
// arguments themselves, or the array's storage when it passes `fits`.
// Null after the count error or the array error (both raised here).
template <typename Fits>
RValue* ValuesOrArray(int count, RValue* arguments, int wanted, Fits fits, const char* countError,
                      const char* arrayError) {
  if (count == wanted) return arguments;
  if (count != 1 || arguments[0].Kind() != VALUE_ARRAY) {
    QJError("%s", countError);
    return nullptr;
  }
  const RefDynamicArrayOfRValue* array = arguments[0].pRefArray;
  const int length = array != nullptr && array->m_Array != nullptr ? array->m_length : 0;
  if (!fits(length)) {
    QJError("%s", arrayError);
    return nullptr;
  }
  return array->m_Array;
}

// A stage argument: 0-7, or -1 for anything else (which requests nothing).
inline int StageOf(RValue* arguments, int index) {
  const int stage = QJGetInt32(arguments, index);
  return stage >= 0 && stage < RenderStateManager::kStages ? stage : -1;
}
