// obj_tonho: character 2 (CORDELISTA). Talking to him opens the characters'
// panel only while no popup at all is open.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

constexpr double kTonhoNpc = 2;
QJBuiltin s_tonhoEventInherited("event_inherited");

RValue& TonhoAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_tonho interact_action", 1);
  OpenPanel(self, other, PanelRule::kNoPopupOpen);
  frame.Line(2);
  ActionTail(self, other);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_tonho_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tonho_Create_0", 1);
  Call(s_tonhoEventInherited, self, other);
  frame.Line(2);
  SelfSet(self, CampNames::NpcId(), QJRValue(kTonhoNpc));
  SetCharacterSprites(self, other, "spr_acamp_tonho");
  BindInteractAction(self, TonhoAction);
}
