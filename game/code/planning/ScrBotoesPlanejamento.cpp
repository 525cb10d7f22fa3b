// scr_botoes_planejamento: declares nothing; the planning buttons' actions
// live with their objects.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_botoes_planejamento(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_botoes_planejamento", 1);
  return result;
}
