// A registration list as a table: each entry a name, its handler and its
// registered argument count (-1: any), registered in table order.
#pragma once

#include <cstddef>

#include "Files/Code/FunctionRegistry.h"

struct BuiltinName {
  const char* name;
  TRoutine routine;
  int argumentCount;
};

template <size_t N>
void RegisterBuiltinNames(const BuiltinName (&names)[N]) {
  for (const BuiltinName& entry : names) Function_Add(entry.name, entry.routine, entry.argumentCount, true);
}
