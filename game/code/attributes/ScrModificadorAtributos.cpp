// scr_modificador_atributos: the modifiers' contribution store. Its
// file-level script makes modificadores_atributos_lista_alteracoes and
// modificadores_atributos_valor_final and binds modificadores_atributos_reset,
// modificadores_atributos_valor_final_update and modificadores_atributos_get;
// the store itself is ContributionStore.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/ContributionStore.h"

RValue& kzl_GlobalScript_scr_modificador_atributos(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_modificador_atributos", 1);
  game_code::StoreDeclare(self, game_code::ModificadoresAtributos());
  return result;
}
