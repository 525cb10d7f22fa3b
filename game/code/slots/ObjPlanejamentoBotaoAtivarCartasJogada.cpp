// The activation button's play: what the slotted cards cost and need, the
// test against the acting player's blessing points and free backpack slots,
// and acao_do_botao_planejamento_ativar_carta, which pays and carries out the
// play. A play is the special card alone (period "Planejamento"), or the day
// card with the night card ("Dia", then "Noite"); while a hand card is
// pressed or dragged the slots count as empty. The special play is tested
// for free slots like any other, so a card that would equip nothing is not
// paid for; and only kinds the play needs are tested, so a kind whose
// maximum was lowered below its count does not refuse every play.
#include "Files/Code/GameCodeApi.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

RValue& kzl_Script_acao_do_botao_planejamento_ativar_carta(CInstance* self, CInstance* other, RValue& result,
                                                           int argc, RValue** args);

namespace {

QJMemberName s_jogadaAparecer("aparecer"), s_jogadaMana("gastar_mana");
QJMemberName s_jogadaNeeds[kPlanSlotKinds] = {QJMemberName("gastar_arma"), QJMemberName("gastar_item"),
                                              QJMemberName("gastar_mod_bom"), QJMemberName("gastar_mod_ruim")};
QJMemberName s_jogadaCardNeeds[kPlanSlotKinds] = {
    QJMemberName("requer_slot_arma"), QJMemberName("requer_slot_item"),
    QJMemberName("requer_slot_modificadores_bons"), QJMemberName("requer_slot_modificadores_ruins")};
QJMemberName s_jogadaFree[kPlanSlotKinds] = {
    QJMemberName("mochila_get_n_armas_slots"), QJMemberName("mochila_get_n_itens_slots"),
    QJMemberName("mochila_get_n_mod_bons_slots"), QJMemberName("mochila_get_n_mod_ruins_slots")};
QJMemberName s_jogadaPrice("requer_mana"), s_jogadaAtivar("ativar_carta");
QJMemberName s_jogadaDia("slot_carta_dia"), s_jogadaNoite("slot_carta_noite"),
    s_jogadaEspecial("slot_carta_especial"), s_jogadaCarta("carta_encaixada");
QJMemberName s_jogadaDragging("carta_selecionada_is_dragging");
QJMemberName s_jogadaPlayer("player_interacted"), s_jogadaPoints("pontos_de_bencao");

QJRValue JogadaSlotCard(CInstance* self, CInstance* other, QJMemberName& slot) {
  return TargetVariable(PlanGet(self, other, PlanObject::kController, slot), s_jogadaCarta);
}

bool JogadaHolds(const QJRValue& card) { return !Equal(card, QJRValue(kPlanNoone)); }

// max(0, price): a play never adds points.
QJRValue JogadaAtLeastZero(const QJRValue& price) {
  return CompareLessEqual(QJCompareOrdered(price, QJRValue(0.0))) ? QJRValue(0.0) : price;
}

QJRValue JogadaPrice(CInstance* self, CInstance* other, const QJRValue& card) {
  return PlanCallMember(self, other, card, s_jogadaPrice);
}

// A card's need of a backpack kind; the weapon need takes the player and
// the period.
QJRValue JogadaCardNeed(CInstance* self, CInstance* other, const QJRValue& card, PlanSlotKind kind,
                        const QJRValue& period) {
  if (kind != kPlanWeapons) return PlanCallMember(self, other, card, s_jogadaCardNeeds[kind]);
  QJRValue player = Global(s_jogadaPlayer), when(period);
  return PlanCallMember(self, other, card, s_jogadaCardNeeds[kind], {&player, &when});
}

// pontos_de_bencao[player] -= cost.
void JogadaPay(const QJRValue& cost) {
  QJRValue points = Global(s_jogadaPoints);
  const int player = Global(s_jogadaPlayer).asInt32();
  QJArraySet(points, player, QJRValue(points[player]) - cost);
  SetGlobal(s_jogadaPoints, points);
}

void JogadaActivate(CInstance* self, CInstance* other, const QJRValue& card, const QJRValue& period) {
  QJRValue player = Global(s_jogadaPlayer), when(period);
  PlanCallMember(self, other, card, s_jogadaAtivar, {&player, &when});
}

}  // namespace

namespace game_code {

PlanPlay PlanComputeCost(CInstance* self, CInstance* other) {
  PlanPlay play;
  play.day = JogadaSlotCard(self, other, s_jogadaDia);
  play.night = JogadaSlotCard(self, other, s_jogadaNoite);
  play.special = JogadaSlotCard(self, other, s_jogadaEspecial);
  OwnSet(self, s_jogadaAparecer, QJRValue(false));
  OwnSet(self, s_jogadaMana, QJRValue(0.0));
  for (QJMemberName& need : s_jogadaNeeds) OwnSet(self, need, QJRValue(0.0));
  const bool idle = Equal(PlanGet(self, other, PlanObject::kHand, s_jogadaDragging), QJRValue(0.0));
  if (!idle) return play;
  if (JogadaHolds(play.special)) {
    play.kind = PlanPlayKind::kSpecial;
    OwnSet(self, s_jogadaAparecer, QJRValue(true));
    OwnSet(self, s_jogadaMana, JogadaAtLeastZero(JogadaPrice(self, other, play.special)));
    for (int k = 0; k < kPlanSlotKinds; ++k)
      OwnSet(self, s_jogadaNeeds[k],
             JogadaCardNeed(self, other, play.special, PlanSlotKind(k), PeriodPlanning()));
    return play;
  }
  if (JogadaHolds(play.day) && JogadaHolds(play.night)) {
    play.kind = PlanPlayKind::kDayAndNight;
    OwnSet(self, s_jogadaAparecer, QJRValue(true));
    const QJRValue price = JogadaPrice(self, other, play.day) + JogadaPrice(self, other, play.night);
    OwnSet(self, s_jogadaMana, JogadaAtLeastZero(price));
    for (int k = 0; k < kPlanSlotKinds; ++k) {
      const QJRValue day = JogadaCardNeed(self, other, play.day, PlanSlotKind(k), PeriodDay());
      OwnSet(self, s_jogadaNeeds[k], day + JogadaCardNeed(self, other, play.night, PlanSlotKind(k), PeriodNight()));
    }
  }
  return play;
}

QJRValue PlanNeed(CInstance* self, PlanSlotKind kind) { return OwnGet(self, s_jogadaNeeds[kind]); }
QJRValue PlanManaCost(CInstance* self) { return OwnGet(self, s_jogadaMana); }

QJRValue PlanFreeSlots(CInstance* self, CInstance* other, PlanSlotKind kind) {
  QJRValue player = Global(s_jogadaPlayer);
  return CallGlobal(self, other, s_jogadaFree[kind], {&player});
}

QJRValue PlanPoints() {
  const QJRValue points = Global(s_jogadaPoints);
  return QJRValue(points[Global(s_jogadaPlayer).asInt32()]);
}

bool PlanFits(const QJRValue& need, const QJRValue& have) {
  return CompareLessEqual(QJCompareOrdered(need, have));
}

bool PlanAffordable(CInstance* self, CInstance* other) {
  if (!PlanFits(PlanManaCost(self), PlanPoints())) return false;
  for (int k = 0; k < kPlanSlotKinds; ++k) {
    const QJRValue need = PlanNeed(self, PlanSlotKind(k));
    if (CompareLessEqual(QJCompareOrdered(need, QJRValue(0.0)))) continue;
    if (!PlanFits(need, PlanFreeSlots(self, other, PlanSlotKind(k)))) return false;
  }
  return true;
}

}  // namespace game_code

// The play the slots hold, paid and carried out when the acting player can
// afford it; otherwise nothing changes. The price is asked again after the
// test, and that answer is what is paid, before any card is carried out.
RValue& kzl_Script_acao_do_botao_planejamento_ativar_carta(CInstance* self, CInstance* other, RValue& result,
                                                           int, RValue**) {
  QJStackFrame frame("kzl_Script_acao_do_botao_planejamento_ativar_carta", 1);
  const PlanPlay play = PlanComputeCost(self, other);
  frame.Line(2);
  if (!PlanAffordable(self, other)) return ReturnUndefined(result);
  frame.Line(3);
  if (play.kind == PlanPlayKind::kSpecial) {
    const QJRValue cost = JogadaAtLeastZero(JogadaPrice(self, other, play.special));
    OwnSet(self, s_jogadaMana, cost);
    JogadaPay(cost);
    JogadaActivate(self, other, play.special, PeriodPlanning());
    return ReturnUndefined(result);
  }
  frame.Line(4);
  if (play.kind == PlanPlayKind::kDayAndNight) {
    const QJRValue cost =
        JogadaAtLeastZero(JogadaPrice(self, other, play.day) + JogadaPrice(self, other, play.night));
    OwnSet(self, s_jogadaMana, cost);
    JogadaPay(cost);
    JogadaActivate(self, other, play.day, PeriodDay());
    JogadaActivate(self, other, play.night, PeriodNight());
  }
  return ReturnUndefined(result);
}
