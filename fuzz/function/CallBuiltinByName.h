// Calls a registered built-in by name with the given arguments, as compiled
// code would; a script error it raises is caught and reported through
// `raised`.
#pragma once

#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptException.h"

inline QJRValue CallBuiltinByName(const char* name, std::vector<QJRValue> arguments, bool* raised = nullptr) {
  std::vector<RValue*> pointers;
  for (QJRValue& argument : arguments) pointers.push_back(&argument);
  QJRValue result;
  try {
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, static_cast<int>(pointers.size()),
                             Function_FindBuiltin(name), pointers.data());
  } catch (const QJKZLException&) {
    if (raised != nullptr) *raised = true;
  }
  return result;
}
