// Collectibles in the started bundle's battle room: the drop, the quarter-
// second range test, the flying item (its Step run directly, on the test
// clock's delta_time, at three frame rates), the pickup functions, and the
// road of one kill from an enemy's death to the blessing point it gives.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/LootBundleTest.h"

void kzl_Object_obj_coletando_auxiliar_Step_0(CInstance* self, CInstance* other);

namespace {

using namespace loot_bundle_test;
using game_bundle_test::Show;
using game_bundle_test::StartedBundle;

QJBuiltinVariable s_lootDeltaTime("delta_time");

// The runner keeps speeds and scales in single precision.
void ExpectNearFloat(double actual, double expected) {
  EXPECT_NEAR(actual, expected, 1e-6 * (1 + std::abs(expected))) << expected;
}

double LootDeltaTime() { return s_lootDeltaTime.Get(AsInstance(g_pGlobal)).asReal(); }
double LootGameSpeed() { return Builtin("game_get_speed", {0.0}).asReal(); }

// A character's drawn position.
std::pair<double, double> LootVisual(CInstance* character) {
  return {Invoke(character, "x_visual").asReal(), Invoke(character, "y_visual").asReal()};
}

// A collectible's row of the table's nine columns.
QJRValue LootItemRow(const char* id, const char* funcao, const char* raridade = "Comum") {
  return Row({id, "nome_marca", 4.0, true, 7.25, "texto_marca", raridade, funcao, "spr_co002_drop"});
}

// Both ids make the same collectible; the row's type picks the object; the
// place is exact and the depth the caller's; every field comes from its
// column, and a pickup id the table lacks keeps the default pickup.
TEST_F(StartedBundle, ADropMakesItsRowsCollectibleExactlyWhereAndAtTheDepthAsked) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  CInstance* caller = PlayerCharacter(0);
  Put(caller, "depth", QJRValue(-1234.0));
  for (const QJRValue& id : {QJRValue("CO003"), QJRValue(3.0)}) {
    CInstance* item = ById(DropAt(caller, 20000.5, 20100.25, id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Real(item, "object_index"), kOtherItemObject);
    const QJRValue row = Get(item, "id_coletavel");
    EXPECT_TRUE(row.Kind() == VALUE_REAL && row.asReal() == 3) << Show(row);
    EXPECT_EQ(Real(item, "x"), 20000.5);
    EXPECT_EQ(Real(item, "y"), 20100.25);
    EXPECT_EQ(Real(item, "depth"), -1234);
    EXPECT_EQ(Str(Get(item, "nome")), "Mamona");
  }
  EXPECT_EQ(Real(ById(DropAt(caller, 0, 0, "CO000")), "object_index"), kBlessingItemObject);

  // A marker table: each field shows which column it came from.
  const QJRValue map = GlobalValue("coletaveis_funcoes");
  Builtin("ds_map_set", {map, "MARCA", PickupRecorder()});
  {
    SwappedTable table("conteudo_coletaveis", Row({LootItemRow("CO000", "MARCA"), LootItemRow("CO001", "NADA")}));
    CInstance* item = ById(DropAt(caller, 5, 6, 0.0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Real(item, "object_index"), kOtherItemObject);
    EXPECT_EQ(Str(Get(item, "nome")), "nome_marca");
    EXPECT_EQ(Real(item, "tipo_de_coletavel"), 4);
    EXPECT_TRUE(Get(item, "destacar").asBool());
    EXPECT_EQ(Real(item, "valor_real"), 7.25);
    EXPECT_EQ(Str(Get(item, "valor_string")), "texto_marca");
    EXPECT_EQ(Str(Get(item, "raridade")), "Comum");
    EXPECT_EQ(Get(item, "sprite_base").Kind(), VALUE_ARRAY);
    EXPECT_NE(SpriteName(item).find("spr_co002_drop"), std::string::npos) << SpriteName(item);
    PickupCalls().clear();
    Invoke(item, "funcao_coleta", {QJRValue(55.0)});
    ASSERT_EQ(PickupCalls().size(), 1u);
    EXPECT_EQ(PickupCalls()[0].asReal(), 55);

    CInstance* unknown = ById(DropAt(caller, 5, 6, 1.0));
    runner_test::ConsoleCapture capture;
    Invoke(unknown, "funcao_coleta", {QJRValue(1.0)});
    EXPECT_NE(capture.Text().find("Coleta padrão: Item coletado!"), std::string::npos) << capture.Text();
  }
  Builtin("ds_map_delete", {map, "MARCA"});
}

// The first test a step after the drop, then every game_get_speed(0) / 4
// steps; at the radius no collection, a pixel closer collection; out of
// view none until the first test after it enters; two players in range
// collect it once, the first; at night the night characters are tested.
TEST_F(StartedBundle, ACollectibleIsTestedEachQuarterSecondAndTakenOnceByTheFirstPlayerInRange) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  CInstance* day = PlayerCharacter(0);
  CInstance* night = PlayerCharacter(1);
  const auto [xv, yv] = LootVisual(day);
  const double quarter = LootGameSpeed() / 4;
  Captured c({"atributo_get_valor_final_de_area_de_coleta", "coletar", "is_instance_in_view",
              "linha_do_tempo_get_periodo_do_dia_agora"});
  c.Answer("atributo_get_valor_final_de_area_de_coleta", QJRValue(300.0));
  c.Answer("is_instance_in_view", QJRValue(true));
  c.Answer("linha_do_tempo_get_periodo_do_dia_agora", QJRValue("Dia"));
  const auto collected = [&c] { return c.Of("coletar").size(); };

  DropAt(day, xv + 300, yv, "CO000");
  game.Step(int(quarter) + 1);
  EXPECT_EQ(collected(), 0u);
  Builtin("instance_destroy", {kBlessingItemObject});

  DropAt(day, xv + 299, yv, "CO000");
  game.Step();
  ASSERT_EQ(collected(), 1u);
  EXPECT_EQ(c.Of("coletar")[0][0].asReal(), 0);
  int steps = 0;
  while (collected() < 2 && steps < 200) {
    game.Step();
    ++steps;
  }
  EXPECT_EQ(steps, int(std::ceil(quarter)));

  // Out of view: untested until it is in view again, then at its cadence.
  c.Answer("is_instance_in_view", QJRValue(false));
  game.Step(int(quarter) * 3);
  const size_t before = collected();
  EXPECT_EQ(before, 2u);
  c.Answer("is_instance_in_view", QJRValue(true));
  steps = 0;
  while (collected() == before && steps < 200) {
    game.Step();
    ++steps;
  }
  EXPECT_GE(steps, 1);
  EXPECT_LE(steps, int(std::ceil(quarter)));
  Builtin("instance_destroy", {kBlessingItemObject});

  // Two players in range: one collection, the first player's.
  const QJRValue players = GlobalValue("instance_players"), count = GlobalValue("multiplayer_n_jogadores");
  const QJRValue pair(players[0]);
  PutGlobal("instance_players", Row({pair, pair}));
  PutGlobal("multiplayer_n_jogadores", QJRValue(2.0));
  c.Clear();
  DropAt(day, xv, yv + 10, "CO000");
  game.Step();
  ASSERT_EQ(collected(), 1u);
  EXPECT_EQ(c.Of("coletar")[0][0].asReal(), 0);
  PutGlobal("instance_players", players);
  PutGlobal("multiplayer_n_jogadores", count);
  Builtin("instance_destroy", {kBlessingItemObject});

  // At night the night character's place counts, not the day one's.
  c.Answer("linha_do_tempo_get_periodo_do_dia_agora", QJRValue("Noite"));
  Put(night, "x", QJRValue(xv + 5000));
  Put(night, "y", QJRValue(yv + 70));
  c.Clear();
  DropAt(day, xv, yv, "CO000");
  game.Step();
  EXPECT_EQ(collected(), 0u);
  DropAt(day, xv + 5000, yv + 10, "CO000");
  game.Step();
  EXPECT_EQ(collected(), 1u);
  Builtin("instance_destroy", {kBlessingItemObject});
}

// A flight made by the real coletar from a fresh collectible of the row.
CInstance* LootFlight(CInstance* caller, double x, double y, const char* row = "CO001") {
  CInstance* item = ById(DropAt(caller, x, y, row));
  CallGlobal("coletar", {QJRValue(0.0)}, item);
  return Newest(kFlightObject);
}
void LootFlightStep(CInstance* flight) { kzl_Object_obj_coletando_auxiliar_Step_0(flight, flight); }

// The pickup function of the id, called as a flight calls it on arrival.
void LootRunPickup(const char* name, const QJRValue& item) {
  QJRValue function = CallGlobal("coletaveis_get_funcao", {QJRValue(name)}), result, argument = item;
  RValue* arguments[] = {&argument};
  CInstance* global = AsInstance(g_pGlobal);
  try {
    QJKZL_CallMethod(global, global, result, 1, &function, arguments);
  } catch (const QJKZLException& error) {
    ADD_FAILURE() << name << ": " << error.message();
  }
}

// The flight's start speed and its turn back at 30, 60 and 144 steps a
// second: once the speed gained each step has made up the start.
TEST_F(StartedBundle, AFlightSpringsAwayAndTurnsBackAtEachFrameRate) {
  const double original = LootGameSpeed();
  for (const double rate : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(rate);
    Builtin("game_set_speed", {rate, 0.0});
    SteppedGame game(int64_t(std::llround(1e6 / rate)));
    EnterQuietBattle(game);
    CInstance* day = PlayerCharacter(0);
    const auto [xv, yv] = LootVisual(day);
    CInstance* flight = LootFlight(day, xv + 1000, yv);
    ASSERT_NE(flight, nullptr);
    const double start = -20 * rate / 60;
    ExpectNearFloat(Real(flight, "speed"), start);
    const double dt = LootDeltaTime();
    LootFlightStep(flight);
    ExpectNearFloat(Real(flight, "speed"), start + 0.0001 * dt);
    if (rate == 60) {
      EXPECT_NEAR(Real(flight, "speed"), -18.33, 0.01);
    }
    int steps = 1;
    while (Real(flight, "speed") <= 0 && steps < 1000) {
      LootFlightStep(flight);
      ++steps;
    }
    EXPECT_EQ(steps, int(std::floor(-start / (0.0001 * dt))) + 1);
    if (rate == 60) {
      EXPECT_EQ(steps, 12);
    }
  }
  Builtin("game_set_speed", {original, 0.0});
}

// The cap below and from 2000 px, the carrying along, the shrinking at both
// texture sizes, the arrival margin with the target's speed, the pickup
// called once with the flight's own id, the layers, and the pause.
TEST_F(StartedBundle, AFlightIsCappedCarriedShrunkAndArrivesOnceByItsMargin) {
  SteppedGame game(16667);
  EnterQuietBattle(game);
  CInstance* day = PlayerCharacter(0);
  const auto [xv, yv] = LootVisual(day);
  const double dt = LootDeltaTime();

  const struct {
    double d, cap, carried;
  } caps[] = {{1500, 1000 + 750, 1}, {1999, 1000 + 999.5, 1}, {2000, 500 + 1000, 0}, {2600, 500 + 1300, 0}};
  for (const auto& k : caps) {
    SCOPED_TRACE(k.d);
    CInstance* flight = LootFlight(day, xv + k.d, yv);
    Put(day, "hspeed", QJRValue(3.0));
    Put(day, "vspeed", QJRValue(-2.0));
    Put(flight, "speed", QJRValue(1e9));
    const double scale = Real(flight, "image_xscale");
    LootFlightStep(flight);
    ExpectNearFloat(Real(flight, "speed"), dt * k.cap / 1e6);
    EXPECT_NEAR(Real(flight, "x"), xv + k.d + 3 * k.carried, 1e-9);
    EXPECT_NEAR(Real(flight, "y"), yv - 2 * k.carried, 1e-9);
    EXPECT_EQ(Real(flight, "image_xscale"), scale);
    Put(day, "speed", QJRValue(0.0));
    Builtin("instance_destroy", {Get(flight, "id")});
  }

  // Within 500 px: d / 500, doubled at texture size 0.
  for (const double size : {0.0, 1.0}) {
    SCOPED_TRACE(size);
    game_bundle_test::SetTextureSize(size);
    CInstance* flight = LootFlight(day, xv + 400, yv);
    EXPECT_EQ(Real(flight, "texture_size_atual"), size);
    LootFlightStep(flight);
    ExpectNearFloat(Real(flight, "image_xscale"), 400.0 / 500 * (size == 0 ? 2 : 1));
    ExpectNearFloat(Real(flight, "image_yscale"), 400.0 / 500 * (size == 0 ? 2 : 1));
    Builtin("instance_destroy", {Get(flight, "id")});
  }
  game_bundle_test::SetTextureSize(0);

  // 40 px away at rest: 30 + 1.67 falls short; a target moving at 15 a
  // step is reached.
  CInstance* flight = LootFlight(day, xv + 40, yv);
  Put(flight, "speed", QJRValue(0.0));
  Put(flight, "funcao_coleta", PickupRecorder());
  PickupCalls().clear();
  LootFlightStep(flight);
  EXPECT_TRUE(PickupCalls().empty());
  Put(flight, "x", QJRValue(xv + 40));
  Put(flight, "speed", QJRValue(0.0));
  Put(day, "speed", QJRValue(15.0));
  const QJRValue id = Get(flight, "id");
  LootFlightStep(flight);
  Put(day, "speed", QJRValue(0.0));
  ASSERT_EQ(PickupCalls().size(), 1u);
  EXPECT_EQ(PickupCalls()[0].asReal(), id.asReal());
  EXPECT_FALSE(Builtin("instance_exists", {id}).asBool());

  // The layer follows the row's highlight flag.
  EXPECT_EQ(LayerName(LootFlight(day, xv + 1000, yv, "CO001")), "Coletando");
  CInstance* highlighted = LootFlight(day, xv + 1000, yv, "CO000");
  EXPECT_EQ(LayerName(highlighted), "Coletando_Destaque");

  // Paused, it stands still through whole steps; then its speed comes back.
  Put(highlighted, "speed", QJRValue(5.0));
  const double x = Real(highlighted, "x"), y = Real(highlighted, "y");
  PutGlobal("in_screen_pause", QJRValue(true));
  PutGlobal("in_pause_any", QJRValue(true));
  game.Step(5);
  EXPECT_EQ(Real(highlighted, "x"), x);
  EXPECT_EQ(Real(highlighted, "y"), y);
  EXPECT_EQ(Real(highlighted, "speed"), 0);
  PutGlobal("in_screen_pause", QJRValue(false));
  PutGlobal("in_pause_any", QJRValue(false));
  LootFlightStep(highlighted);
  ExpectNearFloat(Real(highlighted, "speed"), 5 + 0.0001 * LootDeltaTime());
}

// The table's pickups, each on a flight that holds its values: what each
// calls, food up to the final maximum, the lasso's ten flights in one step
// (some out of view), and one castor bean per enemy now on the field.
void EachPickupBody(SteppedGame& game);
TEST_F(StartedBundle, EachPickupActsForItsCollector) {
  SteppedGame game(16667);
  try {
    EachPickupBody(game);
  } catch (const QJKZLException& error) {
    ADD_FAILURE() << error.message();
  }
}
void EachPickupBody(SteppedGame& game) {
  EnterQuietBattle(game);
  CInstance* day = PlayerCharacter(0);
  const auto [xv, yv] = LootVisual(day);
  CInstance* flight = LootFlight(day, xv + 1000, yv);
  Put(flight, "valor_real", QJRValue(3.0));
  Put(flight, "valor_string", QJRValue("ET003"));
  Put(flight, "player_que_coletou", QJRValue(1.0));
  const QJRValue id = Get(flight, "id");
  const auto pickup = [&id](const char* name) { LootRunPickup(name, id); };
  {
    Captured c({"pontos_de_bencao_add", "reis_add", "efeito_temp_ativar"});
    const struct {
      const char* id;
      const char* called;
      std::vector<std::string> arguments;
    } table[] = {
        {"PONTOS_BENCAO", "pontos_de_bencao_add", {"3"}},
        {"REIS", "reis_add", {"3"}},
        {"PIAO", "efeito_temp_ativar", {"ET003", "Dia", "1"}},
        {"RELOGIO", "efeito_temp_ativar", {"ET003", "Dia", "1"}},
    };
    for (const auto& row : table) {
      SCOPED_TRACE(row.id);
      c.Clear();
      pickup(row.id);
      ASSERT_EQ(c.Of(row.called).size(), 1u);
      std::vector<std::string> shown;
      for (const QJRValue& a : c.Of(row.called)[0]) shown.push_back(a.Kind() == VALUE_STRING ? Str(a) : Show(a));
      EXPECT_EQ(shown, row.arguments);
    }
  }
  EXPECT_TRUE(CallGlobal("coletaveis_get_funcao", {QJRValue("NADA")}).Kind() == VALUE_UNDEFINED);

  // Food heals the collector's character of the period up to its maximum.
  Put(flight, "player_que_coletou", QJRValue(0.0));
  const double max = CallGlobal("atributo_get_valor_final_vida_maxima", {Get(day, "id")}).asReal();
  Put(day, "vida", QJRValue(max - 5));
  pickup("COMIDA");
  EXPECT_NEAR(Real(day, "vida"), max - 2, 1e-9);
  pickup("COMIDA");
  EXPECT_NEAR(Real(day, "vida"), max, 1e-9);

  // The lasso: ten blessing items, four of them far out of view.
  Builtin("instance_destroy", {kFlightObject});
  for (int i = 0; i < 10; ++i) DropAt(day, xv + (i < 4 ? 60000 + i : 2000 + i), yv, "CO000");
  CInstance* lasso = LootFlight(day, xv + 1000, yv, "CO006");
  const QJRValue lassoId = Get(lasso, "id");
  LootRunPickup("LACO_ENCANTADO", lassoId);
  int flights = 0, players = 0;
  for (int i = 0; i < CountOf(kFlightObject); ++i) {
    const QJRValue found = Builtin("instance_find", {kFlightObject, double(i)});
    if (!Builtin("instance_exists", {found}).asBool() || found.asReal() <= lassoId.asReal()) continue;
    CInstance* f = ById(found);
    ++flights;
    players += Real(f, "player_que_coletou") == 0 ? 1 : 0;
  }
  EXPECT_EQ(flights, 10);
  EXPECT_EQ(players, 10);
  game.Step();
  EXPECT_EQ(CountOf(kBlessingItemObject), 0);

  // The castor bean: one per enemy, none on a compartment nor on a later enemy.
  Builtin("instance_destroy", {kFlightObject});
  CallGlobal("criar_inimigo_unitario", {QJRValue(xv + 800), QJRValue(yv), QJRValue(0.0)});
  CallGlobal("criar_inimigo_unitario", {QJRValue(xv - 800), QJRValue(yv + 300), QJRValue(0.0)});
  const QJRValue compartment =
      Builtin("instance_create_layer", {xv + 400, yv, "Cenario_Procedural", kCompartmentObject});
  flight = LootFlight(day, xv + 1000, yv);
  Put(flight, "player_que_coletou", QJRValue(0.0));
  const int beansBefore = CountOf(kBeanObject);
  LootRunPickup("MAMONA", Get(flight, "id"));
  int enemies = 0;
  for (int i = 0; i < CountOf(kEnemyObject); ++i) {
    CInstance* enemy = ById(Builtin("instance_find", {kEnemyObject, double(i)}));
    if (Real(enemy, "object_index") == kCompartmentObject) continue;
    ++enemies;
    CInstance* bean = ById(Get(enemy, "inst_coletavel_mamona_associada"));
    ASSERT_NE(bean, nullptr);
    EXPECT_EQ(Real(bean, "object_index"), kBeanObject);
    EXPECT_EQ(Real(bean, "inst_inimigo"), Real(enemy, "id"));
    EXPECT_EQ(LayerName(bean), "Ataques");
    EXPECT_EQ(Real(bean, "x"), Invoke(enemy, "x_visual").asReal());
    EXPECT_EQ(Real(bean, "y"), Invoke(enemy, "y_visual").asReal());
  }
  EXPECT_EQ(enemies, 2);
  EXPECT_EQ(CountOf(kBeanObject) - beansBefore, 2);
  for (int i = 0; i < CountOf(kBeanObject); ++i)
    EXPECT_NE(Real(ById(Builtin("instance_find", {kBeanObject, double(i)})), "inst_inimigo"), compartment.asReal());
  CallGlobal("criar_inimigo_unitario", {QJRValue(xv + 900), QJRValue(yv), QJRValue(0.0)});
  EXPECT_EQ(Real(Newest(kEnemyObject), "inst_coletavel_mamona_associada"), -4);
  EXPECT_EQ(CountOf(kBeanObject) - beansBefore, 2);
}

// One kill, as a player sees it: the table the room built, the enemy's
// drop where it died, its collection from 250 px inside an area of 300,
// the flight on the highlight layer, and the blessing point on arrival.
TEST_F(StartedBundle, AKilledEnemysBlessingPointFliesToTheCharacterAndCounts) {
  SteppedGame game(20000);
  game.Enter(kBattleRoomIndex);
  game.Step();
  // The lists the table should hold, from the content file itself.
  std::vector<double> expected[4];
  const char* const words[] = {"Comum", "Raro", "Épico", "Lendário"};
  for (const manifest::ContentTable& t : m->content) {
    if (t.name != "COLETAVEIS") continue;
    for (size_t r = 0; r < t.rows.size(); ++r) {
      if (r == 2 || r == 3 || r == 9) continue;
      for (int w = 0; w < 4; ++w)
        if (t.rows[r].items[6].text == words[w]) expected[w].push_back(double(r));
    }
  }
  const QJRValue table = GlobalValue("array_raridade_coletaveis");
  ASSERT_EQ(ArrayLength(table), 4);
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(words[w]);
    EXPECT_FALSE(expected[w].empty());
    const QJRValue list(table[w]);
    std::vector<double> got;
    for (int i = 0; i < ArrayLength(list); ++i) got.push_back(QJRValue(list[i]).asReal());
    EXPECT_EQ(got, expected[w]);
  }

  for (double object : {kSpawnerObject, kEnemyObject}) Builtin("instance_destroy", {object});
  Builtin("instance_destroy", {double(Object_Find("obj_arma"))});
  CInstance* day = PlayerCharacter(0);
  Put(day, "vida_base", QJRValue(1e9));
  Put(day, "vida", QJRValue(1e9));
  const double x = Real(day, "x") + 600, y = Real(day, "y");
  CallGlobal("criar_inimigo_unitario", {QJRValue(x), QJRValue(y), QJRValue("IN000")});
  CInstance* enemy = Newest(kEnemyObject);
  ASSERT_NE(enemy, nullptr);
  Put(enemy, "atributo_drop_chance", QJRValue(1.0));
  Put(enemy, "atributo_vida_max", QJRValue(30.0));
  Put(enemy, "vida", QJRValue(30.0));
  const double ex = Real(enemy, "x"), ey = Real(enemy, "y");
  const int itemsBefore = CountOf(kBlessingItemObject);
  Invoke(enemy, "vida_sofrer_dano", {QJRValue(30.0)});
  CInstance* item = Newest(kBlessingItemObject);
  ASSERT_EQ(CountOf(kBlessingItemObject), itemsBefore + 1);
  EXPECT_EQ(Real(item, "x"), ex);
  EXPECT_EQ(Real(item, "y"), ey);
  EXPECT_EQ(Real(item, "id_coletavel"), 0);

  // The character's drawn point 250 px from the item.
  Put(day, "x", QJRValue(ex + 250));
  Put(day, "y", QJRValue(ey + (Real(day, "y") - LootVisual(day).second)));
  EXPECT_NEAR(LootVisual(day).first - ex, 250, 1e-9);
  EXPECT_NEAR(LootVisual(day).second, ey, 1e-9);
  const double points = QJRValue(GlobalValue("pontos_de_bencao")[0]).asReal();
  const QJRValue itemId = Get(item, "id");
  int steps = 0;
  while (Builtin("instance_exists", {itemId}).asBool() && steps < 15) {
    game.Step();
    ++steps;
  }
  EXPECT_FALSE(Builtin("instance_exists", {itemId}).asBool()) << steps;
  CInstance* flight = Newest(kFlightObject);
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(LayerName(flight), "Coletando_Destaque");
  const QJRValue flightId = Get(flight, "id");
  steps = 0;
  while (Builtin("instance_exists", {flightId}).asBool() && steps < 150) {
    game.Step();
    ++steps;
  }
  EXPECT_LT(steps, 150);
  EXPECT_EQ(QJRValue(GlobalValue("pontos_de_bencao")[0]).asReal(), points + 1);
}

}  // namespace
