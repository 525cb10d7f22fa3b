// scr_acampamento: the camp's script file. It declares nothing and has no
// start-up work; the camp's objects carry their own code.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_acampamento(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_acampamento", 1);
  return result;
}
