// obj_spawn_inimigo_controller: brings the enemies of the turn, one a tick
// at the rhythm the timeline sets, walking the turn's list and reshuffling
// it when used up, with one mini-boss on a "MiniChefe" turn. It stands
// still in planning and in a pause; time owed while a turn had no list is
// paid back later as a burst.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/EnemySpawning.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The first spawn comes on the first step.
constexpr double kSpawnerFirstCooldown = 2;

QJBuiltin s_spawnerShuffle("array_shuffle");
QJBuiltin s_spawnerIrandomRange("irandom_range");
QJBuiltinVariable s_spawnerDeltaTime("delta_time");

QJMemberName s_spawnerInimigos("inimigos_por_turno_array");
QJMemberName s_spawnerMinichefes("minichefe_array");
QJMemberName s_spawnerTurno("linha_do_tempo_turno_atual");
QJMemberName s_spawnerPlanejamento("in_planejamento");
QJMemberName s_spawnerPause("in_pause_any");
QJMemberName s_spawnerConfigInimigos("config_arrays_spawn_inimigos");
QJMemberName s_spawnerConfigMinichefes("config_arrays_spawn_minichefes");
QJMemberName s_spawnerSpawnAround("spawn_single_random_around");
QJMemberName s_spawnerCooldownAgora("linha_do_tempo_get_cooldown_inimigos_agora");
QJMemberName s_spawnerEventoAgora("linha_do_tempo_get_evento_agora");
QJMemberName s_spawnerCooldown("cooldown_spawn");
QJMemberName s_spawnerIndex("index_inimigo_para_spawnar");
QJMemberName s_spawnerIndexMinichefe("index_minichefe_para_spawnar");
QJMemberName s_spawnerMinichefeSpawnou("minichefe_spawnou");
QJMemberName s_spawnerLen("len_inimigos_por_turno_array");

int SpawnerTurn() { return static_cast<int>(Global(s_spawnerTurno).asReal()); }

// The list of a turn in one of the globals of turn lists.
QJRValue TurnList(QJMemberName& global, int turn) {
  const QJRValue lists = Global(global);
  return turn >= 0 && turn < Length(lists) ? QJRValue(lists[turn]) : QJRValue();
}

// The turn's one mini-boss, drawn at random from its list. A turn marked
// for one whose list is empty brings none and says so.
void SpawnMiniBoss(CInstance* self, CInstance* other, int turn) {
  QJRValue list = TurnList(s_spawnerMinichefes, turn);
  const int count = Length(list);
  if (count == 0) {
    DebugLine(self, other, "Nenhum minichefe para o turno " + std::to_string(turn));
  } else {
    QJRValue low(0.0), high(count - 1.0);
    const QJRValue index = Call(s_spawnerIrandomRange, self, other, {&low, &high});
    SelfSet(self, s_spawnerIndexMinichefe, index);
    QJRValue row = list[index.asInt32()];
    CallGlobal(self, other, s_spawnerSpawnAround, {&row});
  }
  SelfSet(self, s_spawnerMinichefeSpawnou, QJRValue(true));
}

}  // namespace

void kzl_Object_obj_spawn_inimigo_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_spawn_inimigo_controller_Create_0", 1);
  // Each battle builds its lists afresh, so a second battle in one run
  // brings what the first did rather than twice as much.
  SetGlobal(s_spawnerInimigos, EmptyTurnLists());
  SetGlobal(s_spawnerMinichefes, EmptyTurnLists());
  CallGlobal(self, other, s_spawnerConfigInimigos);
  CallGlobal(self, other, s_spawnerConfigMinichefes);
  frame.Line(3);
  SelfSet(self, s_spawnerCooldown, QJRValue(kSpawnerFirstCooldown));
  SelfSet(self, s_spawnerIndex, QJRValue(0.0));
  SelfSet(self, s_spawnerIndexMinichefe, QJRValue(0.0));
  SelfSet(self, s_spawnerMinichefeSpawnou, QJRValue(false));
  SelfSet(self, s_spawnerLen, QJRValue(double(Length(TurnList(s_spawnerInimigos, SpawnerTurn())))));
}

void kzl_Object_obj_spawn_inimigo_controller_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_spawn_inimigo_controller_Step_0", 1);
  if (Truth(Global(s_spawnerPlanejamento)) || Truth(Global(s_spawnerPause))) return;
  frame.Line(2);
  const double cooldown = SelfGet(self, s_spawnerCooldown).asReal() - s_spawnerDeltaTime.Get(self).asReal();
  SelfSet(self, s_spawnerCooldown, QJRValue(cooldown));
  const double length = SelfGet(self, s_spawnerLen).asReal();
  if (!(cooldown < 0 && !Equal(QJRValue(cooldown), QJRValue(0.0))) || !(length > 0)) return;
  frame.Line(4);
  double seconds = CallGlobal(self, other, s_spawnerCooldownAgora).asReal();
  const QJRValue evento = CallGlobal(self, other, s_spawnerEventoAgora);
  if (Equal(evento, QJRValue("MaisInimigos"))) seconds /= 2;
  // What went past 0 carries over, so the rhythm does not drift.
  SelfSet(self, s_spawnerCooldown, QJRValue(cooldown + seconds * kBattleMicroseconds));
  frame.Line(6);
  const int turn = SpawnerTurn();
  if (Equal(evento, QJRValue("MiniChefe")) && !Truth(SelfGet(self, s_spawnerMinichefeSpawnou)))
    SpawnMiniBoss(self, other, turn);
  frame.Line(7);
  const double index = SelfGet(self, s_spawnerIndex).asReal();
  if (index < length) {
    QJRValue row = TurnList(s_spawnerInimigos, turn)[static_cast<int>(index)];
    CallGlobal(self, other, s_spawnerSpawnAround, {&row});
    SelfSet(self, s_spawnerIndex, QJRValue(index + 1));
    return;
  }
  // The list is used up: this tick brings none, and the turn goes through
  // its list again in a new order.
  SelfSet(self, s_spawnerIndex, QJRValue(0.0));
  QJRValue list = TurnList(s_spawnerInimigos, turn);
  QJRValue lists = Global(s_spawnerInimigos);
  QJArraySet(lists, turn, Call(s_spawnerShuffle, self, other, {&list}));
  SetGlobal(s_spawnerInimigos, lists);
}
