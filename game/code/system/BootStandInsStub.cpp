// Stand-ins for what the boot and the save file call of subsystems not yet
// written (not a script of the game). Each says which issue replaces it; that
// issue deletes its lines here. The file-level script scr_boot_stand_ins
// binds them to their global names and gives their owners' globals their
// start values, before any room starts.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_standInArmaAnimal("arma_inicial_animal");
QJMemberName s_standInArmaHumano("arma_inicial_humano");

QJRValue Filled(CInstance* self, CInstance* other, int count, const QJRValue& value) {
  QJRValue array = NewArray(self, other, count);
  for (int i = 0; i < count; ++i) QJArraySet(array, i, value);
  return array;
}

}  // namespace

RValue& kzl_GlobalScript_scr_boot_stand_ins(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_boot_stand_ins", 1);
  // Start values of the weapons' globals (W4-15).
  SetGlobal(s_standInArmaAnimal, Filled(self, other, 4, QJRValue("AR001")));
  SetGlobal(s_standInArmaHumano, Filled(self, other, 4, QJRValue("AR000")));
  return result;
}
