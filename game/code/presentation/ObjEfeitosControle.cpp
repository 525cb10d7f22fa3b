// obj_efeitos_controle: owns the counter of the selection outline's pulse.
// It advances only in a step that follows a frame with a selected draw, by
// 0.78 curve units a second, and wraps once past 1 (a step longer than a
// pulse may leave it above 1, where the curve reads as at 1).
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_efeitosStep("contorno_selecionado_step");
QJMemberName s_efeitosUpdate("contorno_selecionado_update_step");
QJBuiltinVariable s_efeitosDeltaTime("delta_time");

constexpr double kCounterPerSecond = 0.7799999999999999;

}  // namespace

void kzl_Object_obj_efeitos_controle_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_efeitos_controle_Create_0", 1);
  QJMemberSet(AsObject(self), s_efeitosStep.Id(), QJRValue(0.0));
  QJMemberSet(AsObject(self), s_efeitosUpdate.Id(), QJRValue(false));
}

void kzl_Object_obj_efeitos_controle_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_efeitos_controle_Step_0", 1);
  QJObjectBase* me = AsObject(self);
  if (!QJMemberGet(me, s_efeitosUpdate.Id()).asBool()) return;
  frame.Line(2);
  QJMemberSet(me, s_efeitosUpdate.Id(), QJRValue(false));
  QJRValue counter = QJMemberGet(me, s_efeitosStep.Id());
  counter += QJRValue(kCounterPerSecond / 1000000 * s_efeitosDeltaTime.Get(self).asReal());
  if (counter.asReal() > 1) counter -= QJRValue(1.0);
  QJMemberSet(me, s_efeitosStep.Id(), counter);
}
