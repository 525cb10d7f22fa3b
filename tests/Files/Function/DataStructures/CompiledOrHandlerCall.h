// One built-in called the two ways a quick form must agree on: as compiled
// code calls it (by index, with the arguments' addresses, so a quick form
// runs) or straight through its handler on copies of the arguments.
#pragma once

#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/RValue.h"

inline void CallCompiledOrHandler(bool compiled, int index, std::vector<QJRValue>& arguments,
                                  QJRValue& result) {
  if (compiled) {
    std::vector<RValue*> addresses;
    for (QJRValue& argument : arguments) addresses.push_back(&argument);
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, int(addresses.size()), index, addresses.data());
    return;
  }
  std::vector<RValue> copies(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) RValue_CopyFields(&copies[i], &arguments[i]);
  Function_ResetResult(result);
  Setting<RFunction*> running(g_pFunction, &the_functions[index]);  // errors name the function
  the_functions[index].f_routine(result, nullptr, nullptr, int(copies.size()), copies.data());
}
