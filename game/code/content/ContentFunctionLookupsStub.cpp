// Stand-ins for function lookups the content getters call (not a script of
// the game): each answers undefined, the lookups' answer for a name their
// map lacks, until its map is written. The issue that writes a map deletes
// its line here: coletaveis_get_funcao with the collectibles' pickup
// functions (W4-19). The file-level script sorts before theirs, so a real
// lookup bound later replaces its stand-in.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_lookupStandInColetaveis("coletaveis_get_funcao");

RValue& LookupStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_GlobalScript_scr_boot_stand_ins_conteudo(CInstance* self, CInstance*, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_boot_stand_ins_conteudo", 1);
  for (QJMemberName* name : {&s_lookupStandInColetaveis})
    BindGlobalFunction(self, *name, LookupStandIn);
  return result;
}
