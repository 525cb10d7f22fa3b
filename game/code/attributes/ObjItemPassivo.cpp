// obj_item_passivo: one equipped passive item. Its Create sets the defaults
// that item_equipar then overwrites from the item's row; its on and off
// functions default to ones that only say no action is defined. Its Destroy
// turns the item off (taking its contribution out of the store) and takes
// its id out of the backpack list item_equipar put it in. The object is
// persistent: an item equipped in the planning room lives on in the battle.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_objItemLigar("funcao_ligar");
QJMemberName s_objItemDesligar("funcao_desligar");
QJMemberName s_objItemMochila("mochila_equipados_itens");

RValue& ObjItemLigarPadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Ligando item padrão: Nenhuma ação definida!");
  return ReturnUndefined(result);
}

RValue& ObjItemDesligarPadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Desligando item padrão: Nenhuma ação definida!");
  return ReturnUndefined(result);
}

QJRValue ObjItemOneEmptyText() {
  QJRValue list = QJNewArray(1);
  QJArraySet(list, 0, QJRValue(""));
  return list;
}

}  // namespace

void kzl_Object_obj_item_passivo_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_item_passivo_Create_0", 1);
  QJObjectBase* item = AsObject(self);
  const QJRValue no(false), empty("");
  const struct {
    const char* name;
    QJRValue value;
  } defaults[] = {
      {"item_id", QJRValue("IT000")},
      {"nome", empty},
      {"atributo_melhorado", QJRValue(0)},
      {"valor_da_melhoria", QJRValue(0.0)},
      {"desbloqueio_inicial", no},
      {"desbloqueio_mini_chefe", no},
      {"desbloqueio_mini_chefe_id", ObjItemOneEmptyText()},
      {"desbloqueio_cartomante", no},
      {"desbloqueio_comp_quebravel", no},
      {"desbloqueio_manha", no},
      {"relacao_carta_id", empty},
      {"class_raridade", empty},
      {"class", ObjItemOneEmptyText()},
      {"spr_carta", EquipNoSprites()},
      {"spr_planejamento", EquipNoSprites()},
      {"periodo_do_dia", empty},
      {"personagem_id", empty},
      {"player_instance", QJRValue(kEquipNoone)},
      {"player_n", QJRValue(0.0)},
  };
  for (const auto& field : defaults) QJMemberSet(item, QJMemberName(field.name).Id(), field.value);
  frame.Line(20);
  QJRValue ligar, desligar;
  QJSetScriptRef(&ligar, ObjItemLigarPadrao, item);
  QJSetScriptRef(&desligar, ObjItemDesligarPadrao, item);
  QJMemberSet(item, s_objItemLigar.Id(), ligar);
  QJMemberSet(item, s_objItemDesligar.Id(), desligar);
}

void kzl_Object_obj_item_passivo_Destroy_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_item_passivo_Destroy_0", 1);
  EquipDestroyed(self, other, s_objItemDesligar, {&s_objItemMochila});
}
