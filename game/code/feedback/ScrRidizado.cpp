// scr_ridizado: the one way into the feedback form, ridizado_start_quibb,
// which opens the form unless it is open already (so an F typed into the
// form opens no second one), and os_type_string, the platform's name for
// the feedback record.
#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kRidizadoFormDepth = -1000;

QJBuiltin s_ridizadoInstanceExists("instance_exists");
QJBuiltin s_ridizadoCreateDepth("instance_create_depth");
QJBuiltinVariable s_ridizadoOsType("os_type");

QJMemberName s_ridizadoStartQuibb("ridizado_start_quibb");
QJMemberName s_ridizadoOsTypeString("os_type_string");

}  // namespace

RValue& kzl_Script_ridizado_start_quibb(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_ridizado_start_quibb", 1);
  QJRValue form(FeedbackFormObject(self, other));
  if (Call(s_ridizadoInstanceExists, self, other, {&form}).asBool()) return ReturnUndefined(result);
  QJRValue x(0.0), y(0.0), depth(kRidizadoFormDepth);
  Call(s_ridizadoCreateDepth, self, other, {&x, &y, &depth, &form});
  return ReturnUndefined(result);
}

RValue& kzl_Script_os_type_string(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_os_type_string", 1);
  return Return(result, QJRValue(FeedbackOsName(s_ridizadoOsType.Get(self).asReal())));
}

RValue& kzl_GlobalScript_scr_ridizado(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_ridizado", 1);
  BindGlobalFunction(self, s_ridizadoStartQuibb, kzl_Script_ridizado_start_quibb);
  BindGlobalFunction(self, s_ridizadoOsTypeString, kzl_Script_os_type_string);
  return result;
}
