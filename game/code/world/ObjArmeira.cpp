// obj_armeira: the armourer, character 0 (ARMEIRA). Talking to her opens her
// panel unless hers is open already, whatever other popup is open. She rests
// on sprite 3 of the game's data.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

constexpr double kArmeiraNpc = 0;
constexpr double kArmeiraRestSprite = 3;
QJBuiltin s_armeiraEventInherited("event_inherited");

RValue& ArmeiraAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_armeira interact_action", 1);
  OpenPanel(self, other, PanelRule::kOwnPanelMissing);
  frame.Line(2);
  ActionTail(self, other);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_armeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_armeira_Create_0", 1);
  Call(s_armeiraEventInherited, self, other);
  frame.Line(2);
  SelfSet(self, CampNames::NpcId(), QJRValue(kArmeiraNpc));
  // Her two active sprites are one name, resolved when shown.
  SelfSet(self, CampNames::SprInRange(), QJRValue("spr_acamp_armeira_001"));
  SelfSet(self, CampNames::SprInteracted(), QJRValue("spr_acamp_armeira_001"));
  SelfSet(self, CampNames::SprOriginal(), QJRValue(kArmeiraRestSprite));
  BindInteractAction(self, ArmeiraAction);
}
