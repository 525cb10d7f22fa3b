// Stand-ins for what the battle start, the characters, the period clock and
// the enemies call of subsystems
// not yet written (not a script of the game). Each says which issue replaces
// it; that issue deletes its lines here. The file-level script
// scr_battle_stand_ins binds them to their global names at game start.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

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
QJMemberName s_standInProporcao("cronometro_proporcao");
QJMemberName s_standInDuracao("cronometro_duracao_dia_e_noite");
QJMemberName s_standInNext("linha_do_tempo_next");
QJMemberName s_standInListas("inimigos_por_turno_array");
QJMemberName s_standInIndexInimigo("index_inimigo_para_spawnar");
QJMemberName s_standInMinichefeSpawnou("minichefe_spawnou");
QJMemberName s_standInLenLista("len_inimigos_por_turno_array");

constexpr double kStandInSpawnerObject = 139;
constexpr double kStandInTurnCooldown = 2.5;
constexpr double kStandInCooldownPerTurn = 0.075;
constexpr double kStandInFirstSetePeleTurn = 28;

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

// The turn now, 0 before any battle set it.
double StandInTurn() {
  const QJRValue turn = Global(s_standInTurno);
  return turn.Kind() == VALUE_UNDEFINED ? 0 : turn.asReal();
}

// Each local player's character of the period's slot (0 by day, 1 by
// night) active and the other one deactivated.
void ShowPeriodCharacters(CInstance* self, CInstance* other, int slot) {
  const QJRValue players = Global(s_standInInstancePlayers);
  const double count = Global(s_standInPlayers).asReal();
  for (int i = 0; i < count && i < Length(players); ++i) {
    const QJRValue pair(players[i]);
    QJRValue shown = pair[slot], hidden = pair[1 - slot];
    if (Call(s_standInExists, self, other, {&shown}).asBool()) Call(s_standInActivate, self, other, {&shown});
    if (Call(s_standInExists, self, other, {&hidden}).asBool())
      Call(s_standInDeactivate, self, other, {&hidden});
  }
}

// linha_do_tempo_start(), until the timeline (W4-34): each local player's
// day character active, the night one deactivated.
RValue& TimelineStartStandIn(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("linha_do_tempo_start (stand-in)", 1);
  ShowPeriodCharacters(self, other, 0);
  return ReturnUndefined(result);
}

// linha_do_tempo_next(), until the timeline (W4-34): the next turn with its
// clock at 0, every spawner back at the start of the new turn's list, and
// the new period's characters in play (even turns by day, odd by night).
RValue& TimelineNextStandIn(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("linha_do_tempo_next (stand-in)", 1);
  const double turn = StandInTurn() + 1;
  SetGlobal(s_standInTurno, QJRValue(turn));
  SetGlobal(s_standInCronometro, QJRValue(0.0));
  const QJRValue lists = Global(s_standInListas);
  const double length = turn < Length(lists) ? Length(QJRValue(lists[static_cast<int>(turn)])) : 0;
  WithInstances(self, other, QJRValue(kStandInSpawnerObject), [&](CInstance* spawner, CInstance*) {
    SelfSet(spawner, s_standInIndexInimigo, QJRValue(0.0));
    SelfSet(spawner, s_standInMinichefeSpawnou, QJRValue(false));
    SelfSet(spawner, s_standInLenLista, QJRValue(length));
  });
  ShowPeriodCharacters(self, other, static_cast<int>(turn) % 2);
  return ReturnUndefined(result);
}

// linha_do_tempo_get_cooldown_inimigos_agora(), until the timeline (W4-34):
// seconds between enemies, shorter each turn; 0 while planning.
RValue& CooldownStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  if (Truth(Global(s_standInPlanejamento))) return Return(result, QJRValue(0.0));
  return Return(result, QJRValue(kStandInTurnCooldown - kStandInCooldownPerTurn * StandInTurn()));
}

// linha_do_tempo_get_evento_agora(), until the timeline (W4-34): "SetePele"
// on the last two turns, else none; none while planning.
RValue& EventoStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  if (Truth(Global(s_standInPlanejamento))) return Return(result, QJRValue(""));
  return Return(result, QJRValue(StandInTurn() >= kStandInFirstSetePeleTurn ? "SetePele" : ""));
}

// planejamento_start(), until the planning screen (W4-30): no planning yet,
// so play goes straight on into the next turn.
RValue& PlanejamentoStartStandIn(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("planejamento_start (stand-in)", 1);
  CallGlobal(self, other, s_standInNext);
  return ReturnUndefined(result);
}

// coletavel_dropar(x, y, id), until the collectibles (W4-19): drops nothing.
RValue& ColetavelDroparStandIn(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(kBattleNoone));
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
    {QJMemberName("linha_do_tempo_get_cooldown_inimigos_agora"), CooldownStandIn},
    {QJMemberName("linha_do_tempo_get_evento_agora"), EventoStandIn},
    // The planning screen (W4-30).
    {QJMemberName("planejamento_start"), PlanejamentoStartStandIn},
    // The collectibles (W4-19).
    {QJMemberName("coletavel_dropar"), ColetavelDroparStandIn},
    // The backpack (W4-17) and the temporary effects (W4-18).
    {QJMemberName("mochila_limpar_todos_equipados"), NoAnswerStandIn},
    {QJMemberName("efeito_temp_limpar_todos"), NoAnswerStandIn},
    // The card counters (W4-26).
    {QJMemberName("cartas_banidas_reset"), NoAnswerStandIn},
    {QJMemberName("rerolls_reset"), NoAnswerStandIn},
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
  // scr_cronometro_dia_noite's globals (W4-34): a day and a night of 60 s each.
  SetGlobal(s_standInCronometro, QJRValue(0.0));
  QJRValue shares = QJNewArray(2);
  QJArraySet(shares, 0, QJRValue(0.5));
  QJArraySet(shares, 1, QJRValue(0.5));
  SetGlobal(s_standInProporcao, shares);
  SetGlobal(s_standInDuracao, QJRValue(120000000.0));
  return result;
}
