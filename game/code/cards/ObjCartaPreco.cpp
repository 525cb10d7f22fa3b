// obj_carta's price and slot needs, five of its methods: requer_mana, the
// price in blessing points, which grows with the timeline's turn, and the
// four slot methods, 1 when the card takes a free backpack slot of their
// kind. The planning screen sums them over a play before paying for it.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_precoFloor("floor");
QJMemberName s_precoBase("preco_base");
QJMemberName s_precoMult("mult_preco_por_ciclo");
QJMemberName s_precoTurno("linha_do_tempo_turno_atual");
QJMemberName s_precoTipo("tipo_de_carta");

// 1 when the card's kind is `kind`, else 0 (a numeric comparison).
RValue& NeedsSlotOf(CInstance* self, double kind, RValue& result) {
  const QJRValue own = QJMemberGet(AsObject(self), s_precoTipo.Id());
  return Return(result, QJRValue(Equal(own, QJRValue(kind)) ? 1.0 : 0.0));
}

}  // namespace

// floor(base + base * turn * mult), in that order of operations: the price
// is preco_base on turn 0 and rounds down, never up (-2.5 gives -3).
RValue& kzl_Script_requer_mana(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_requer_mana", 1);
  const QJRValue base = QJMemberGet(AsObject(self), s_precoBase.Id());
  const QJRValue mult = QJMemberGet(AsObject(self), s_precoMult.Id());
  const QJRValue turn = Global(s_precoTurno);
  QJRValue price = base + (base * turn) * mult;
  return Return(result, Call(s_precoFloor, self, other, {&price}));
}

// requer_slot_arma(player, period): neither argument changes the answer.
RValue& kzl_Script_requer_slot_arma(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_requer_slot_arma", 1);
  return NeedsSlotOf(self, kCardWeapon, result);
}

RValue& kzl_Script_requer_slot_item(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_requer_slot_item", 1);
  return NeedsSlotOf(self, kCardItem, result);
}

RValue& kzl_Script_requer_slot_modificadores_bons(CInstance* self, CInstance*, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_Script_requer_slot_modificadores_bons", 1);
  return NeedsSlotOf(self, kCardGoodModifier, result);
}

RValue& kzl_Script_requer_slot_modificadores_ruins(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_Script_requer_slot_modificadores_ruins", 1);
  return NeedsSlotOf(self, kCardBadModifier, result);
}
