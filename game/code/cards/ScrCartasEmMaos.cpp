// scr_cartas_em_maos: every local player's hand of cards, the global
// cartas_em_maos (an array of card instances per player, in the order the
// hand shows them) and cartas_em_maos_selecionada (the selected card's place
// in the visible hand, -1 for none). cartas_em_maos_add_inst appends a card;
// cartas_em_maos_ordenar puts the special cards first, then the good kinds,
// then the bad ones, and drops cards that ended. The file-level script makes
// the empty hands and binds the functions, the hand's drawing included.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_maoArrayPush("array_push");
QJBuiltin s_maoArrayUnion("array_union");

QJMemberName s_maoHands("cartas_em_maos");
QJMemberName s_maoSelected("cartas_em_maos_selecionada");
QJMemberName s_maoTipo("tipo_de_carta");

// The kind each of the nine buckets takes, in the hand's order.
constexpr int kMaoBucketKinds[kCardKinds] = {kCardSpecial,  kCardWeapon,       kCardWeaponMaxLevel,
                                             kCardItem,     kCardGoodModifier, kCardGoodEvent,
                                             kCardItemLoss, kCardBadModifier,  kCardBadEvent};

// The bucket of a card's kind; -1 for a kind outside 0 to 8.
int BucketOfKind(const QJRValue& kind) {
  for (int b = 0; b < kCardKinds; ++b)
    if (Equal(kind, QJRValue(double(kMaoBucketKinds[b])))) return b;
  return -1;
}

struct MaoDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
MaoDeclaration s_maoDeclarations[] = {
    {QJMemberName("cartas_em_maos_ordenar"), kzl_Script_cartas_em_maos_ordenar},
    {QJMemberName("cartas_em_maos_add_inst"), kzl_Script_cartas_em_maos_add_inst},
    {QJMemberName("cartas_em_maos_draw_init"), kzl_Script_cartas_em_maos_draw_init},
    {QJMemberName("cartas_em_maos_draw"), kzl_Script_cartas_em_maos_draw},
};

}  // namespace

// cartas_em_maos_ordenar(player): the player's entry becomes a new array; a
// card listed twice stands once, at its first place, and an entry that is
// no array becomes [].
RValue& kzl_Script_cartas_em_maos_ordenar(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_cartas_em_maos_ordenar", 1);
  const QJRValue player(QJArgument(argc, args, 0));
  QJRValue buckets[kCardKinds];
  for (QJRValue& bucket : buckets) bucket = NewArray(self, other, 0);
  const QJRValue hand = PlayerEntry(s_maoHands, player);
  const int n = Length(hand);
  frame.Line(3);
  for (int i = 0; i < n; ++i) {
    QJRValue card(hand[i]);
    if (!CardExists(self, other, card)) continue;
    const int bucket = BucketOfKind(CardGet(card, s_maoTipo));
    if (bucket >= 0) Call(s_maoArrayPush, self, other, {&buckets[bucket], &card});
  }
  frame.Line(4);
  QJRValue ordered;
  s_maoArrayUnion.Call(self, other, ordered,
                       {&buckets[0], &buckets[1], &buckets[2], &buckets[3], &buckets[4], &buckets[5],
                        &buckets[6], &buckets[7], &buckets[8]});
  SetPlayerEntry(s_maoHands, player, ordered);
  return ReturnUndefined(result);
}

// cartas_em_maos_add_inst(carta, player, ordenar): appends the card (no
// duplicate test, no limit), then orders the hand unless ordenar is given
// and false. Callers that add several cards pass false and order once.
RValue& kzl_Script_cartas_em_maos_add_inst(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args) {
  QJStackFrame frame("kzl_Script_cartas_em_maos_add_inst", 1);
  QJRValue card(QJArgument(argc, args, 0));
  QJRValue player(QJArgument(argc, args, 1));
  const QJRValue order = ArgumentOr(argc, args, 2, QJRValue(true));
  QJRValue hand = PlayerEntry(s_maoHands, player);
  Call(s_maoArrayPush, self, other, {&hand, &card});
  frame.Line(2);
  if (order.asBool()) {
    QJRValue ignored;
    RValue* arguments[] = {&player};
    kzl_Script_cartas_em_maos_ordenar(self, other, ignored, 1, arguments);
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_cartas_em_maos(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_cartas_em_maos", 1);
  SetEmptyListsPerPlayer(self, other, s_maoHands, s_maoSelected);
  for (MaoDeclaration& declaration : s_maoDeclarations)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
