// scr_item_equipar: equipping a passive item, and counting a player's items
// of a class. item_equipar(content id, period, player, force) refuses with
// -4 when the player has no free item slot (unless forced), else makes an
// obj_item_passivo for the day character ("Dia") or the night one (any other
// period), copies the item's row into it, runs its on-function (which puts
// its entry into the items' store) and only then appends it to the
// backpack. Its file-level script binds both functions.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_itemEqCreateDepth("instance_create_depth");
QJBuiltin s_itemEqString("string");
QJBuiltin s_itemEqArrayContains("array_contains");

QJMemberName s_itemEqSlots("mochila_get_n_itens_slots");
QJMemberName s_itemEqMochila("mochila_equipados_itens");
QJMemberName s_itemEqInstancePlayers("instance_players");
QJMemberName s_itemEqDepth("depth");
QJMemberName s_itemEqPeriodo("periodo_do_dia");
QJMemberName s_itemEqPlayerInstance("player_instance");
QJMemberName s_itemEqPersonagemId("personagem_id");
QJMemberName s_itemEqPlayerN("player_n");
QJMemberName s_itemEqItemId("item_id");
QJMemberName s_itemEqNome("nome");
QJMemberName s_itemEqClass("class");
QJMemberName s_itemEqLigar("funcao_ligar");
QJMemberName s_itemEqDesligar("funcao_desligar");
QJMemberName s_itemEqGetLigar("conteudo_itens_get_funcao_ligar");
QJMemberName s_itemEqGetDesligar("conteudo_itens_get_funcao_desligar");
QJMemberName s_itemEqEquiparName("item_equipar");
QJMemberName s_itemEqClasseName("item_get_numero_itens_com_classe");

// The item's variables copied from its row, in this order, each by the
// getter named conteudo_itens_get_<variable> (the class getter called
// without its second argument: the row's classes, not its rarity).
struct ItemEqCopied {
  QJMemberName variable;
  QJMemberName getter;
};
#define ITEM_EQ_COPIED(variable) \
  { QJMemberName(variable), QJMemberName("conteudo_itens_get_" variable) }
ItemEqCopied s_itemEqCopied[] = {
    ITEM_EQ_COPIED("nome"),
    ITEM_EQ_COPIED("atributo_melhorado"),
    ITEM_EQ_COPIED("valor_da_melhoria"),
    ITEM_EQ_COPIED("desbloqueio_inicial"),
    ITEM_EQ_COPIED("desbloqueio_mini_chefe"),
    ITEM_EQ_COPIED("desbloqueio_mini_chefe_id"),
    ITEM_EQ_COPIED("desbloqueio_cartomante"),
    ITEM_EQ_COPIED("desbloqueio_comp_quebravel"),
    ITEM_EQ_COPIED("desbloqueio_manha"),
    ITEM_EQ_COPIED("relacao_carta_id"),
    ITEM_EQ_COPIED("class_raridade"),
    ITEM_EQ_COPIED("class"),
    {QJMemberName("spr_carta"), QJMemberName("conteudo_itens_get_sprite_carta")},
    {QJMemberName("spr_planejamento"), QJMemberName("conteudo_itens_get_sprite_planejamento")},
};
#undef ITEM_EQ_COPIED

// The calling instance's depth, 0 where the caller has none.
QJRValue ItemEqDepth(CInstance* self) {
  const QJRValue depth = QJMemberGet(AsObject(self), s_itemEqDepth.Id());
  return depth.Kind() == VALUE_REAL || depth.Kind() == VALUE_INT32 || depth.Kind() == VALUE_INT64
             ? depth
             : QJRValue(0.0);
}

}  // namespace

RValue& kzl_Script_item_equipar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_item_equipar", 1);
  const bool forced = EquipForced(QJArgument(argc, args, 3));
  QJRValue player(QJArgument(argc, args, 2));
  if (CallGlobal(self, other, s_itemEqSlots, {&player}).asReal() <= 0 && !forced)
    return Return(result, QJRValue(kEquipNoone));
  frame.Line(3);
  QJRValue row = EquipRow(self, other, QJArgument(argc, args, 0));
  QJRValue x(0.0), y(0.0), depth = ItemEqDepth(self), object(kEquipItemObject);
  const QJRValue id = Call(s_itemEqCreateDepth, self, other, {&x, &y, &depth, &object});
  QJObjectBase* item = LiveInstance(id);
  if (item == nullptr) return Return(result, id);
  CInstance* scope = AsInstance(item);

  frame.Line(5);
  const QJRValue periodo(QJArgument(argc, args, 1));
  const int playerIndex = player.asInt32();
  const int half = EquipMetadeDe(periodo);
  QJMemberSet(item, s_itemEqPeriodo.Id(), periodo);
  const QJRValue players = Global(s_itemEqInstancePlayers);
  const QJRValue pair(players[playerIndex]);
  const QJRValue character(pair[half]);
  QJMemberSet(item, s_itemEqPlayerInstance.Id(), character);
  QJMemberSet(item, s_itemEqPersonagemId.Id(), EquipMember(character, s_itemEqPersonagemId));
  QJMemberSet(item, s_itemEqPlayerN.Id(), player);
  QJMemberSet(item, s_itemEqItemId.Id(), row);

  frame.Line(6);
  for (ItemEqCopied& copied : s_itemEqCopied)
    QJMemberSet(item, copied.variable.Id(), CallGlobal(self, other, copied.getter, {&row}));

  frame.Line(7);
  QJMemberSet(item, s_itemEqLigar.Id(), CallGlobal(scope, self, s_itemEqGetLigar, {&row}));
  EquipCallOwn(self, id, s_itemEqLigar);
  frame.Line(8);
  QJMemberSet(item, s_itemEqDesligar.Id(), CallGlobal(scope, self, s_itemEqGetDesligar, {&row}));

  frame.Line(9);
  EquipBackpackAppend(s_itemEqMochila, playerIndex, half, id);
  frame.Line(10);
  QJRValue format("Classe do item {0}: {1}");
  QJRValue nome = QJMemberGet(item, s_itemEqNome.Id()), classes = QJMemberGet(item, s_itemEqClass.Id());
  DebugLine(self, other, Text(self, other, Call(s_itemEqString, self, other, {&format, &nome, &classes})));
  return Return(result, id);
}

// Every obj_item_passivo of the player, day and night alike, whose class
// list holds the name: instances, counted from their creation on, not
// backpack places.
RValue& kzl_Script_item_get_numero_itens_com_classe(CInstance* self, CInstance* other, RValue& result,
                                                    int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_item_get_numero_itens_com_classe", 1);
  const QJRValue player(QJArgument(argc, args, 0));
  QJRValue name(QJArgument(argc, args, 1));
  double count = 0;
  WithInstances(self, other, QJRValue(kEquipItemObject), [&](CInstance* item, CInstance* caller) {
    QJRValue classes = QJMemberGet(AsObject(item), s_itemEqClass.Id());
    if (!Call(s_itemEqArrayContains, item, caller, {&classes, &name}).asBool()) return;
    if (Equal(QJMemberGet(AsObject(item), s_itemEqPlayerN.Id()), player)) ++count;
  });
  return Return(result, QJRValue(count));
}

RValue& kzl_GlobalScript_scr_item_equipar(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_item_equipar", 1);
  BindGlobalFunction(self, s_itemEqEquiparName, kzl_Script_item_equipar);
  BindGlobalFunction(self, s_itemEqClasseName, kzl_Script_item_get_numero_itens_com_classe);
  return result;
}
