// obj_carta's activation, ativar_carta(player, period): the card carries out
// its kind for the player's character of the period (a weapon, a passive
// item or a modifier equipped, or a temporary effect started; kinds 1, 5, 8
// and unknown kinds do nothing of their own), then leaves the player's hand,
// has every slot holding it give it up, and is destroyed. The player given,
// not the card's own player_n, decides whose character and hand.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_ativarDestroy("instance_destroy");

QJMemberName s_ativarTipo("tipo_de_carta"), s_ativarId("id");
QJMemberName s_ativarArma("arma_id"), s_ativarItem("item_id"), s_ativarModificador("modificador_id"),
    s_ativarEfeito("efeito_temp_id");
QJMemberName s_ativarArmaEquipar("arma_equipar"), s_ativarItemEquipar("item_equipar"),
    s_ativarModificadorEquipar("modificador_equipar"), s_ativarEfeitoAtivar("efeito_temp_ativar");
QJMemberName s_ativarHands("cartas_em_maos");
QJMemberName s_ativarCarta("carta_encaixada");
QJMemberName s_ativarDesselecionar("acao_do_botao_planejamento_desselecionar_carta");

// What a kind calls: the equip or start function and the card field it
// hands over; equip functions also get an undefined force flag, so their
// own free-slot test stands.
struct AtivarCall {
  int kind;
  QJMemberName* function;
  QJMemberName* field;
  bool equips;
};
const AtivarCall kAtivarCalls[] = {
    {kCardWeapon, &s_ativarArmaEquipar, &s_ativarArma, true},
    {kCardItem, &s_ativarItemEquipar, &s_ativarItem, true},
    {kCardGoodModifier, &s_ativarModificadorEquipar, &s_ativarModificador, true},
    {kCardGoodEvent, &s_ativarEfeitoAtivar, &s_ativarEfeito, false},
    {kCardBadModifier, &s_ativarModificadorEquipar, &s_ativarModificador, true},
    {kCardBadEvent, &s_ativarEfeitoAtivar, &s_ativarEfeito, false},
};

}  // namespace

RValue& kzl_Script_ativar_carta(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_ativar_carta", 1);
  QJRValue player(QJArgument(argc, args, 0));
  QJRValue period(QJArgument(argc, args, 1));
  const QJRValue kind = OwnGet(self, s_ativarTipo);
  for (const AtivarCall& call : kAtivarCalls) {
    if (!Equal(kind, QJRValue(double(call.kind)))) continue;
    QJRValue content = OwnGet(self, *call.field), force;
    if (call.equips)
      CallGlobal(self, other, *call.function, {&content, &period, &player, &force});
    else
      CallGlobal(self, other, *call.function, {&content, &period, &player});
    break;
  }
  frame.Line(2);
  QJRValue card = OwnGet(self, s_ativarId);
  QJRValue hand = PlayerEntry(s_ativarHands, player), ignored;
  RValue* removal[] = {&hand, &card};
  kzl_Script_array_remove(self, other, ignored, 2, removal);
  frame.Line(3);
  const double slots = PlanObjectIndex(self, other, PlanObject::kSlot);
  if (slots >= 0) {
    WithInstances(self, other, QJRValue(slots), [&](CInstance* slot, CInstance* caller) {
      if (!Equal(OwnGet(slot, s_ativarCarta), card)) return;
      QJRValue method = OwnGet(slot, s_ativarDesselecionar), answer;
      QJKZL_CallMethod(slot, caller, answer, 0, &method, nullptr);
    });
  }
  frame.Line(4);
  Call(s_ativarDestroy, self, other, {&card});
  return ReturnUndefined(result);
}
