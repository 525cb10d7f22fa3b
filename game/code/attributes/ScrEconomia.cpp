// scr_economia: the game's two currencies. pontos_de_bencao holds each local
// player's blessing points (a battle start zeroes them again), reis the réis
// of the whole run; neither is saved. A blessing-point pickup credits every
// local player, each scaled by the blessing-point gain of that player's
// character of the period now and rounded up to a whole point; réis are
// added as they come.
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr int kEconomiaJogadores = 4;

QJBuiltin s_economiaCeil("ceil");
QJMemberName s_economiaPontos("pontos_de_bencao");
QJMemberName s_economiaReis("reis");
QJMemberName s_economiaNJogadores("multiplayer_n_jogadores");
QJMemberName s_economiaPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_economiaInstancia("player_get_instancia");
QJMemberName s_economiaGanho("atributo_get_valor_final_de_ganho_de_pontos_de_bencao");
QJMemberName s_economiaPontosAdd("pontos_de_bencao_add");
QJMemberName s_economiaReisAdd("reis_add");

}  // namespace

RValue& kzl_Script_pontos_de_bencao_add(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_pontos_de_bencao_add", 1);
  const QJRValue valor(QJArgument(argc, args, 0));
  const int players = static_cast<int>(Global(s_economiaNJogadores).asReal());
  for (int i = 0; i < players; ++i) {
    frame.Line(2);
    QJRValue player(i);
    QJRValue periodo = CallGlobal(self, other, s_economiaPeriodo);
    QJRValue character = CallGlobal(self, other, s_economiaInstancia, {&player, &periodo});
    const QJRValue gain = CallGlobal(self, other, s_economiaGanho, {&character});
    frame.Line(3);
    QJRValue scaled = valor * gain;
    QJRValue points = Global(s_economiaPontos);
    QJArraySet(points, i, QJRValue(points[i]) + Call(s_economiaCeil, self, other, {&scaled}));
    SetGlobal(s_economiaPontos, points);
  }
  return ReturnUndefined(result);
}

RValue& kzl_Script_reis_add(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_reis_add", 1);
  SetGlobal(s_economiaReis, Global(s_economiaReis) + QJRValue(QJArgument(argc, args, 0)));
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_economia(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_economia", 1);
  SetGlobal(s_economiaReis, QJRValue(0.0));
  SetGlobal(s_economiaPontos, QJNewArray(kEconomiaJogadores));
  BindGlobalFunction(self, s_economiaPontosAdd, kzl_Script_pontos_de_bencao_add);
  BindGlobalFunction(self, s_economiaReisAdd, kzl_Script_reis_add);
  return result;
}
