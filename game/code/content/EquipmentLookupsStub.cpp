// Stand-ins for the function lookups the equipment getters call until their
// owners are written: arma_get_funcao (the weapons, W4-15), item_get_funcao
// and modificador_get_funcao (the items and modifiers, W4-17). Each answers
// undefined, as the real lookup does for a name its map lacks. The
// file-level script equipment_lookups_stub binds them to their global names,
// as their owners' scripts will; each owner deletes its lines here.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_lookupStubArma("arma_get_funcao");
QJMemberName s_lookupStubItem("item_get_funcao");
QJMemberName s_lookupStubModificador("modificador_get_funcao");

RValue& NoFunctionStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_GlobalScript_equipment_lookups_stub(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_equipment_lookups_stub", 1);
  for (QJMemberName* name : {&s_lookupStubArma, &s_lookupStubItem, &s_lookupStubModificador})
    BindGlobalFunction(self, *name, NoFunctionStandIn);
  return result;
}
