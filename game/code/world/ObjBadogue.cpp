// obj_badogue: the station that leads to battle. Using it goes to the battle
// room (room 3); it shows no in-range or interaction sprites of its own.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/CampInteraction.h"

using namespace game_code;

namespace {

constexpr double kBadogueBattleRoom = 3;
QJBuiltin s_badogueRoomGoto("room_goto");

RValue& BadogueAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_badogue interact_action", 1);
  QJRValue room(kBadogueBattleRoom);
  Call(s_badogueRoomGoto, self, other, {&room});
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_badogue_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_badogue_Create_0", 1);
  StationCreate(self, other, "spr_acamp_badogue");
  frame.Line(2);
  BindInteractAction(self, BadogueAction);
}

void kzl_Object_obj_badogue_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_badogue_Draw_0", 1);
  StationDraw(self, other);
}
