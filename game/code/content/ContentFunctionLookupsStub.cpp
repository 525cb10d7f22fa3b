// Stand-ins for two function lookups the content getters call (not a
// script of the game): each answers undefined, the lookups' answer for a
// name their map lacks, until its map is written. The issue that writes a
// map deletes its line here: arma_get_funcao with the weapons' attack and
// damage functions (W4-15). The file-level script sorts before theirs, so a
// real lookup bound later replaces its stand-in.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_lookupStandInArmas("arma_get_funcao");

RValue& LookupStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_GlobalScript_scr_boot_stand_ins_conteudo(CInstance* self, CInstance*, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_boot_stand_ins_conteudo", 1);
  for (QJMemberName* name : {&s_lookupStandInArmas})
    BindGlobalFunction(self, *name, LookupStandIn);
  return result;
}
