// Writing a built-in's result: the old value is released first, so a handler
// may be handed a result that still holds something.
#pragma once

#include "Files/Code/RValue.h"

inline void SetRealResult(RValue& result, double number) {
  FREE_RValue(&result);
  RValue_SetReal(&result, number);
}

inline void SetUndefinedResult(RValue& result) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}
