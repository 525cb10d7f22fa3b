// scr_hud_efeito_temporario: the temporary-effect HUD's script file. Its
// file-level script runs at start with the others and declares nothing.
#include "Files/Code/GameCodeApi.h"

RValue& kzl_GlobalScript_scr_hud_efeito_temporario(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_hud_efeito_temporario", 1);
  return result;
}
