// obj_auxiliar_comp_quebravel: placed in the battle room before the
// scenery, it builds the collectibles-by-rarity table the compartments draw
// their lists from.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_auxCompDef("def_coletaveis_possiveis_por_raridade");

}  // namespace

void kzl_Object_obj_auxiliar_comp_quebravel_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_auxiliar_comp_quebravel_Create_0", 1);
  CallGlobal(self, other, s_auxCompDef);
}
