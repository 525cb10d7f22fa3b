// scr_npc: the registry of the camp's characters. The file-level script
// starts the globals interacting_with_npc (false) and status_npc (whether
// each of the five characters has joined the camp, all false; a loaded save
// overwrites it) and binds the three functions. The save file keys each
// character's status by its name.
#include <cstdint>
#include <iterator>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// In the order of the character numbers 0 to 4.
const char* const kNpcEnumNames[] = {"ARMEIRA", "BENZEDEIRA", "CORDELISTA", "CALANGO", "CARTOMANTE"};
constexpr int kNpcCount = static_cast<int>(std::size(kNpcEnumNames));

QJMemberName s_npcInteracting("interacting_with_npc");
QJMemberName s_npcStatus("status_npc");
QJMemberName s_npcSavingAtual("saving_atual");
QJMemberName s_npcSaveGame("save_game");

RValue& NpcGetStatus(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& NpcGetNameFromEnum(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& NpcAddAoAcampamento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

struct NpcDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
NpcDeclaration s_npcFunctions[] = {
    {QJMemberName("npc_get_status"), NpcGetStatus},
    {QJMemberName("npc_get_name_from_enum"), NpcGetNameFromEnum},
    {QJMemberName("npc_add_ao_acampamento"), NpcAddAoAcampamento},
};

void NpcUnknown(CInstance* self, CInstance* other, const QJRValue& npc) {
  DebugLine(self, other, "Erro: Sem NPC no valor de enum: " + Text(self, other, npc));
}

// The index of status_npc a character number names, or -1 (with the
// registry's console line) for anything outside the array: a number from 0
// up to its length, fractions cut as an array index cuts them.
int StatusIndex(CInstance* self, CInstance* other, const QJRValue& npc) {
  const uint32_t kind = npc.Kind();
  const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
  const double value = number ? npc.asReal() : -1;
  if (!(value >= 0 && value < Length(Global(s_npcStatus)))) {
    NpcUnknown(self, other, npc);
    return -1;
  }
  return static_cast<int>(value);
}

// npc_get_status(npc): whether the character has joined the camp; false for
// a number outside the registry.
RValue& NpcGetStatus(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_npc_get_status", 1);
  const int index = StatusIndex(self, other, QJRValue(QJArgument(argc, args, 0)));
  if (index < 0) return Return(result, QJRValue(false));
  return Return(result, Global(s_npcStatus)[index]);
}

// npc_get_name_from_enum(value): the character's name; another value gives
// "UNKNOWN_NPC_" and the value, with a console line.
RValue& NpcGetNameFromEnum(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_npc_get_name_from_enum", 1);
  const QJRValue value(QJArgument(argc, args, 0));
  for (int i = 0; i < kNpcCount; ++i)
    if (Equal(value, QJRValue(double(i)))) return Return(result, QJRValue(kNpcEnumNames[i]));
  frame.Line(2);
  NpcUnknown(self, other, value);
  return Return(result, StringValue("UNKNOWN_NPC_" + Text(self, other, value)));
}

// npc_add_ao_acampamento(npc): the character joins the camp, and the game is
// saved, unless it had joined already. A number outside the registry
// changes nothing and answers false.
RValue& NpcAddAoAcampamento(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_npc_add_ao_acampamento", 1);
  const int index = StatusIndex(self, other, QJRValue(QJArgument(argc, args, 0)));
  if (index < 0) return Return(result, QJRValue(false));
  QJRValue status = Global(s_npcStatus);
  if (Truth(status[index])) return ReturnUndefined(result);
  frame.Line(2);
  QJArraySet(status, index, QJRValue(true));
  SetGlobal(s_npcStatus, status);
  QJRValue slot = Global(s_npcSavingAtual), undefined;
  CallGlobal(self, other, s_npcSaveGame, {&slot, &undefined});
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_GlobalScript_scr_npc(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_npc", 1);
  SetGlobal(s_npcInteracting, QJRValue(false));
  QJRValue status = NewArray(self, other, kNpcCount);
  for (int i = 0; i < kNpcCount; ++i) QJArraySet(status, i, QJRValue(false));
  SetGlobal(s_npcStatus, status);
  for (NpcDeclaration& declaration : s_npcFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
