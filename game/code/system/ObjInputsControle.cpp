// obj_inputs_controle, the input controller: in the begin-step phase, before
// any other instance's step or draw, this step's stick presses are made and
// the click is unclaimed again.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_uiClicouNesseStep("ui_clicou_nesse_step");
QJMemberName s_joystickPressedUpdate("comando_joystick_check_pressed_update");

}  // namespace

void kzl_Object_obj_inputs_controle_Create_0(CInstance*, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_inputs_controle_Create_0", 1);
  SetGlobal(s_uiClicouNesseStep, QJRValue(false));
}

void kzl_Object_obj_inputs_controle_Step_1(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_inputs_controle_Step_1", 1);
  CallGlobal(self, other, s_joystickPressedUpdate);
  SetGlobal(s_uiClicouNesseStep, QJRValue(false));
}
