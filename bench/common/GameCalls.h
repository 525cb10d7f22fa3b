// Calls into the started game from a benchmark, by name and from the global
// instance: a built-in, or a global function as the game's scripts call one
// another (through the method its file-level script bound).
#pragma once

#include <initializer_list>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/GlobalVariables.h"

namespace bench_game {

namespace detail {
inline std::vector<RValue*> Pointers(std::vector<QJRValue>& values) {
  std::vector<RValue*> pointers;
  pointers.reserve(values.size());
  for (QJRValue& value : values) pointers.push_back(&value);
  return pointers;
}
}  // namespace detail

inline QJRValue CallBuiltin(const char* name, std::initializer_list<QJRValue> arguments = {}) {
  QJBuiltin builtin(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers = detail::Pointers(values);
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue result;
  QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), builtin.Index(), pointers.data());
  return result;
}

inline QJRValue CallGlobalFunction(const char* name, std::initializer_list<QJRValue> arguments = {}) {
  QJRValue method = QJMemberGet(g_pGlobal, QJMemberName(name).Id());
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers = detail::Pointers(values);
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue result;
  QJKZL_CallMethod(global, global, result, int(pointers.size()), &method, pointers.data());
  return result;
}

}  // namespace bench_game
