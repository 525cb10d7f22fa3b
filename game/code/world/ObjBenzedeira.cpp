// obj_benzedeira: the healer, character 1 (BENZEDEIRA). Talking to her leaves
// the camp for her screen, room 7, at the end of the step. She starts on her
// resting sprite.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

constexpr double kBenzedeiraNpc = 1;
constexpr double kBenzedeiraRoom = 7;
QJBuiltin s_benzedeiraEventInherited("event_inherited");
QJBuiltin s_benzedeiraRoomGoto("room_goto");

RValue& BenzedeiraAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_benzedeira interact_action", 1);
  QJRValue room(kBenzedeiraRoom);
  Call(s_benzedeiraRoomGoto, self, other, {&room});
  frame.Line(2);
  ActionTail(self, other);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_benzedeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_benzedeira_Create_0", 1);
  Call(s_benzedeiraEventInherited, self, other);
  frame.Line(2);
  SelfSet(self, CampNames::NpcId(), QJRValue(kBenzedeiraNpc));
  SetCharacterSprites(self, other, "spr_acamp_Benzedeira");
  BindInteractAction(self, BenzedeiraAction);
  frame.Line(3);
  QJRValue original = SelfGet(self, CampNames::SprOriginal()), ignored;
  RValue* arguments[] = {&original};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
}
