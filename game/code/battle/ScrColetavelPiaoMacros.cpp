// scr_coletavel_piao_macros: a file of the spinning top's constants that
// defines nothing at run time; its file-level script does nothing.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_coletavel_piao_macros(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_coletavel_piao_macros", 1);
  return result;
}
