// Calls with plain arguments for the cards' drawing files (not a script of
// the game): a built-in or a global function called with numbers, texts and
// values in place, as compiled code passes them.
#pragma once

#include <array>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

namespace game_code {

template <typename... Arguments>
QJRValue CallWith(QJBuiltin& builtin, CInstance* self, CInstance* other, Arguments&&... arguments) {
  std::array<QJRValue, sizeof...(Arguments)> values{QJRValue(std::forward<Arguments>(arguments))...};
  std::array<RValue*, sizeof...(Arguments) + 1> pointers{};
  for (size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
  QJRValue answer;
  QJKZL_CallLegacyFunction(self, other, answer, int(values.size()), builtin.Index(), pointers.data());
  return answer;
}

template <typename... Arguments>
QJRValue CallGlobalWith(CInstance* self, CInstance* other, QJMemberName& name, Arguments&&... arguments) {
  std::array<QJRValue, sizeof...(Arguments)> values{QJRValue(std::forward<Arguments>(arguments))...};
  std::array<RValue*, sizeof...(Arguments) + 1> pointers{};
  for (size_t i = 0; i < values.size(); ++i) pointers[i] = &values[i];
  QJRValue method = Global(name);
  QJRValue answer;
  QJKZL_CallMethod(self, other, answer, int(values.size()), &method, pointers.data());
  return answer;
}

}  // namespace game_code
