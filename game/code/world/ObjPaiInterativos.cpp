// obj_pai_interativos: the parent of the camp's stations and props that a
// player uses by walking up to them. A camp player inside its circle who
// holds confirm, or a tap on it while someone is inside, runs its
// interact_action, which children replace after their inherited Create.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

QJBuiltin s_paiIntEventInherited("event_inherited");

RValue& PaiInterativosDefaultAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_pai_interativos interact_action", 1);
  DebugLine(self, other, "Interativo interagido");
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_pai_interativos_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_interativos_Create_0", 1);
  Call(s_paiIntEventInherited, self, other);
  frame.Line(2);
  InteractiveDefaults(self);
  BindInteractAction(self, PaiInterativosDefaultAction);
}

void kzl_Object_obj_pai_interativos_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_interativos_Step_0", 1);
  InteractiveRangeStep(self, other, true);
}

void kzl_Object_obj_pai_interativos_Gesture_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_pai_interativos_Gesture_0", 1);
  if (InteractiveTapAllowed(self)) CallInteractAction(self, other);
}
