// obj_aux_pes_curupira: holds the curupira feet's flag, which the effect's
// functions set and clear and the player movement reads to reverse the
// controls of every player. Placed once in the battle room.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"

using namespace game_code;

namespace {

QJMemberName s_curupiraAtivo("curupira_ativo");

}  // namespace

void kzl_Object_obj_aux_pes_curupira_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_aux_pes_curupira_Create_0", 1);
  SelfSet(self, s_curupiraAtivo, QJRValue(false));
}
