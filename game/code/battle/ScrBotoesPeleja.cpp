// scr_botoes_peleja: the battle's buttons keep their actions in their own
// objects; this file-level script declares nothing.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_botoes_peleja(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_botoes_peleja", 1);
  return result;
}
