// scr_gerenciamento_cartas_sorteio: each local player's rerolls and card
// bans in a battle. The rerolls and bans left are the player's final maxima
// (read anew on every call) less what was used; the battle start resets both
// counters. A reroll draws the offer again without its current cards. Bans
// are counted but nothing spends them yet, so the bans left stay the maximum.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_sorteioRerolls("rerolls_count");
QJMemberName s_sorteioBanCount("cartas_banidas_count");
QJMemberName s_sorteioBanned("cartas_banidas");
QJMemberName s_sorteioHappened("reroll_aconteceu");
QJMemberName s_sorteioRerollsMax("atributo_get_valor_final_de_rerolls_max");
QJMemberName s_sorteioBansMax("atributo_get_valor_final_de_banimentos_max");

// global = [value(0), ..., value(3)], one element per local player.
template <typename Element>
void SetPerPlayer(CInstance* self, CInstance* other, QJMemberName& global, Element element) {
  QJRValue all = NewArray(self, other, kCardPlayers);
  for (int p = 0; p < kCardPlayers; ++p) QJArraySet(all, p, element());
  SetGlobal(global, all);
}

// maximum(player) - global[player].
QJRValue LeftOf(CInstance* self, CInstance* other, QJMemberName& maximum, QJMemberName& used,
                QJRValue player) {
  return CallGlobal(self, other, maximum, {&player}) - PlayerEntry(used, player);
}

struct SorteioDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};

}  // namespace

RValue& kzl_Script_cartas_banidas_reset(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_cartas_banidas_reset", 1);
  SetPerPlayer(self, other, s_sorteioBanCount, [] { return QJRValue(0.0); });
  SetPerPlayer(self, other, s_sorteioBanned, [&] { return NewArray(self, other, 0); });
  return ReturnUndefined(result);
}

RValue& kzl_Script_banimentos_disponiveis(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_banimentos_disponiveis", 1);
  return Return(result, LeftOf(self, other, s_sorteioBansMax, s_sorteioBanCount, QJArgument(argc, args, 0)));
}

RValue& kzl_Script_rerolls_reset(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_rerolls_reset", 1);
  SetPerPlayer(self, other, s_sorteioRerolls, [] { return QJRValue(0.0); });
  return ReturnUndefined(result);
}

// rerolls_disponiveis(player): negative when the maximum fell below the
// rerolls used.
RValue& kzl_Script_rerolls_disponiveis(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args) {
  QJStackFrame frame("kzl_Script_rerolls_disponiveis", 1);
  return Return(result,
                LeftOf(self, other, s_sorteioRerollsMax, s_sorteioRerolls, QJArgument(argc, args, 0)));
}

// reroll(player): with a reroll left, counts it and draws the player's offer
// again (the default count, the current cards left out); else nothing.
RValue& kzl_Script_reroll(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_reroll", 1);
  QJRValue player(QJArgument(argc, args, 0));
  QJRValue left;
  RValue* arguments[] = {&player};
  kzl_Script_rerolls_disponiveis(self, other, left, 1, arguments);
  if (left.asReal() <= 0) return ReturnUndefined(result);
  frame.Line(2);
  SetPlayerEntry(s_sorteioRerolls, player, PlayerEntry(s_sorteioRerolls, player) + 1.0);
  QJRValue exclude(true);
  QJRValue ignored;
  RValue* draw[] = {&player, &exclude};
  kzl_Script_cartas_ofertadas_no_planejamento_sortear(self, other, ignored, 2, draw);
  SetGlobal(s_sorteioHappened, QJRValue(true));
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_gerenciamento_cartas_sorteio(CInstance* self, CInstance* other, RValue& result,
                                                          int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_gerenciamento_cartas_sorteio", 1);
  static SorteioDeclaration bans[] = {
      {QJMemberName("cartas_banidas_reset"), kzl_Script_cartas_banidas_reset},
      {QJMemberName("banimentos_disponiveis"), kzl_Script_banimentos_disponiveis},
  };
  static SorteioDeclaration rerolls[] = {
      {QJMemberName("rerolls_reset"), kzl_Script_rerolls_reset},
      {QJMemberName("rerolls_disponiveis"), kzl_Script_rerolls_disponiveis},
      {QJMemberName("reroll"), kzl_Script_reroll},
  };
  QJRValue ignored;
  kzl_Script_cartas_banidas_reset(self, other, ignored, 0, nullptr);
  for (SorteioDeclaration& declaration : bans)
    BindGlobalFunction(self, declaration.name, declaration.function);
  SetGlobal(s_sorteioHappened, QJRValue(false));
  kzl_Script_rerolls_reset(self, other, ignored, 0, nullptr);
  for (SorteioDeclaration& declaration : rerolls)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
