// clamp2(value, min, max): clamp that answers 0 instead of a value when the
// range is empty (max below min).
#include <algorithm>

#include "Files/Code/GameCodeApi.h"
#include "game/code/CodeValues.h"
#include "game/code/Utilitarios.h"

using namespace game_code;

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
