// Enemy spawning in the started bundle's battle room: the turn lists from a
// fixture enemies' table, the spawner's ticks driven directly on the test
// clock's delta_time, the placement bands and the creation from a row; and
// a battle run on by itself through two periods, as a player would see it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/battle/RecordedGlobals.h"
#include "tests/tools/gamebuild/EnemiesBundleTest.h"

void kzl_Object_obj_spawn_inimigo_controller_Create_0(CInstance* self, CInstance* other);
void kzl_Object_obj_spawn_inimigo_controller_Step_0(CInstance* self, CInstance* other);

namespace {

using namespace enemies_bundle_test;
using battle_test::RecordedGlobals;
using game_bundle_test::StartedBundle;

// A row of the enemies' table: its type, map, flags and frequency by turn.
QJRValue SpawnRow(int index, double type, const char* map, bool melee, bool ranged,
                  const std::vector<double>& freq) {
  QJRValue frequency = QJNewArray(0);
  for (size_t t = 0; t < freq.size(); ++t) QJArraySet(frequency, int(t), QJRValue(freq[t]));
  char id[8];
  std::snprintf(id, sizeof id, "IN%03d", index);
  return Row({QJRValue(id),
              QJRValue("Fixture"),
              QJRValue(""),
              QJRValue(type),
              QJRValue(map),
              Row({}),
              QJRValue(melee),
              QJRValue(ranged),
              Row({QJRValue("Comum")}),
              QJRValue(0.5),
              QJRValue(30.0),
              QJRValue(250.0),
              QJRValue(10.0),
              QJRValue(3.0),
              QJRValue(1.5),
              QJRValue(2.0),
              QJRValue(400.0),
              QJRValue(0.5),
              QJRValue("INIMIGO_MELEE"),
              QJRValue("spr_in000_parado_2k"),
              QJRValue("spr_in000_andando_2k"),
              QJRValue("spr_in000_ataque_2k"),
              QJRValue("spr_in000_projetil_2k"),
              QJRValue(0.0),
              QJRValue(0.0),
              QJRValue(0.0),
              QJRValue(0.0),
              frequency});
}
std::vector<double> Every(double n) { return std::vector<double>(30, n); }
std::vector<double> OnlyIn(int turn, double n) {
  std::vector<double> freq(30, 0);
  freq[turn] = n;
  return freq;
}

// The enemies' table swapped for a fixture while the scope lasts.
class FixtureTable {
 public:
  explicit FixtureTable(std::initializer_list<QJRValue> rows) : m_saved(GlobalValue("conteudo_inimigos")) {
    PutGlobal("conteudo_inimigos", Row(rows));
  }
  ~FixtureTable() { PutGlobal("conteudo_inimigos", m_saved); }

 private:
  QJRValue m_saved;
};

std::string TurnLists(const char* global) {
  const QJRValue lists = GlobalValue(global);
  std::string shown;
  for (int t = 0; t < 30; ++t) {
    const QJRValue list(lists[t]);
    std::vector<int> rows;
    for (int i = 0; i < list.pRefArray->m_length; ++i) rows.push_back(QJRValue(list[i]).asInt32());
    std::sort(rows.begin(), rows.end());
    shown += std::to_string(t) + ":";
    for (int row : rows) shown += std::to_string(row) + ",";
    shown += " ";
  }
  return shown;
}

std::string ShowList(const QJRValue& list) {
  std::string shown = "[";
  const int length = list.Kind() == VALUE_ARRAY ? list.pRefArray->m_length : 0;
  for (int i = 0; i < length; ++i) shown += (i ? ", " : "") + std::to_string(QJRValue(list[i]).asInt32());
  return shown + "]";
}

// The enemies alive now (the compartments, children of the enemy object,
// left out).
std::vector<CInstance*> EnemiesNow() {
  std::vector<CInstance*> enemies;
  for (int i = 0; i < CountOf(kEnemyObject); ++i) {
    CInstance* found = ById(Builtin("instance_find", {kEnemyObject, double(i)}));
    if (found != nullptr && Real(found, "object_index") == kEnemyObject) enemies.push_back(found);
  }
  return enemies;
}

CInstance* NewSpawner() {
  return ById(Builtin("instance_create_layer", {0.0, 0.0, QJRValue("Controle"), kSpawnerObject}));
}

// Rows by type and map into the turn lists, each as often as its frequency
// in that turn; mini-bosses in row order; a second battle builds the same
// lists again; in another room nothing changes.
TEST_F(StartedBundle, TheSpawnerBuildsEachTurnsListsFromTheEnemiesTable) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  FixtureTable table({SpawnRow(0, 0, "MAPA_CAATINGA", true, false, OnlyIn(5, 3)),
                      SpawnRow(1, 0, "MAPA_CANUDOS", true, false, Every(1)),
                      SpawnRow(2, 2, "MAPA_CAATINGA", true, false, Every(1)),
                      SpawnRow(3, 1, "MAPA_CAATINGA", true, false, Every(1)),
                      SpawnRow(4, 1, "MAPA_CAATINGA", true, false, OnlyIn(0, 2))});
  std::string regular = "", bosses = "";
  for (int t = 0; t < 30; ++t) {
    regular += std::to_string(t) + (t == 5 ? ":0,0,0, " : ": ");
    bosses += std::to_string(t) + (t == 0 ? ":3,4,4, " : ":3, ");
  }
  CInstance* spawner = NewSpawner();
  for (int battle = 0; battle < 2; ++battle) {
    SCOPED_TRACE(battle);
    if (battle == 1) kzl_Object_obj_spawn_inimigo_controller_Create_0(spawner, spawner);
    EXPECT_EQ(TurnLists("inimigos_por_turno_array"), regular);
    EXPECT_EQ(TurnLists("minichefe_array"), bosses);
    const QJRValue first(GlobalValue("minichefe_array")[0]);
    EXPECT_EQ(QJRValue(first[0]).asReal(), 3);
  }
  game.Enter(kSpeedTestRoom);
  PutGlobal("inimigos_por_turno_array", Row({}));
  CallGlobal("config_arrays_spawn_inimigos");
  CallGlobal("config_arrays_spawn_minichefes");
  EXPECT_EQ(GlobalValue("inimigos_por_turno_array").pRefArray->m_length, 0);
}

// A list of n entries of row 0 for turn `turn`, and the spawner told so.
void GiveList(CInstance* spawner, int turn, int n) {
  QJRValue lists = GlobalValue("inimigos_por_turno_array");
  QJRValue list = QJNewArray(0);
  for (int i = 0; i < n; ++i) QJArraySet(list, i, QJRValue(double(i)));
  QJArraySet(lists, turn, list);
  PutGlobal("inimigos_por_turno_array", lists);
  Put(spawner, "len_inimigos_por_turno_array", QJRValue(double(n)));
}

// The steps (from 1) on which the spawner spawned, over `steps` steps, with
// the rows it spawned in order.
struct Ticks {
  std::vector<int> steps;
  std::vector<int> rows;
};
Ticks RunSpawner(CInstance* spawner, Captured& spawns, int steps) {
  Ticks ticks;
  for (int step = 1; step <= steps; ++step) {
    spawns.Clear();
    kzl_Object_obj_spawn_inimigo_controller_Step_0(spawner, spawner);
    for (const auto& call : spawns.Of("spawn_single_random_around")) {
      ticks.steps.push_back(step);
      ticks.rows.push_back(call[0].asInt32());
    }
  }
  return ticks;
}

// The first spawn on the first step, the rhythm by turn and event, the wrap
// tick, the mini-boss once a turn (none from an empty list), and the burst
// that pays back a turn with no list.
TEST_F(StartedBundle, TheSpawnerSpawnsOnTheTimelinesRhythm) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  Captured spawns({"spawn_single_random_around", "linha_do_tempo_get_evento_agora"});
  spawns.Answer("linha_do_tempo_get_evento_agora", QJRValue(""));
  const struct {
    const char* name;
    double turn;
    const char* event;
    std::vector<int> steps;
  } rhythms[] = {
      {"turn 0: 2.5 s", 0, "", {1, 126, 251, 376}},
      {"turn 8: 1.9 s", 8, "", {1, 96, 191, 286, 381}},
      {"MaisInimigos: 1.25 s", 0, "MaisInimigos", {1, 63, 126, 188, 251, 313, 376}},
  };
  for (const auto& r : rhythms) {
    SCOPED_TRACE(r.name);
    PutGlobal("linha_do_tempo_turno_atual", QJRValue(r.turn));
    spawns.Answer("linha_do_tempo_get_evento_agora", QJRValue(r.event));
    CInstance* spawner = NewSpawner();
    GiveList(spawner, int(r.turn), 100);
    EXPECT_EQ(RunSpawner(spawner, spawns, 400).steps, r.steps);
    Builtin("instance_destroy", {Get(spawner, "id")});
  }
  spawns.Answer("linha_do_tempo_get_evento_agora", QJRValue(""));
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));

  // Two entries: two spawns, a tick that only reshuffles, then the list again.
  CInstance* spawner = NewSpawner();
  GiveList(spawner, 0, 2);
  const Ticks wrapped = RunSpawner(spawner, spawns, 400);
  EXPECT_EQ(wrapped.steps, (std::vector<int>{1, 126, 376}));
  Builtin("instance_destroy", {Get(spawner, "id")});

  // "MiniChefe": the turn's mini-boss with the first regular enemy, once.
  spawns.Answer("linha_do_tempo_get_evento_agora", QJRValue("MiniChefe"));
  for (const bool bossListed : {true, false}) {
    SCOPED_TRACE(bossListed);
    spawner = NewSpawner();
    GiveList(spawner, 0, 100);
    QJRValue bosses = GlobalValue("minichefe_array");
    QJArraySet(bosses, 0, bossListed ? Row({QJRValue(7.0)}) : Row({}));
    PutGlobal("minichefe_array", bosses);
    runner_test::ConsoleCapture console;
    const Ticks ticks = RunSpawner(spawner, spawns, 300);
    if (bossListed) {
      EXPECT_EQ(ticks.steps, (std::vector<int>{1, 1, 126, 251}));
      EXPECT_EQ(ticks.rows, (std::vector<int>{7, 0, 1, 2}));
    } else {
      EXPECT_EQ(ticks.steps, (std::vector<int>{1, 126, 251}));
      EXPECT_NE(console.Text().find("Nenhum minichefe para o turno 0"), std::string::npos);
    }
    EXPECT_TRUE(Get(spawner, "minichefe_spawnou").asBool());
    Builtin("instance_destroy", {Get(spawner, "id")});
  }
  spawns.Answer("linha_do_tempo_get_evento_agora", QJRValue(""));

  // 60 s with an empty list, then a list: one spawn a step until the owed
  // 24 cooldowns and the step's own are paid, then the 2.5 s rhythm.
  spawner = NewSpawner();
  GiveList(spawner, 0, 0);
  EXPECT_TRUE(RunSpawner(spawner, spawns, 3000).steps.empty());
  GiveList(spawner, 0, 100);
  const Ticks burst = RunSpawner(spawner, spawns, 200);
  std::vector<int> expected;
  for (int step = 1; step <= 25; ++step) expected.push_back(step);
  ASSERT_GE(burst.steps.size(), 26u);
  EXPECT_EQ(std::vector<int>(burst.steps.begin(), burst.steps.begin() + 25), expected);
  EXPECT_GT(burst.steps[25], 100);
  Builtin("instance_destroy", {Get(spawner, "id")});
  game.Step();
}

// Placement: a point of the view pushed out past its nearer side edge, its
// top or bottom, or both, by 200 px up to 200 plus half the view.
TEST_F(StartedBundle, SpawnedEnemiesStandInTheBandsJustOutsideTheView) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  Captured made({"criar_inimigo_unitario"});
  const QJRValue camera = Builtin("view_get_camera", {0.0});
  const double vx = Builtin("camera_get_view_x", {camera}).asReal();
  const double vy = Builtin("camera_get_view_y", {camera}).asReal();
  const double w = GlobalValue("xMAX").asReal(), h = GlobalValue("yMAX").asReal();
  ASSERT_EQ(GlobalValue("xMEIO").asReal(), w / 2);
  for (int i = 0; i < 300; ++i) CallGlobal("spawn_single_random_around", {QJRValue(0.0)});
  const auto& calls = made.Of("criar_inimigo_unitario");
  ASSERT_EQ(calls.size(), 300u);
  auto inBand = [](double at, double low, double high, double half) {
    return (at >= low - 200 - half && at <= low - 200) || (at >= high + 200 && at <= high + 200 + half);
  };
  int sides[3] = {0, 0, 0};
  for (const auto& call : calls) {
    const double x = call[0].asReal(), y = call[1].asReal();
    const bool xInside = x >= vx && x <= vx + w, yInside = y >= vy && y <= vy + h;
    ASSERT_FALSE(xInside && yInside) << x << ", " << y;
    EXPECT_TRUE(xInside || inBand(x, vx, vx + w, w / 2)) << x;
    EXPECT_TRUE(yInside || inBand(y, vy, vy + h, h / 2)) << y;
    ++sides[xInside ? 1 : yInside ? 0 : 2];
    EXPECT_EQ(call[2].asReal(), 0);
  }
  for (int side : sides) EXPECT_GT(side, 50);
  game.Step();
}

// The enemy made from a row: the getters asked in order, the ranged and
// melee fields only by the row's flags.
TEST_F(StartedBundle, AnEnemyMadeFromARowAsksItsGettersInOrder) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  FixtureTable table({SpawnRow(0, 0, "MAPA_CAATINGA", true, false, Every(1)),
                      SpawnRow(1, 0, "MAPA_CAATINGA", false, true, Every(1)),
                      SpawnRow(2, 0, "MAPA_CAATINGA", true, true, Every(1)),
                      SpawnRow(3, 0, "MAPA_CAATINGA", false, false, Every(1))});
  const std::vector<std::string> base = {"id",
                                         "nome",
                                         "tipo",
                                         "corpo_a_corpo",
                                         "longa_distancia",
                                         "spr_parado_dia",
                                         "vida_max",
                                         "drop_categoria",
                                         "drop_chance",
                                         "velocidade_movimento",
                                         "spr_andando_dia",
                                         "funcao_comportamento"};
  const std::vector<std::string> ranged = {"spr_ataque_dia",         "spr_projetil_dia",
                                           "dano_por_projetil",      "recarga",
                                           "atributo_n_projeteis",   "atributo_velocidade_projeteis",
                                           "atributo_duracao_ataque"};
  const std::vector<std::string> melee = {"dano_por_segundo_melee"};
  std::vector<std::string> getters;
  for (const auto* group : {&base, &ranged, &melee})
    for (const std::string& name : *group) getters.push_back("conteudo_inimigos_get_" + name);
  std::vector<const char*> names;
  for (const std::string& name : getters) names.push_back(name.c_str());
  const struct {
    int row;
    bool ranged, melee;
  } cases[] = {{0, false, true}, {1, true, false}, {2, true, true}, {3, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const double x = 21000 + 3000 * c.row;
    std::vector<std::string> calls;
    {
      RecordedGlobals recorded({names[0],  names[1],  names[2],  names[3],  names[4],  names[5],  names[6],
                                names[7],  names[8],  names[9],  names[10], names[11], names[12], names[13],
                                names[14], names[15], names[16], names[17], names[18], names[19]},
                               true);
      CallGlobal("criar_inimigo_unitario", {QJRValue(x), QJRValue(22000.0), QJRValue(double(c.row))});
      calls = recorded.Take();
    }
    std::vector<std::string> expected;
    const std::string arg = "(" + std::to_string(c.row) + ")";
    for (const std::string& name : base) expected.push_back("conteudo_inimigos_get_" + name + arg);
    if (c.ranged)
      for (const std::string& name : ranged) expected.push_back("conteudo_inimigos_get_" + name + arg);
    if (c.melee)
      for (const std::string& name : melee) expected.push_back("conteudo_inimigos_get_" + name + arg);
    EXPECT_EQ(calls, expected);
    CInstance* enemy = ById(Builtin("instance_nearest", {x, 22000.0, kEnemyObject}));
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(Real(enemy, "x"), x);
    EXPECT_EQ(Real(enemy, "vida"), 30);
    EXPECT_TRUE(Builtin("is_method", {Get(enemy, "funcao_comportamento")}).asBool());
    EXPECT_EQ(Real(enemy, "atributo_dano_por_segundo_melee"), c.melee ? 10 : 0);
    EXPECT_EQ(Builtin("variable_instance_exists", {Get(enemy, "id"), QJRValue("atributo_recarga")}).asBool(),
              c.ranged);
    Builtin("instance_destroy", {Get(enemy, "id")});
  }
  game.Step();
}

// The battle runs on by itself at 100000 us a step with nothing able to
// die: IN000 in every turn, 13 enemies in the first period and 12 in the
// second, each made just outside the view from its row; the first reaches
// the day character and hurts it each step; turn 8's end leaves the battle.
// Each planning phase is passed over at once: the turn advances where the
// clock would enter the planning room.
TEST_F(StartedBundle, ABattleBringsEnemiesEachPeriodUntilTurnEightEndsIt) {
  SteppedGame game(100000);
  Captured calls({"planejamento_start", "criar_inimigo_unitario", "probe_hit_e2e"});
  calls.PassThrough("criar_inimigo_unitario");
  // The view as each enemy is made.
  std::vector<std::pair<double, double>> views;
  calls.onCall = [&](const std::string& name) {
    if (name == "planejamento_start") CallGlobal("linha_do_tempo_next");
    if (name != "criar_inimigo_unitario") return;
    const QJRValue camera = Builtin("view_get_camera", {0.0});
    views.emplace_back(Builtin("camera_get_view_x", {camera}).asReal(),
                       Builtin("camera_get_view_y", {camera}).asReal());
  };
  Builtin("room_goto", {double(kBattleRoomIndex)});
  // The step that enters the room; the battle's first step is the next.
  game.Step();
  ASSERT_EQ(Current_Room, kBattleRoomIndex);
  for (int slot : {0, 1}) {
    Put(PlayerCharacter(slot), "vida_base", QJRValue(1e9));
    Put(PlayerCharacter(slot), "vida", QJRValue(1e9));
  }
  Builtin("instance_destroy", {double(Object_Find("obj_arma"))});
  // The software renderer's time goes to the full-view filters and the
  // ground; hidden, they leave every instance's events as they were.
  for (const char* layer : {"Efeito_Blur", "Efeito_Distorcao", "Cenarios_chao", "Background"})
    Builtin("layer_set_visible", {QJRValue(layer), QJRValue(false)});
  CInstance* day = PlayerCharacter(0);
  Put(day, "vida_sofrer_dano", GlobalValue("probe_hit_e2e"));
  std::vector<int> planned, madeAt;
  size_t plannedSeen = 0, madeSeen = 0;
  CInstance* first = nullptr;
  int firstNear = 0, hurtSteps = 0;
  for (int step = 1; step <= 1202; ++step) {
    calls.Of("probe_hit_e2e").clear();
    game.Step();
    if (step == 1) {
      const QJRValue lists = GlobalValue("inimigos_por_turno_array");
      for (int t = 0; t < 30; ++t) EXPECT_EQ(ShowList(lists[t]), "[0]") << t;
    }
    for (; plannedSeen < calls.Of("planejamento_start").size(); ++plannedSeen) planned.push_back(step);
    for (; madeSeen < calls.Of("criar_inimigo_unitario").size(); ++madeSeen) madeAt.push_back(step);
    if (first == nullptr && !madeAt.empty()) first = EnemiesNow().at(0);
    if (first == nullptr || step > 150) continue;
    const double d = std::hypot(Real(first, "x") - Real(day, "x"), Real(first, "y") - Real(day, "y"));
    if (d <= 175 && firstNear == 0) firstNear = step;
    bool hurt = false;
    for (const auto& call : calls.Of("probe_hit_e2e"))
      hurt |= std::fabs(call[0].asReal() - 1) < 1e-9 && call[1].asReal() == 1;
    if (firstNear > 0 && step > firstNear) hurtSteps += hurt ? 1 : 0;
  }
  EXPECT_EQ(planned, (std::vector<int>{601, 1202}));
  std::vector<int> period0, period1;
  for (int step : madeAt) (step <= 601 ? period0 : period1).push_back(step);
  std::vector<int> expected0;
  for (int step = 1; step <= 601; step += 50) expected0.push_back(step);
  EXPECT_EQ(period0, expected0);
  EXPECT_EQ(period1.size(), 12u);
  if (!period1.empty()) {
    EXPECT_EQ(period1[0], 626);
  }

  // Each made just outside the view as it was, from row 0 (IN000).
  const double w = GlobalValue("xMAX").asReal(), h = GlobalValue("yMAX").asReal();
  const auto& made = calls.Of("criar_inimigo_unitario");
  ASSERT_EQ(views.size(), made.size());
  auto beyond = [](double at, double low, double high, double half) {
    return (at >= low - 200 - half && at <= low - 200) || (at >= high + 200 && at <= high + 200 + half);
  };
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(madeAt[i]);
    const double x = made[i][0].asReal(), y = made[i][1].asReal();
    const auto [vx, vy] = views[i];
    const bool xInside = x >= vx && x <= vx + w, yInside = y >= vy && y <= vy + h;
    EXPECT_FALSE(xInside && yInside);
    EXPECT_TRUE(xInside || beyond(x, vx, vx + w, w / 2)) << x << " " << vx;
    EXPECT_TRUE(yInside || beyond(y, vy, vy + h, h / 2)) << y << " " << vy;
    EXPECT_EQ(made[i][2].asReal(), 0);
  }
  const std::vector<CInstance*> enemies = EnemiesNow();
  ASSERT_EQ(enemies.size(), 25u);
  for (CInstance* enemy : enemies) {
    EXPECT_EQ(Str(Get(enemy, "inimigo_id")), "IN000");
    EXPECT_EQ(Real(enemy, "vida"), 30);
    EXPECT_EQ(Real(enemy, "atributo_velocidade_movimento"), 250);
    EXPECT_EQ(Real(enemy, "atributo_dano_por_segundo_melee"), 10);
  }
  EXPECT_GT(firstNear, 0);
  EXPECT_LE(firstNear, 151);
  EXPECT_EQ(hurtSteps, 150 - firstNear);

  // Turn 8's period ends the battle in room 10.
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(8.0));
  PutGlobal("cronometro_time_atual", QJRValue(59950000.0));
  calls.Of("planejamento_start").clear();
  game.Step(3);
  EXPECT_EQ(Current_Room, kAfterBattleRoom);
  EXPECT_TRUE(calls.Of("planejamento_start").empty());
}

}  // namespace
