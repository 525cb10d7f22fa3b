// obj_planejamento_botao_aceitar_cartas_ofertadas: the button that takes
// the whole offer into the hand and moves the planning phase on to the
// slots. The twin of the button back to the battle (same spot, delay and
// navigation), shown while the offer is being chosen; it gives the focus up
// once the offer is taken. Two steps after the room starts it accepts by
// itself when the player has neither a reroll nor a ban left; while a pause
// or another popup is on, that check waits two steps more each time.
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kAceitarSprite = 665;
constexpr double kAceitarCheckSteps = 2;

QJBuiltin s_aceitarAlarmSet("alarm_set");
QJMemberName s_aceitarAcao("acao_do_botao_planejamento_aceitar_cartas");
QJMemberName s_aceitarSubStep("planejamento_subetapa"), s_aceitarBlock("check_block_pupup"),
    s_aceitarId("id");
QJMemberName s_aceitarOffers("cartas_ofertadas_no_planejamento"), s_aceitarWhere("onde_esta_essa_carta");
QJMemberName s_aceitarAdd("cartas_em_maos_add_inst"), s_aceitarOrder("cartas_em_maos_ordenar"),
    s_aceitarClear("cartas_ofertadas_no_planejamento_limpar");
QJMemberName s_aceitarRerollsLeft("rerolls_disponiveis"), s_aceitarBansLeft("banimentos_disponiveis");
QJMemberName s_aceitarFirst("carta_selecionar_primeira"), s_aceitarPaused("in_pause_any");

const PlanButtonDesign kAceitarDesign{kFocusAccept,
                                      kModeReleased,
                                      true,
                                      true,
                                      true,
                                      nullptr,
                                      &s_aceitarAcao,
                                      kPlanCornerBlocks,
                                      int(std::size(kPlanCornerBlocks))};

void AceitarArmCheck(CInstance* self, CInstance* other) {
  QJRValue alarm(0.0), steps(kAceitarCheckSteps);
  Call(s_aceitarAlarmSet, self, other, {&alarm, &steps});
}

// The offer into the hand in its order, the hand ordered once after them,
// the offer emptied (no card is destroyed: each is in the hand now) and the
// hand focused on its first card.
RValue& AceitarAction(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("acao_do_botao_planejamento_aceitar_cartas", 1);
  if (!PlanChoosingOffer(self, other)) return ReturnUndefined(result);
  PlanSet(self, other, PlanObject::kController, s_aceitarSubStep, QJRValue(1.0));
  frame.Line(3);
  QJRValue player = PlanPlayer();
  const int n = Length(PlayerEntry(s_aceitarOffers, player));
  for (int i = 0; i < n; ++i) {
    QJRValue card(PlayerEntry(s_aceitarOffers, player)[i]);
    CardSet(card, s_aceitarWhere, QJRValue(int64_t(kCardInHand)));
    QJRValue reorder(false);
    CallGlobal(self, other, s_aceitarAdd, {&card, &player, &reorder});
  }
  frame.Line(5);
  CallGlobal(self, other, s_aceitarOrder, {&player});
  CallGlobal(self, other, s_aceitarClear, {&player});
  frame.Line(7);
  PlanSetFocus(self, other, kFocusHand);
  PlanCallObject(self, other, PlanObject::kHand, s_aceitarFirst);
  return ReturnUndefined(result);
}

}  // namespace

void kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Create_0", 1);
  PlanCornerCreate(self, other, kFocusAccept, kAceitarSprite);
  frame.Line(5);
  AceitarArmCheck(self, other);
  BindOwnMethod(self, s_aceitarAcao, AceitarAction);
}

// The automatic acceptance, decided once at the first step without a pause
// or another owner's popup.
void kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Alarm_0", 1);
  QJRValue own = OwnGet(self, s_aceitarId);
  if (Global(s_aceitarPaused).asBool() ||
      PlanCallObject(self, other, PlanObject::kController, s_aceitarBlock, {&own}).asBool()) {
    AceitarArmCheck(self, other);
    return;
  }
  frame.Line(2);
  QJRValue player = PlanPlayer();
  if (!Equal(CallGlobal(self, other, s_aceitarRerollsLeft, {&player}), QJRValue(0.0))) return;
  if (!Equal(CallGlobal(self, other, s_aceitarBansLeft, {&player}), QJRValue(0.0))) return;
  QJRValue ignored;
  AceitarAction(self, other, ignored, 0, nullptr);
}

void kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Step_0", 1);
  PlanButtonStep(self, other, kAceitarDesign);
}

void kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_botao_aceitar_cartas_ofertadas_Draw_0", 1);
  const bool shown = PlanChoosingOffer(self, other) && PlanArmingOver(self);
  PlanCornerDraw(self, other, kFocusAccept, shown, "BT_PLANEJAMENTO_ACEITAR_CARTAS");
}
