// The period clock, the enemy object and its melee behaviour in the started
// bundle's battle room: the clock's Draw run directly with what it calls
// recorded, and enemies made in a battle with nothing else acting, their
// events run directly on the test clock's delta_time.
#include "tests/tools/gamebuild/EnemiesBundleTest.h"

#include <cmath>
#include <string>
#include <vector>

#include "tests/common/ConsoleCapture.h"

void kzl_Object_obj_ui_cronometro_dia_noite_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_inimigo_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_inimigo_Draw_0(CInstance* self, CInstance* other);

namespace {

using namespace enemies_bundle_test;
using game_bundle_test::StartedBundle;

CInstance* ClockInstance() { return FirstInstance(Object_Find("obj_ui_cronometro_dia_noite")); }

void DrawClock(CInstance* clock, int times = 1) {
  for (int i = 0; i < times; ++i) kzl_Object_obj_ui_cronometro_dia_noite_Draw_0(clock, clock);
}

// A period of 60 s at 20000 us a step ends on the Draw that passes it (the
// 3001st), leads to planning on turns 0 to 7 and out of the battle on turn
// 8; a pause holds the time but a period already past still ends; the dial
// turns with the period and the counter shows the turn from 1.
TEST_F(StartedBundle, ThePeriodClockEndsEachPeriodOnceItsTimeHasPassed) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  CInstance* clock = ClockInstance();
  ASSERT_NE(clock, nullptr);
  Captured calls({"planejamento_start", "draw_sprite_peleja", "draw_set_text", "draw_text_stretched"});
  PutGlobal("cam_x", QJRValue(18000.0));
  PutGlobal("cam_y", QJRValue(18000.0));
  PutGlobal("xMEIO", QJRValue(1280.0));
  PutGlobal("yMEIO", QJRValue(720.0));
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
  PutGlobal("cronometro_time_atual", QJRValue(0.0));
  DrawClock(clock, 3000);
  EXPECT_EQ(GlobalValue("cronometro_time_atual").asReal(), 60000000);
  EXPECT_TRUE(calls.Of("planejamento_start").empty());
  DrawClock(clock);
  EXPECT_EQ(calls.Of("planejamento_start").size(), 1u);

  // The place and the counter, drawn on every Draw.
  const auto& dial = calls.Of("draw_sprite_peleja").back();
  ASSERT_EQ(dial.size(), 4u);  // the body, unrotated
  EXPECT_EQ(dial[2].asReal(), 16970);
  EXPECT_EQ(dial[3].asReal(), 17530);
  EXPECT_EQ(Real(clock, "x"), 16970);
  const auto& style = calls.Of("draw_set_text").back();
  ASSERT_EQ(style.size(), 4u);
  EXPECT_EQ(std::vector<double>({style[0].asReal(), style[1].asReal(), style[2].asReal(), style[3].asReal()}),
            std::vector<double>({4, 1, 1, 987415}));
  const auto& counter = calls.Of("draw_text_stretched").back();
  ASSERT_EQ(counter.size(), 6u);
  EXPECT_EQ(counter[0].asReal(), 16960);
  EXPECT_EQ(counter[1].asReal(), 17615);
  EXPECT_EQ(Str(counter[2]), "1/30");
  EXPECT_EQ(counter[3].asReal(), 350);
  EXPECT_EQ(counter[4].asReal(), 100);
  EXPECT_EQ(counter[5].asReal(), 0);

  // Paused: the time stands, but a period already past ends again.
  PutGlobal("in_pause_any", QJRValue(true));
  calls.Clear();
  DrawClock(clock);
  EXPECT_EQ(GlobalValue("cronometro_time_atual").asReal(), 60020000);
  EXPECT_EQ(calls.Of("planejamento_start").size(), 1u);

  // The dial, still paused: its rotation by period and time, clamped at
  // the period's end.
  const struct {
    double turn, seconds, rotation;
  } dials[] = {{0, 0, 720}, {0, 30, 630}, {0, 61, 540}, {1, 0, 540}, {1, 60, 360}};
  for (const auto& d : dials) {
    SCOPED_TRACE(d.turn * 100 + d.seconds);
    PutGlobal("linha_do_tempo_turno_atual", QJRValue(d.turn));
    PutGlobal("cronometro_time_atual", QJRValue(d.seconds * 1e6));
    calls.Clear();
    DrawClock(clock);
    const auto& drawn = calls.Of("draw_sprite_peleja");
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].size(), 5u);
    EXPECT_NEAR(drawn[0][4].asReal(), d.rotation, 1e-9);
  }

  // Turns 0 to 7 lead to planning; turn 8 leaves the battle for room 10.
  PutGlobal("cronometro_time_atual", QJRValue(60000001.0));
  for (double turn = 0; turn <= 7; ++turn) {
    PutGlobal("linha_do_tempo_turno_atual", QJRValue(turn));
    calls.Clear();
    DrawClock(clock);
    EXPECT_EQ(calls.Of("planejamento_start").size(), 1u) << turn;
  }
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(8.0));
  calls.Clear();
  DrawClock(clock);
  EXPECT_TRUE(calls.Of("planejamento_start").empty());
  EXPECT_EQ(Str(calls.Of("draw_text_stretched").back()[2]), "9/30");
  PutGlobal("in_pause_any", QJRValue(false));
  game.Step();
  EXPECT_EQ(Current_Room, kAfterBattleRoom);
}

// An IN000 enemy made as the spawner makes it, at (x, y) with `vida`
// health and a sure drop.
CInstance* MakeEnemy(double x, double y, double vida) {
  CallGlobal("criar_inimigo_unitario", {QJRValue(x), QJRValue(y), QJRValue(0.0)});
  CInstance* enemy = nullptr;
  for (int i = 0; i < CountOf(kEnemyObject); ++i) {
    CInstance* found = ById(Builtin("instance_find", {kEnemyObject, double(i)}));
    if (found != nullptr && Real(found, "object_index") == kEnemyObject &&
        (enemy == nullptr || Real(found, "id") > Real(enemy, "id")))
      enemy = found;
  }
  Put(enemy, "atributo_vida_max", QJRValue(vida));
  Put(enemy, "vida", QJRValue(vida));
  Put(enemy, "atributo_drop_chance", QJRValue(1.0));
  return enemy;
}

bool Alive(CInstance* enemy) { return Builtin("instance_exists", {Get(enemy, "id")}).asBool(); }

// Damage with and without a source, death and its one drop, the kill
// value, and a dead enemy refusing more.
TEST_F(StartedBundle, AnEnemyTakesEachSourceOnceAndDiesWithOneDropDecision) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  Captured drops({"coletavel_dropar"});
  drops.Answer("coletavel_dropar", QJRValue(-4.0));
  const struct {
    const char* name;
    double vida, dano;
    QJRValue fonte;
    int calls, taken;
    double left;
    bool dies;
  } cases[] = {
      {"one source, ten touches", 100, 5, QJRValue(424242.0), 10, 1, 95, false},
      {"no source, ten calls", 100, 5, QJRValue(), 10, 10, 50, false},
      {"12 on 10", 10, 12, QJRValue(), 1, 1, -2, true},
      {"the kill value at full health", 10, -314159.265359, QJRValue(), 1, 1, 314169.265359, true},
      {"dead: later hits refused", 10, 12, QJRValue(), 3, 1, -2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drops.Clear();
    CInstance* enemy = MakeEnemy(20000, 20000, c.vida);
    int taken = 0;
    for (int i = 0; i < c.calls; ++i) {
      const QJRValue answer = c.fonte.Kind() == VALUE_UNDEFINED
                                  ? Invoke(enemy, "vida_sofrer_dano", {c.dano})
                                  : Invoke(enemy, "vida_sofrer_dano", {c.dano, c.fonte});
      taken += answer.asBool() ? 1 : 0;
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_NEAR(Real(enemy, "vida"), c.left, 1e-6);
    EXPECT_EQ(Alive(enemy), !c.dies);
    const auto& dropped = drops.Of("coletavel_dropar");
    ASSERT_EQ(dropped.size(), c.dies ? 1u : 0u);
    if (c.dies) {
      EXPECT_EQ(std::vector<double>({dropped[0][0].asReal(), dropped[0][1].asReal(), dropped[0][2].asReal()}),
                std::vector<double>({20000, 20000, 0}));
    }
    if (!c.dies) Builtin("instance_destroy", {Get(enemy, "id")});
  }
  game.Step();
}

// Runs the enemy's Step until done says so (at most limit times); the count.
template <typename Done>
int StepUntil(CInstance* enemy, Done done, int limit = 2000) {
  int steps = 0;
  while (!done() && steps < limit) {
    kzl_Object_obj_inimigo_Step_0(enemy, enemy);
    ++steps;
  }
  return steps;
}

// The knock-back's travel at two frame rates and its damage rate, the
// bleeding's total and tint, the freeze by period, and the pause.
TEST_F(StartedBundle, AnEnemysKnockBackBleedingFreezeAndPauseFollowTheirRates) {
  for (const int64_t dt : {int64_t{16667}, int64_t{6944}}) {
    SCOPED_TRACE(dt);
    SteppedGame game(dt);
    EnterQuietBattle(game);
    PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
    CInstance* pushed = MakeEnemy(20000, 20000, 1000);
    Invoke(pushed, "afastar_start", {500.0, 0.1, 0.0, 0.0, 1.0});
    kzl_Object_obj_inimigo_Step_0(pushed, pushed);
    const double first = 1000.0 / 1e6 * double(dt) * (1 - double(dt) / 100000);
    EXPECT_NEAR(Real(pushed, "vida"), 1000 - first, 1e-6);
    StepUntil(pushed, [&] { return Real(pushed, "afastar_speed") == 0; });
    EXPECT_EQ(Real(pushed, "afastar_speed"), 0);
    EXPECT_GE(Real(pushed, "x") - 20000, 49);
    EXPECT_LE(Real(pushed, "x") - 20000, 50);
    EXPECT_EQ(Real(pushed, "y"), 20000);

    CInstance* bleeding = MakeEnemy(20000, 21000, 100);
    Invoke(bleeding, "sangrar_start", {4.0, 2.0});
    const int toTint = StepUntil(bleeding, [&] { return Real(bleeding, "sangrar_blend") >= 0.5; });
    EXPECT_NEAR(toTint * double(dt) / 1e6, 0.21, 0.01);
    StepUntil(bleeding, [&] { return Real(bleeding, "sangrar_duracao") <= 0; });
    EXPECT_NEAR(100 - Real(bleeding, "vida"), 8, 0.05);
    const int toFade = StepUntil(bleeding, [&] { return Real(bleeding, "sangrar_blend") <= 0; });
    EXPECT_NEAR(toFade * double(dt) / 1e6, 0.21, 0.01);
    game.Step();
  }

  SteppedGame game(20000);
  EnterQuietBattle(game);
  Captured behaviour({"probe_comportamento"});
  CInstance* enemy = MakeEnemy(20000, 20000, 100);
  Put(enemy, "funcao_comportamento", GlobalValue("probe_comportamento"));
  // Frozen by day: the day's timer runs down and the behaviour waits; by
  // night the day's freeze does not hold.
  Put(enemy, "efeito_congelar", Row({QJRValue(30000.0), QJRValue(0.0)}));
  Put(enemy, "speed", QJRValue(3.0));
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(1.0));
  kzl_Object_obj_inimigo_Step_0(enemy, enemy);
  EXPECT_EQ(behaviour.Of("probe_comportamento").size(), 1u);
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
  kzl_Object_obj_inimigo_Step_0(enemy, enemy);
  EXPECT_EQ(behaviour.Of("probe_comportamento").size(), 1u);
  EXPECT_EQ(Real(enemy, "speed"), 0);
  EXPECT_EQ(QJRValue(Get(enemy, "efeito_congelar")[0]).asReal(), 10000);
  kzl_Object_obj_inimigo_Step_0(enemy, enemy);
  kzl_Object_obj_inimigo_Step_0(enemy, enemy);
  EXPECT_EQ(behaviour.Of("probe_comportamento").size(), 2u);

  // Paused, nothing moves or counts.
  Invoke(enemy, "afastar_start", {500.0, 0.1, 0.0, 0.0, 1.0});
  Invoke(enemy, "sangrar_start", {4.0, 2.0});
  Put(enemy, "efeito_congelar", Row({QJRValue(30000.0), QJRValue(0.0)}));
  Put(enemy, "speed", QJRValue(3.0));
  PutGlobal("in_pause_any", QJRValue(true));
  kzl_Object_obj_inimigo_Step_0(enemy, enemy);
  PutGlobal("in_pause_any", QJRValue(false));
  EXPECT_EQ(Real(enemy, "speed"), 0);
  EXPECT_EQ(Real(enemy, "x"), 20000);
  EXPECT_EQ(Real(enemy, "vida"), 100);
  EXPECT_EQ(Real(enemy, "afastar_speed"), 500);
  EXPECT_EQ(Real(enemy, "sangrar_duracao"), 2000000);
  EXPECT_EQ(QJRValue(Get(enemy, "efeito_congelar")[0]).asReal(), 30000);
  game.Step();
}

// The Draw's tints, the castor bean's drawing, the facing, and the default
// behaviour's line.
TEST_F(StartedBundle, AnEnemyDrawsFrozenOrBleedingFacesTheCharacterAndDrawsItsBean) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
  CInstance* day = PlayerCharacter(0);
  const double cx = Real(day, "x"), cy = Real(day, "y");
  Captured beanDraw({"probe_draw_mamona"});
  CInstance* enemy = MakeEnemy(cx + 500, cy, 100);
  CInstance* bean = MakeEnemy(cx - 5000, cy, 100);
  Put(bean, "draw_mamona", GlobalValue("probe_draw_mamona"));
  Put(enemy, "inst_coletavel_mamona_associada", Get(bean, "id"));
  Put(enemy, "efeito_congelar", Row({QJRValue(1.0), QJRValue(0.0)}));
  kzl_Object_obj_inimigo_Draw_0(enemy, enemy);
  EXPECT_EQ(Real(enemy, "image_blend"), 16711680);
  EXPECT_EQ(Real(enemy, "image_speed"), 0);
  EXPECT_EQ(beanDraw.Of("probe_draw_mamona").size(), 1u);
  // Right of the character it faces left (mirrored); left of it, right.
  const double base = Real(enemy, "xscale_original_1k");
  EXPECT_EQ(Real(enemy, "image_xscale"), -base);
  Put(enemy, "x", QJRValue(cx - 500));
  Put(enemy, "efeito_congelar", Row({QJRValue(0.5), QJRValue(0.0)}));
  Put(enemy, "sangrar_blend", QJRValue(0.5));
  kzl_Object_obj_inimigo_Draw_0(enemy, enemy);
  EXPECT_EQ(Real(enemy, "image_xscale"), base);
  EXPECT_EQ(Real(enemy, "image_blend"), Builtin("merge_color", {16777215.0, 4274122.0, 0.5}).asReal());
  EXPECT_EQ(Real(enemy, "image_speed"), 1);

  // An enemy no row filled (it could not be drawn: it has no sprite set).
  CInstance* unfilled =
      ById(Builtin("instance_create_layer", {cx + 3000, cy, QJRValue("Player"), kEnemyObject}));
  {
    runner_test::ConsoleCapture console;
    kzl_Object_obj_inimigo_Step_0(unfilled, unfilled);
    EXPECT_NE(console.Text().find("Função vazia"), std::string::npos);
  }
  Builtin("instance_destroy", {Get(unfilled, "id")});
  game.Step();
}

// "INIMIGO_MELEE": within 175 px it stops and hurts the nearer character by
// its DPS over the step, beyond it walks at its speed plus 40 a turn.
TEST_F(StartedBundle, TheMeleeBehaviourWalksAtTheNearerCharacterAndHurtsItWithinReach) {
  SteppedGame game(20000);
  EnterQuietBattle(game);
  CInstance* day = PlayerCharacter(0);
  CInstance* night = PlayerCharacter(1);
  const double cx = Real(day, "x"), cy = Real(day, "y");
  Captured hits({"probe_hit_dia", "probe_hit_noite"});
  Put(day, "vida_sofrer_dano", GlobalValue("probe_hit_dia"));
  Put(night, "vida_sofrer_dano", GlobalValue("probe_hit_noite"));
  const QJRValue melee = CallGlobal("inimigo_get_funcao_comportamento", {QJRValue("INIMIGO_MELEE")});
  EXPECT_EQ(CallGlobal("inimigo_get_funcao_comportamento", {QJRValue("INIMIGO_VOA")}).Kind(),
            VALUE_UNDEFINED);
  const double dt = 20000;
  const struct {
    const char* name;
    double dx, turn;
    bool nightNear;
    double walks;  // pixels per second, 0 when it stops
    const char* hurt;
  } cases[] = {
      {"exactly 175 px", 175, 0, false, 0, "probe_hit_dia"},
      {"175.5 px", 175.5, 0, false, 100, nullptr},
      {"turn 10", 1000, 10, false, 500, nullptr},
      {"the night one nearer", 700, 0, true, 100, nullptr},
      {"within reach of the night one", 900, 0, true, 0, "probe_hit_noite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hits.Clear();
    if (c.nightNear && night->Is(INSTANCE_DEACTIVATED)) {
      // Activation takes effect with the next step.
      Builtin("instance_activate_object", {Get(night, "id")});
      game.Step();
      Put(night, "x", QJRValue(cx + 1000));
      Put(night, "y", QJRValue(cy));
      Put(day, "x", QJRValue(cx));
      Put(day, "y", QJRValue(cy));
    }
    PutGlobal("linha_do_tempo_turno_atual", QJRValue(c.turn));
    CInstance* enemy = MakeEnemy(cx + c.dx, cy, 100);
    Put(enemy, "funcao_comportamento", melee);
    Put(enemy, "atributo_velocidade_movimento", QJRValue(100.0));
    Put(enemy, "atributo_dano_por_segundo_melee", QJRValue(10.0));
    kzl_Object_obj_inimigo_Step_0(enemy, enemy);
    EXPECT_NEAR(Real(enemy, "speed") * 1e6 / dt, c.walks, 1e-9);
    if (c.walks > 0) {
      EXPECT_NEAR(Real(enemy, "direction"), c.nightNear ? 0 : 180, 1e-9);
    }
    for (const char* probe : {"probe_hit_dia", "probe_hit_noite"}) {
      const auto& got = hits.Of(probe);
      if (c.hurt == nullptr || std::string(probe) != c.hurt) {
        EXPECT_TRUE(got.empty()) << probe;
        continue;
      }
      ASSERT_EQ(got.size(), 1u);
      EXPECT_NEAR(got[0][0].asReal(), 10 * dt / 1e6, 1e-12);
      EXPECT_EQ(got[0][1].asReal(), 1);
    }
    Builtin("instance_destroy", {Get(enemy, "id")});
  }
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
  game.Step();
}

}  // namespace
