// Stand-ins for what the battle start and the characters call of subsystems
// not yet written (not a script of the game). Each says which issue replaces
// it; that issue deletes its lines here. The file-level script
// scr_battle_stand_ins binds them to their global names at game start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_standInExists("instance_exists");
QJBuiltin s_standInActivate("instance_activate_object");
QJBuiltin s_standInDeactivate("instance_deactivate_object");

QJMemberName s_standInPlayers("multiplayer_n_jogadores");
QJMemberName s_standInInstancePlayers("instance_players");
QJMemberName s_standInTurno("linha_do_tempo_turno_atual");
QJMemberName s_standInCronometro("cronometro_time_atual");
QJMemberName s_standInPlanejamento("in_planejamento");

RValue& NoAnswerStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}

// linha_do_tempo_set(), until the timeline (W4-34): no turns yet, but turn
// 0, the clock at 0 and out of planning, which the period readers rely on.
RValue& TimelineSetStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  SetGlobal(s_standInTurno, QJRValue(0.0));
  SetGlobal(s_standInCronometro, QJRValue(0.0));
  SetGlobal(s_standInPlanejamento, QJRValue(false));
  return ReturnUndefined(result);
}

// linha_do_tempo_next(), until the timeline (W4-34): the next turn.
RValue& TimelineNextStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  SetGlobal(s_standInTurno, Global(s_standInTurno) + 1.0);
  return ReturnUndefined(result);
}

// linha_do_tempo_start(), until the timeline (W4-34): each local player's
// day character active, the night one deactivated.
RValue& TimelineStartStandIn(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("linha_do_tempo_start (stand-in)", 1);
  const QJRValue players = Global(s_standInInstancePlayers);
  const double count = Global(s_standInPlayers).asReal();
  for (int i = 0; i < count && i < Length(players); ++i) {
    const QJRValue pair(players[i]);
    QJRValue day = pair[0], night = pair[1];
    if (Call(s_standInExists, self, other, {&day}).asBool()) Call(s_standInActivate, self, other, {&day});
    if (Call(s_standInExists, self, other, {&night}).asBool())
      Call(s_standInDeactivate, self, other, {&night});
  }
  return ReturnUndefined(result);
}

// arma_equipar(weapon, period, player, ...), until weapon equipping
// (W4-15): equips nothing and answers noone.
RValue& ArmaEquiparStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(kBattleNoone));
}

struct StandIn {
  QJMemberName name;
  PFUNC_QJC function;
};
StandIn s_battleStandIns[] = {
    // The timeline (W4-34).
    {QJMemberName("linha_do_tempo_set"), TimelineSetStandIn},
    {QJMemberName("linha_do_tempo_start"), TimelineStartStandIn},
    {QJMemberName("linha_do_tempo_next"), TimelineNextStandIn},
    // The temporary effects (W4-18).
    {QJMemberName("efeito_temp_limpar_todos"), NoAnswerStandIn},
    // Weapon equipping (W4-15).
    {QJMemberName("arma_equipar"), ArmaEquiparStandIn},
};

}  // namespace

RValue& kzl_GlobalScript_scr_battle_stand_ins(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_battle_stand_ins", 1);
  for (StandIn& standIn : s_battleStandIns) BindGlobalFunction(self, standIn.name, standIn.function);
  // The timeline's planning flag (W4-34) from the start, so the period of
  // the day reads in rooms entered before any battle (a character's sprite
  // set asks it in its Create).
  SetGlobal(s_standInPlanejamento, QJRValue(false));
  return result;
}
