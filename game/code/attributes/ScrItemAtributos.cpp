// scr_item_atributos: the passive items' contribution store. Its file-level
// script makes itens_atributos_lista_alteracoes and itens_atributos_valor_final
// and binds itens_atributos_reset, itens_atributos_valor_final_update and
// itens_atributos_get; the store itself is ContributionStore. Of the three
// stores only this one writes each recomputed value to the debug output.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/ContributionStore.h"

RValue& kzl_GlobalScript_scr_item_atributos(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_item_atributos", 1);
  game_code::StoreDeclare(self, game_code::ItensAtributos());
  return result;
}
