// scr_item_funcoes: the passive items' behaviour functions, which an item
// row names by id, and their look-up. Its file-level script makes the map
// itens_funcoes (id -> function) and binds item_get_funcao, which the item
// getters call for the row's on and off functions (undefined for an id the
// map lacks).
//
// An item's whole effect is one change entry [item, valor_da_melhoria] in
// the items' store, at its player, half and improved attribute: on appends
// it, off removes every entry equal to it. Two items of equal value differ
// by their ids, so each takes out only its own.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

QJMemberName s_itemFnMap("itens_funcoes");
QJMemberName s_itemFnGetName("item_get_funcao");
QJMemberName s_itemFnNome("nome");
QJMemberName s_itemFnPlayerN("player_n");
QJMemberName s_itemFnAtributo("atributo_melhorado");
QJMemberName s_itemFnValor("valor_da_melhoria");
QJMemberName s_itemFnPeriodo("periodo_do_dia");

// What the item's functions read of it.
struct ItemFnItem {
  QJRValue id;
  int player;
  int half;
  int attribute;
  QJRValue entry;  // [item, valor_da_melhoria]
};

ItemFnItem ItemFnRead(const RValue& item) {
  ItemFnItem read{QJRValue(item), 0, 0, 0, QJNewArray(2)};
  read.player = EquipMember(item, s_itemFnPlayerN).asInt32();
  read.attribute = EquipMember(item, s_itemFnAtributo).asInt32();
  read.half = EquipMetadeDe(EquipMember(item, s_itemFnPeriodo));
  QJArraySet(read.entry, 0, read.id);
  QJArraySet(read.entry, 1, EquipMember(item, s_itemFnValor));
  return read;
}

// itens_atributos_valor_final_update(player).
void ItemFnRecompute(CInstance* self, CInstance* other, int player) {
  QJRValue which(player);
  CallGlobal(self, other, ItensAtributos().update, {&which});
}

void ItemFnSay(CInstance* self, CInstance* other, const char* verb, const RValue& item) {
  DebugLine(self, other,
            std::string(verb) + " item '" + Text(self, other, EquipMember(item, s_itemFnNome)) +
                "' - que é um modificador de atributos!");
}

RValue& ItemFnLigarAtributo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("LIGAR_ATRIBUTO", 1);
  const RValue& item = QJArgument(argc, args, 0);
  ItemFnSay(self, other, "Ligando", item);
  frame.Line(2);
  const ItemFnItem read = ItemFnRead(item);
  EquipCellAppend(ItensAtributos(), read.player, read.half, read.attribute, read.entry);
  frame.Line(5);
  ItemFnRecompute(self, other, read.player);
  return ReturnUndefined(result);
}

RValue& ItemFnDesligarAtributo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("DESLIGAR_ATRIBUTO", 1);
  const RValue& item = QJArgument(argc, args, 0);
  ItemFnSay(self, other, "Desligando", item);
  frame.Line(2);
  ItemFnItem read = ItemFnRead(item);
  // The cell's own list: the removal shrinks it in place. A cell still -1
  // stays -1.
  QJRValue cell = EquipCell(ItensAtributos(), read.player, read.half, read.attribute), ignored;
  RValue* arguments[] = {&cell, &read.entry};
  kzl_Script_array_remove(self, other, ignored, 2, arguments);
  frame.Line(4);
  ItemFnRecompute(self, other, read.player);
  return ReturnUndefined(result);
}

}  // namespace

RValue& kzl_Script_item_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc,
                                   RValue** args) {
  QJStackFrame frame("kzl_Script_item_get_funcao", 1);
  return Return(result, EquipFunctionOf(self, other, s_itemFnMap, QJArgument(argc, args, 0)));
}

RValue& kzl_GlobalScript_scr_item_funcoes(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_item_funcoes", 1);
  EquipFunctionMap(self, other, s_itemFnMap,
                   {{"LIGAR_ATRIBUTO", ItemFnLigarAtributo}, {"DESLIGAR_ATRIBUTO", ItemFnDesligarAtributo}});
  frame.Line(4);
  BindGlobalFunction(self, s_itemFnGetName, kzl_Script_item_get_funcao);
  return result;
}
