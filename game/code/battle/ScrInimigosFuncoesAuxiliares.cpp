// scr_inimigos_funcoes_auxiliares: a file of the enemies' helpers that holds
// none yet; its file-level script does nothing.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_inimigos_funcoes_auxiliares(CInstance*, CInstance*, RValue& result, int,
                                                         RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_inimigos_funcoes_auxiliares", 1);
  return result;
}
