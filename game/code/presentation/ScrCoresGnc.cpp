// scr_cores_gnc: a file-level script the game keeps empty; it runs at start
// and declares nothing.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_cores_gnc(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_cores_gnc", 1);
  return result;
}
