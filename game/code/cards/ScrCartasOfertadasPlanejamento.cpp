// scr_cartas_ofertadas_planejamento: the cards offered to each local player
// in the planning phase, the global cartas_ofertadas_no_planejamento (card
// instances per player, in the order they came) and
// cartas_ofertadas_no_planejamento_selecionada (the planning screen's
// selection, -1 for none). A draw alternates between two fixed pools of card
// ids, starting on either; clearing destroys the cards still on offer.
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

const char* const kOfertaFirstPool[] = {"CA000", "CA001", "CA003", "CA004", "CA005",
                                        "CA006", "CA007", "CA008", "CA009", "CA010",
                                        "CA017", "CA018", "CA021", "CA065", "CA066"};
const char* const kOfertaSecondPool[] = {"CA054", "CA056", "CA042", "CA067", "CA068", "CA069"};

QJBuiltin s_ofertaArrayPush("array_push");
QJBuiltin s_ofertaChoose("choose");
QJBuiltin s_ofertaDestroy("instance_destroy");

QJMemberName s_ofertaOffers("cartas_ofertadas_no_planejamento");
QJMemberName s_ofertaSelected("cartas_ofertadas_no_planejamento_selecionada");
QJMemberName s_ofertaCartaId("carta_id");
QJMemberName s_ofertaOnde("onde_esta_essa_carta");
QJMemberName s_ofertaTurno("linha_do_tempo_turno_atual");
QJMemberName s_ofertaArrayChoose("array_choose");
QJMemberName s_ofertaCartasGanhas("atributo_get_valor_final_de_cartas_ganhas_no_planejamento");

// The number an id's digits form ("CA054" is 54).
double IdNumber(const char* id) {
  std::string digits;
  for (const char* c = id; *c != '\0'; ++c)
    if (*c >= '0' && *c <= '9') digits += *c;
  return std::strtod(digits.c_str(), nullptr);
}

// The pool's ids but those whose number one of `left_out` is.
std::vector<const char*> PoolWithout(const char* const* ids, size_t count,
                                     const std::vector<QJRValue>& leftOut) {
  std::vector<const char*> pool;
  for (size_t i = 0; i < count; ++i) {
    bool excluded = false;
    for (const QJRValue& id : leftOut) excluded = excluded || Equal(id, QJRValue(IdNumber(ids[i])));
    if (!excluded) pool.push_back(ids[i]);
  }
  return pool;
}

QJRValue PoolArray(CInstance* self, CInstance* other, const std::vector<const char*>& ids) {
  QJRValue array = NewArray(self, other, static_cast<int>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) QJArraySet(array, static_cast<int>(i), QJRValue(ids[i]));
  return array;
}

// The carta_id of every card of the player's offer that still exists.
std::vector<QJRValue> OfferedIds(CInstance* self, CInstance* other, const QJRValue& player) {
  std::vector<QJRValue> ids;
  const QJRValue offer = PlayerEntry(s_ofertaOffers, player);
  for (int i = 0; i < Length(offer); ++i) {
    const QJRValue card(offer[i]);
    if (CardExists(self, other, card)) ids.push_back(CardGet(card, s_ofertaCartaId));
  }
  return ids;
}

// How many cards a draw makes: the count asked, or the player's final
// planning-cards value for -1; one more on the battle's first turn.
double DrawCount(CInstance* self, CInstance* other, const QJRValue& count, QJRValue player) {
  QJRValue n = count;
  if (Equal(count, QJRValue(-1.0))) n = CallGlobal(self, other, s_ofertaCartasGanhas, {&player});
  if (Equal(Global(s_ofertaTurno), QJRValue(0.0))) n = n + 1.0;
  return n.asReal();
}

void ClearOffer(CInstance* self, CInstance* other, QJRValue player) {
  QJRValue ignored;
  RValue* arguments[] = {&player};
  kzl_Script_cartas_ofertadas_no_planejamento_limpar(self, other, ignored, 1, arguments);
}

struct OfertaDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
OfertaDeclaration s_ofertaDeclarations[] = {
    {QJMemberName("cartas_ofertadas_no_planejamento_add_inst"),
     kzl_Script_cartas_ofertadas_no_planejamento_add_inst},
    {QJMemberName("cartas_ofertadas_no_planejamento_sortear"),
     kzl_Script_cartas_ofertadas_no_planejamento_sortear},
    {QJMemberName("cartas_ofertadas_no_planejamento_limpar"),
     kzl_Script_cartas_ofertadas_no_planejamento_limpar},
};

}  // namespace

// cartas_ofertadas_no_planejamento_add_inst(inst, player): appends the card.
RValue& kzl_Script_cartas_ofertadas_no_planejamento_add_inst(CInstance* self, CInstance* other,
                                                             RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_cartas_ofertadas_no_planejamento_add_inst", 1);
  QJRValue card(QJArgument(argc, args, 0));
  QJRValue offer = PlayerEntry(s_ofertaOffers, QJArgument(argc, args, 1));
  Call(s_ofertaArrayPush, self, other, {&offer, &card});
  return ReturnUndefined(result);
}

// cartas_ofertadas_no_planejamento_sortear(player, excluir_atuais,
// quantidade): adds cards to the player's offer, alternately from the two
// pools; an id may come up more than once. With excluir_atuais the current
// offer is cleared and its ids are left out of both pools. A pool the
// exclusion emptied hands its turn to the other; with both empty nothing is
// drawn.
RValue& kzl_Script_cartas_ofertadas_no_planejamento_sortear(CInstance* self, CInstance* other, RValue& result,
                                                            int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_cartas_ofertadas_no_planejamento_sortear", 1);
  QJRValue player(QJArgument(argc, args, 0));
  const QJRValue count = ArgumentOr(argc, args, 2, QJRValue(-1.0));
  std::vector<QJRValue> leftOut;
  if (ArgumentOr(argc, args, 1, QJRValue(false)).asBool()) {
    leftOut = OfferedIds(self, other, player);
    ClearOffer(self, other, player);
  }
  const std::vector<const char*> first = PoolWithout(kOfertaFirstPool, std::size(kOfertaFirstPool), leftOut);
  const std::vector<const char*> second =
      PoolWithout(kOfertaSecondPool, std::size(kOfertaSecondPool), leftOut);
  frame.Line(4);
  QJRValue no(false), yes(true);
  bool alternar = Call(s_ofertaChoose, self, other, {&no, &yes}).asBool();
  const double n = DrawCount(self, other, count, player);
  frame.Line(6);
  for (int i = 0; i < static_cast<int>(n); ++i) {
    const std::vector<const char*>* pool = alternar ? &first : &second;
    if (pool->empty()) pool = alternar ? &second : &first;
    if (pool->empty()) break;
    alternar = !alternar;
    QJRValue ids = PoolArray(self, other, *pool);
    QJRValue id = CallGlobal(self, other, s_ofertaArrayChoose, {&ids});
    QJRValue ignored;
    RValue* arguments[] = {&id, &player};
    kzl_Script_carta_criar_para_oferta_planejamento(self, other, ignored, 2, arguments);
  }
  return ReturnUndefined(result);
}

// cartas_ofertadas_no_planejamento_limpar(player): destroys the offered cards
// still on offer (an accepted card is in the hand, and stays) and gives the
// player a new empty offer. A card that has already ended is passed over.
RValue& kzl_Script_cartas_ofertadas_no_planejamento_limpar(CInstance* self, CInstance* other, RValue& result,
                                                           int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_cartas_ofertadas_no_planejamento_limpar", 1);
  const QJRValue player(QJArgument(argc, args, 0));
  const QJRValue offer = PlayerEntry(s_ofertaOffers, player);
  const int n = Length(offer);
  for (int i = 0; i < n; ++i) {
    QJRValue card(offer[i]);
    if (!CardExists(self, other, card)) continue;
    if (Equal(CardGet(card, s_ofertaOnde), QJRValue(kCardOffered)))
      Call(s_ofertaDestroy, self, other, {&card});
  }
  frame.Line(3);
  SetPlayerEntry(s_ofertaOffers, player, NewArray(self, other, 0));
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_cartas_ofertadas_planejamento(CInstance* self, CInstance* other, RValue& result,
                                                           int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_cartas_ofertadas_planejamento", 1);
  SetEmptyListsPerPlayer(self, other, s_ofertaOffers, s_ofertaSelected);
  for (OfertaDeclaration& declaration : s_ofertaDeclarations)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
