// clamp2(value, min, max): clamp that answers 0 instead of a value when the
// range is empty (max below min).
#include <algorithm>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJMemberName s_clamp2Name("clamp2");

}  // namespace

RValue& kzl_Script_clamp2(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_clamp2", 1);
  const QJRValue value(QJArgument(argc, args, 0));
  const QJRValue low(QJArgument(argc, args, 1));
  const QJRValue high(QJArgument(argc, args, 2));
  frame.Line(2);
  if (high < low) return Return(result, QJRValue(0.0));
  frame.Line(4);
  return Return(result, QJRValue(std::min(std::max(low.asReal(), value.asReal()), high.asReal())));
}

RValue& kzl_GlobalScript_clamp2(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_clamp2", 1);
  BindGlobalFunction(self, s_clamp2Name, kzl_Script_clamp2);
  return result;
}
