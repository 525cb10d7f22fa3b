// scr_peleja: entering and leaving a battle. peleja_start(mapa) keeps the map
// and loads the Caatinga's texture group for map 0 before the battle room;
// peleja_end() swaps back to the camp's group and goes to the room after a
// battle.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kPelejaCampGroup = 0;
constexpr double kPelejaCaatingaGroup = 1;
constexpr double kPelejaAfterBattleRoom = 10;

QJBuiltin s_pelejaRoomGoto("room_goto");
QJMemberName s_pelejaMapaAtual("mapa_atual");
QJMemberName s_pelejaGroupLoad("ram_grupo_load");
QJMemberName s_pelejaGroupUnload("ram_grupo_unload");
QJMemberName s_pelejaStartName("peleja_start");
QJMemberName s_pelejaEndName("peleja_end");

bool IsNumber(const RValue& value) {
  return value.Kind() == VALUE_REAL || value.Kind() == VALUE_INT32 || value.Kind() == VALUE_INT64 ||
         value.Kind() == VALUE_BOOL;
}

void GroupCall(CInstance* self, CInstance* other, QJMemberName& name, double group) {
  QJRValue number(group);
  CallGlobal(self, other, name, {&number});
}

void GotoRoom(CInstance* self, CInstance* other, double room) {
  QJRValue number(room);
  Call(s_pelejaRoomGoto, self, other, {&number});
}

}  // namespace

RValue& kzl_Script_peleja_start(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_peleja_start", 1);
  const QJRValue mapa(QJArgument(argc, args, 0));
  SetGlobal(s_pelejaMapaAtual, mapa);
  frame.Line(2);
  // Only the number 0 is the Caatinga; a missing map loads nothing.
  if (IsNumber(mapa) && Equal(mapa, QJRValue(0.0)))
    GroupCall(self, other, s_pelejaGroupLoad, kPelejaCaatingaGroup);
  frame.Line(3);
  GotoRoom(self, other, kBattleRoom);
  return ReturnUndefined(result);
}

RValue& kzl_Script_peleja_end(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_peleja_end", 1);
  GroupCall(self, other, s_pelejaGroupLoad, kPelejaCampGroup);
  GroupCall(self, other, s_pelejaGroupUnload, kPelejaCaatingaGroup);
  frame.Line(2);
  GotoRoom(self, other, kPelejaAfterBattleRoom);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_peleja(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_peleja", 1);
  BindGlobalFunction(self, s_pelejaStartName, kzl_Script_peleja_start);
  BindGlobalFunction(self, s_pelejaEndName, kzl_Script_peleja_end);
  return result;
}
