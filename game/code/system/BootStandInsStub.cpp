// Stand-ins for what the boot and the save file call of subsystems not yet
// written (not a script of the game). Each says which issue replaces it; that
// issue deletes its lines here. The file-level script scr_boot_stand_ins
// binds them to their global names and gives their owners' globals their
// start values, before any room starts.
#include <iterator>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_standInArmaAnimal("arma_inicial_animal");
QJMemberName s_standInArmaHumano("arma_inicial_humano");
QJMemberName s_standInStatusNpc("status_npc");

QJMemberName s_standInBenzedeiraSalvar("benzedeira_salvar_upgrades_gerais");
QJMemberName s_standInBenzedeiraLoad("benzedeira_load_upgrades_gerais");
QJMemberName s_standInNpcName("npc_get_name_from_enum");

const char* const kNpcNames[] = {"ARMEIRA", "BENZEDEIRA", "CORDELISTA", "CALANGO", "CARTOMANTE"};

QJRValue Filled(CInstance* self, CInstance* other, int count, const QJRValue& value) {
  QJRValue array = NewArray(self, other, count);
  for (int i = 0; i < count; ++i) QJArraySet(array, i, value);
  return array;
}

// Does nothing, until the healer (W4-21).
RValue& NothingStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

// npc_get_name_from_enum(index), until the camp's characters (W4-35).
RValue& NpcNameStandIn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  const QJRValue index(QJArgument(argc, args, 0));
  for (int i = 0; i < static_cast<int>(std::size(kNpcNames)); ++i)
    if (Equal(index, QJRValue(i))) return Return(result, QJRValue(kNpcNames[i]));
  return Return(result, StringValue("UNKNOWN_NPC_" + Text(self, other, index)));
}

}  // namespace

RValue& kzl_GlobalScript_scr_boot_stand_ins(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_boot_stand_ins", 1);
  // Start values of the weapons' (W4-15) and the camp's (W4-35) globals.
  SetGlobal(s_standInArmaAnimal, Filled(self, other, 4, QJRValue("AR001")));
  SetGlobal(s_standInArmaHumano, Filled(self, other, 4, QJRValue("AR000")));
  SetGlobal(s_standInStatusNpc, Filled(self, other, 5, QJRValue(false)));
  // The healer's save and load (W4-21) write and read nothing yet.
  BindGlobalFunction(self, s_standInBenzedeiraSalvar, NothingStandIn);
  BindGlobalFunction(self, s_standInBenzedeiraLoad, NothingStandIn);
  BindGlobalFunction(self, s_standInNpcName, NpcNameStandIn);
  return result;
}
