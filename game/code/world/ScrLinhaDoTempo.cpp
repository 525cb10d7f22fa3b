// scr_linha_do_tempo: the battle's timeline of 30 turns, day and night by
// turn, each with its event and its enemy cooldown; the current turn, the
// planning flag, the period, event and cooldown that apply now, and the start
// of a battle's first turn. The file-level script builds a timeline once, so
// one exists from the title screen on, and binds the timeline's eight
// functions (the turn change and the HUD's two live in their own files).
#include <algorithm>
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/Timeline.h"
#include "game/code/world/World.h"

using namespace game_code;

namespace {

constexpr double kTimelineFirstCooldown = 2.5;
constexpr double kTimelineCooldownStep = 0.075;

constexpr double kTimelineMiniBossLeast = 4, kTimelineMiniBossMost = 8;

QJBuiltinVariable s_timelineRoom("room");
QJBuiltin s_timelineIrandomRange("irandom_range");
QJBuiltin s_timelineLayerGetId("layer_get_id");
QJBuiltin s_timelineBackgroundGetId("layer_background_get_id");
QJBuiltin s_timelineBackgroundBlend("layer_background_blend");
QJBuiltin s_timelineActivate("instance_activate_object");
QJBuiltin s_timelineDeactivate("instance_deactivate_object");

QJMemberName s_timelineTable("linha_do_tempo");
QJMemberName s_timelineTurn("linha_do_tempo_turno_atual");
QJMemberName s_timelineClock("cronometro_time_atual");
QJMemberName s_timelinePlanning("in_planejamento");
QJMemberName s_timelinePlayers("multiplayer_n_jogadores");
QJMemberName s_timelineDepthAdd("depth_add_instance");
QJMemberName s_timelineGetInstancia("player_get_instancia");

struct TimelineDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
TimelineDeclaration s_timelineFunctions[] = {
    {QJMemberName("linha_do_tempo_set"), kzl_Script_linha_do_tempo_set},
    {QJMemberName("linha_do_tempo_get_periodo_do_dia_agora"),
     kzl_Script_linha_do_tempo_get_periodo_do_dia_agora},
    {QJMemberName("linha_do_tempo_get_evento_agora"), kzl_Script_linha_do_tempo_get_evento_agora},
    {QJMemberName("linha_do_tempo_get_cooldown_inimigos_agora"),
     kzl_Script_linha_do_tempo_get_cooldown_inimigos_agora},
    {QJMemberName("linha_do_tempo_start"), kzl_Script_linha_do_tempo_start},
    {QJMemberName("linha_do_tempo_next"), kzl_Script_linha_do_tempo_next},
    {QJMemberName("create_linha_do_tempo_events_hud"), kzl_Script_create_linha_do_tempo_events_hud},
    {QJMemberName("draw_linha_do_tempo"), kzl_Script_draw_linha_do_tempo},
};

bool Planning() {
  const QJRValue flag = Global(s_timelinePlanning);
  return flag.Kind() != VALUE_UNDEFINED && flag.asBool();
}

QJRValue TurnEntry(int period) {
  QJRValue entry = QJNewArray(3);
  QJArraySet(entry, kTurnPeriod, QJRValue(period == 0 ? "Dia" : "Noite"));
  QJArraySet(entry, kTurnEvent, QJRValue(""));
  return entry;  // cell 2 stays 0: reserved, so the cooldown keeps its cell
}

}  // namespace

namespace game_code {

QJRValue TimelineTurnEntry() {
  const QJRValue table = Global(s_timelineTable);
  const double turn = Global(s_timelineTurn).asReal();
  const int last = std::max(Length(table), 1) - 1;
  const int index = std::isnan(turn) ? 0 : int(std::clamp(std::trunc(turn), 0.0, double(last)));
  return QJRValue(table[index]);
}

void TimelineTint(CInstance* self, CInstance* other, double colour) {
  QJRValue name("Background");
  QJRValue layer = Call(s_timelineLayerGetId, self, other, {&name});
  QJRValue background = Call(s_timelineBackgroundGetId, self, other, {&layer});
  QJRValue blend(colour);
  Call(s_timelineBackgroundBlend, self, other, {&background, &blend});
}

void TimelineDepthAdd(CInstance* self, CInstance* other, const RValue& instance) {
  QJRValue id(instance);
  CallGlobal(self, other, s_timelineDepthAdd, {&id});
}

QJRValue TimelineCharacter(CInstance* self, CInstance* other, int player, const char* period) {
  QJRValue index = QJRValue(double(player)), name = QJRValue(period);
  return CallGlobal(self, other, s_timelineGetInstancia, {&index, &name});
}

int TimelinePlayers() {
  const double count = Global(s_timelinePlayers).asReal();
  return count > 0 ? int(std::min(count, double(INT32_MAX))) : 0;
}

}  // namespace game_code

// Every call replaces the whole table: a battle starts from a fresh one.
RValue& kzl_Script_linha_do_tempo_set(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_set", 1);
  SetGlobal(s_timelineClock, QJRValue(0.0));
  SetGlobal(s_timelineTurn, QJRValue(0.0));
  SetGlobal(s_timelinePlanning, QJRValue(false));
  frame.Line(5);
  QJRValue table = QJNewArray(kTimelineTurns);
  for (int turn = 0; turn < kTimelineTurns; ++turn) QJArraySet(table, turn, TurnEntry(turn % 2));
  frame.Line(6);
  QJArraySet(table(kTimelineTurns - 1), kTurnEvent, QJRValue("SetePele"));
  QJArraySet(table(kTimelineTurns - 2), kTurnEvent, QJRValue("SetePele"));
  // A count of mini-boss turns is drawn and left unused: no turn carries a
  // mini-boss, but the random sequence after a build stays as it always was.
  QJRValue least(kTimelineMiniBossLeast), most(kTimelineMiniBossMost);
  Call(s_timelineIrandomRange, self, other, {&least, &most});
  frame.Line(7);
  // A running value, as the cooldowns were always made: turn 8 holds
  // 1.899999999999999, not 1.9.
  double cooldown = kTimelineFirstCooldown;
  for (int turn = 0; turn < kTimelineTurns; ++turn) {
    QJArraySet(table(turn), kTurnCooldown, QJRValue(cooldown));
    cooldown -= kTimelineCooldownStep;
  }
  SetGlobal(s_timelineTable, table);
  return ReturnUndefined(result);
}

RValue& kzl_Script_linha_do_tempo_get_periodo_do_dia_agora(CInstance* self, CInstance*, RValue& result, int,
                                                           RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_get_periodo_do_dia_agora", 1);
  if (Equal(s_timelineRoom.Get(self), QJRValue(kTimelineCampRoom)))
    return Return(result, QJRValue("Acampamento"));
  if (Planning()) return Return(result, QJRValue("Planejamento"));
  const QJRValue entry = TimelineTurnEntry();
  return Return(result, entry[kTurnPeriod]);
}

RValue& kzl_Script_linha_do_tempo_get_evento_agora(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_get_evento_agora", 1);
  if (Planning()) return Return(result, QJRValue(""));
  const QJRValue entry = TimelineTurnEntry();
  return Return(result, entry[kTurnEvent]);
}

RValue& kzl_Script_linha_do_tempo_get_cooldown_inimigos_agora(CInstance*, CInstance*, RValue& result, int,
                                                              RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_get_cooldown_inimigos_agora", 1);
  if (Planning()) return Return(result, QJRValue(0.0));
  const QJRValue entry = TimelineTurnEntry();
  return Return(result, entry[kTurnCooldown]);
}

// The turn is reset before the period is asked, so in the battle room out
// of planning the day characters always come first.
RValue& kzl_Script_linha_do_tempo_start(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_start", 1);
  SetGlobal(s_timelineTurn, QJRValue(0.0));
  SetGlobal(s_timelineClock, QJRValue(0.0));
  frame.Line(2);
  QJRValue period;
  kzl_Script_linha_do_tempo_get_periodo_do_dia_agora(self, other, period, 0, nullptr);
  const bool day = Equal(period, QJRValue("Dia"));
  const int players = TimelinePlayers();
  for (int i = 0; i < players; ++i) {
    QJRValue dayCharacter = TimelineCharacter(self, other, i, "Dia");
    QJRValue nightCharacter = TimelineCharacter(self, other, i, "Noite");
    QJRValue& incoming = day ? dayCharacter : nightCharacter;
    QJRValue& outgoing = day ? nightCharacter : dayCharacter;
    TimelineDepthAdd(self, other, incoming);
    Call(s_timelineActivate, self, other, {&incoming});
    Call(s_timelineDeactivate, self, other, {&outgoing});
  }
  TimelineTint(self, other, day ? kTimelineDayTint : kTimelineNightTint);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_linha_do_tempo(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_linha_do_tempo", 1);
  QJRValue ignored;
  kzl_Script_linha_do_tempo_set(self, other, ignored, 0, nullptr);
  SetGlobal(s_timelinePlanning, QJRValue(false));
  for (TimelineDeclaration& declaration : s_timelineFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
