// scr_linha_do_tempo, the turn change: linha_do_tempo_next moves the battle
// to the next turn and makes the world match it. The spawner starts the new
// turn's enemy list, each equipped modifier gets its turn-change hook, the
// HUD shows the coming turns again, the clock restarts, and each player's
// active character is swapped for the other period's, which takes its
// place; then the background is tinted for the period.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/Timeline.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

QJBuiltin s_nextActivate("instance_activate_object");
QJBuiltin s_nextDeactivate("instance_deactivate_object");

QJMemberName s_nextTurn("linha_do_tempo_turno_atual");
QJMemberName s_nextClock("cronometro_time_atual");
QJMemberName s_nextEnemiesByTurn("inimigos_por_turno_array");
QJMemberName s_nextSpawnIndex("index_inimigo_para_spawnar");
QJMemberName s_nextMiniBossSpawned("minichefe_spawnou");
QJMemberName s_nextEnemyCount("len_inimigos_por_turno_array");
QJMemberName s_nextTurnHook("funcao_troca_turno");
QJMemberName s_nextId("id");
QJMemberName s_nextHudRebuild("create_linha_do_tempo_events_hud");
QJMemberName s_nextInstancePlayers("instance_players");
QJMemberName s_nextSpinning("virar_piao");
QJMemberName s_nextTop("piao_inst");
QJMemberName s_nextSmoke("inst_fumaca");
QJMemberName s_nextX("x");
QJMemberName s_nextY("y");

// with (object) over the live instances of the object the name gives; a
// name that is no object of the game visits nothing.
template <typename Body>
void WithEach(CInstance* self, CInstance* other, const char* object, Body&& body) {
  const QJRValue index = WorldAssetIndex(self, other, object);
  if (index.asReal() < 0) return;
  WithInstances(self, other, index, body);
}

// The length of the new turn's enemy list; 0 when that turn has no list.
double EnemyListLength() {
  const QJRValue lists = Global(s_nextEnemiesByTurn);
  const double turn = Global(s_nextTurn).asReal();
  if (!(turn >= 0 && turn < Length(lists))) return 0;
  return Length(lists[int(turn)]);
}

void SetActive(CInstance* self, CInstance* other, QJBuiltin& change, const RValue& instance) {
  QJRValue id(instance);
  Call(change, self, other, {&id});
}

// The outgoing character's spinning top and its smoke put away, then the
// incoming one's registered and shown: the top follows the character that
// owns the effect.
void SwapTops(CInstance* self, CInstance* other, const QJRValue& outgoing, const QJRValue& incoming) {
  if (Truth(TargetVariable(outgoing, s_nextSpinning))) {
    const QJRValue top = TargetVariable(outgoing, s_nextTop);
    SetActive(self, other, s_nextDeactivate, top);
    SetActive(self, other, s_nextDeactivate, TargetVariable(top, s_nextSmoke));
  }
  if (Truth(TargetVariable(incoming, s_nextSpinning))) {
    const QJRValue top = TargetVariable(incoming, s_nextTop);
    TimelineDepthAdd(self, other, top);
    TimelineDepthAdd(self, other, TargetVariable(top, s_nextSmoke));
    SetActive(self, other, s_nextActivate, top);
    SetActive(self, other, s_nextActivate, TargetVariable(top, s_nextSmoke));
  }
}

void SwapCharacters(CInstance* self, CInstance* other, bool day) {
  const int players = TimelinePlayers();
  for (int i = 0; i < players; ++i) {
    const QJRValue dayCharacter = TimelineCharacter(self, other, i, "Dia");
    const QJRValue nightCharacter = TimelineCharacter(self, other, i, "Noite");
    const QJRValue& incoming = day ? dayCharacter : nightCharacter;
    const QJRValue& outgoing = day ? nightCharacter : dayCharacter;
    SwapTops(self, other, outgoing, incoming);
    TimelineDepthAdd(self, other, incoming);
    SetActive(self, other, s_nextActivate, incoming);
    SetActive(self, other, s_nextDeactivate, outgoing);
    // The pair as the players' list holds it now: [day, night].
    const QJRValue pair(Global(s_nextInstancePlayers)[i]);
    const QJRValue from(pair[day ? 1 : 0]), to(pair[day ? 0 : 1]);
    SetTargetVariable(to, s_nextX, TargetVariable(from, s_nextX));
    SetTargetVariable(to, s_nextY, TargetVariable(from, s_nextY));
  }
}

}  // namespace

// Every later step sees the raised turn: the spawner's list and the HUD are
// the new turn's.
RValue& kzl_Script_linha_do_tempo_next(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_linha_do_tempo_next", 1);
  SetGlobal(s_nextTurn, Global(s_nextTurn) + 1);
  frame.Line(2);
  WithEach(self, other, "obj_spawn_inimigo_controller", [](CInstance* spawner, CInstance*) {
    QJObjectBase* object = AsObject(spawner);
    QJMemberSet(object, s_nextSpawnIndex.Id(), QJRValue(0.0));
    QJMemberSet(object, s_nextMiniBossSpawned.Id(), QJRValue(false));
    QJMemberSet(object, s_nextEnemyCount.Id(), QJRValue(EnemyListLength()));
  });
  frame.Line(3);
  WithEach(self, other, "obj_modificador", [](CInstance* modifier, CInstance* caller) {
    QJObjectBase* object = AsObject(modifier);
    QJRValue hook = QJMemberGet(object, s_nextTurnHook.Id());
    QJRValue id = QJMemberGet(object, s_nextId.Id());
    RValue* arguments[] = {&id};
    QJRValue ignored;
    QJKZL_CallMethod(modifier, caller, ignored, 1, &hook, arguments);
  });
  frame.Line(4);
  WithEach(self, other, "obj_linha_do_tempo",
           [](CInstance* strip, CInstance* caller) { CallGlobal(strip, caller, s_nextHudRebuild); });
  frame.Line(5);
  SetGlobal(s_nextClock, QJRValue(0.0));
  frame.Line(6);
  QJRValue period;
  kzl_Script_linha_do_tempo_get_periodo_do_dia_agora(self, other, period, 0, nullptr);
  const bool day = Equal(period, QJRValue("Dia"));
  frame.Line(7);
  SwapCharacters(self, other, day);
  TimelineTint(self, other, day ? kTimelineDayTint : kTimelineNightTint);
  return ReturnUndefined(result);
}
