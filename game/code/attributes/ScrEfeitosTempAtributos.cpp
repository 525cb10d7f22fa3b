// scr_efeitos_temp_atributos: the temporary effects' contribution store. Its
// file-level script makes efeitos_temp_atributos_lista_alteracoes and
// efeitos_temp_atributos_valor_final and binds efeitos_temp_atributos_reset,
// efeitos_temp_atributos_valor_final_update and efeitos_temp_atributos_get;
// the store itself is ContributionStore.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/ContributionStore.h"

RValue& kzl_GlobalScript_scr_efeitos_temp_atributos(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_efeitos_temp_atributos", 1);
  game_code::StoreDeclare(self, game_code::EfeitosTempAtributos());
  return result;
}
