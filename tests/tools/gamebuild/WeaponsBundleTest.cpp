// The weapons in the started bundle's battle room: equipping, the weapon's
// reload, the attacks and the damage functions, the projectile parent and
// its three kinds (events run directly on the test clock's delta_time), and
// a battle in which the starting weapons fire on their own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/ScriptException.h"
#include "game/code/battle/Weapons.h"
#include "game/code/system/CodeValues.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/EnemiesBundleTest.h"

void kzl_Object_obj_arma_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_arma_projetil_pai_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_arma_projetil_pai_Alarm_0(CInstance* self, CInstance* other);
void kzl_Object_obj_arma_projetil_pai_Collision_96(CInstance* self, CInstance* other);
void kzl_Object_obj_arma_projetil_chinelo_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_arma_projetil_garras_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_arma_projetil_peixeira_Step_0(CInstance* self, CInstance* other);

namespace {

using namespace enemies_bundle_test;
using game_bundle_test::StartedBundle;
using game_code::Length;

constexpr double kWeaponObject = 23, kParentObject = 31;
constexpr double kChinelo = 19, kGarras = 20, kPeixeira = 22;

// Runs body, reporting a script error it raises as a test failure.
template <typename Body>
void ReportingScriptErrors(Body&& body) {
  try {
    body();
  } catch (const QJKZLException& e) {
    const RValue& value = e.value();
    const QJRValue text = value.Kind() == VALUE_OBJECT
                              ? QJMemberGet(value.pObj, QJMemberName("longMessage").Id())
                              : QJRValue(value);
    std::string where;
    if (value.Kind() == VALUE_OBJECT) {
      const QJRValue frames = QJMemberGet(value.pObj, QJMemberName("stacktrace").Id());
      for (int i = 0; i < Length(frames); ++i) where += " / " + Str(frames[i]);
    }
    ADD_FAILURE() << "script error: " << Str(text) << where;
  }
}

QJRValue Id(CInstance* instance) { return Get(instance, "id"); }
bool Exists(const QJRValue& id) { return Builtin("instance_exists", {id}).asBool(); }
// A value as text for expectations: numbers, "texts", bools, undefined,
// [arrays], and methods by the object they are.
std::string Listed(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_STRING:
      return "\"" + std::string(RValue_StringText(&value)) + "\"";
    case VALUE_BOOL:
      return QJRValue(value).asBool() ? "true" : "false";
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_OBJECT:
      return "method@" + std::to_string(reinterpret_cast<uintptr_t>(value.pObj));
    case VALUE_ARRAY: {
      std::string text = "[";
      for (int i = 0; i < value.pRefArray->m_length; ++i)
        text += (i > 0 ? ", " : "") + Listed(value.pRefArray->m_Array[i]);
      return text + "]";
    }
    default: {
      char number[32];
      std::snprintf(number, sizeof number, "%.17g", QJRValue(value).asReal());
      return number;
    }
  }
}

// Every instance of an object (children included) in the order instance_find gives.
std::vector<CInstance*> AllOf(double object) {
  std::vector<CInstance*> all;
  for (int i = 0; i < CountOf(object); ++i)
    all.push_back(ById(Builtin("instance_find", {object, double(i)})));
  return all;
}

// An IN000 enemy as the spawner makes it, at (x, y) with `vida` health.
CInstance* Enemy(double x, double y, double vida) {
  CallGlobal("criar_inimigo_unitario", {QJRValue(x), QJRValue(y), QJRValue(0.0)});
  CInstance* made = nullptr;
  for (CInstance* found : AllOf(kEnemyObject))
    if (Real(found, "object_index") == kEnemyObject &&
        (made == nullptr || Real(found, "id") > Real(made, "id")))
      made = found;
  Put(made, "atributo_vida_max", QJRValue(vida));
  Put(made, "vida", QJRValue(vida));
  Put(made, "atributo_drop_chance", QJRValue(0.0));
  return made;
}

// The starting weapons a game without a save file starts with, for the
// scope; every weapon is gone at its end (they are persistent).
struct NoSaveStartWeapons {
  QJRValue animal = GlobalValue("arma_inicial_animal"), humano = GlobalValue("arma_inicial_humano");
  NoSaveStartWeapons() {
    PutGlobal("arma_inicial_animal", Row({"AR001", "AR001", "AR001", "AR001"}));
    PutGlobal("arma_inicial_humano", Row({"AR000", "AR000", "AR000", "AR000"}));
  }
  ~NoSaveStartWeapons() {
    PutGlobal("arma_inicial_animal", animal);
    PutGlobal("arma_inicial_humano", humano);
    Builtin("instance_destroy", {kWeaponObject});
  }
};

// Every weapon destroyed at the end of the scope: they outlive rooms.
struct NoWeaponsAfter {
  ~NoWeaponsAfter() { Builtin("instance_destroy", {kWeaponObject}); }
};

// The battle room with nothing acting on its own and no weapons; the
// characters cannot die; the view's half sizes as the camera sets them.
void QuietBattle(SteppedGame& game) {
  EnterQuietBattle(game);
  PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
}

// A weapon of `row` for player 0's character of `periodo`, forced past the
// slot limit.
CInstance* Weapon(const char* row, const char* periodo) {
  return ById(CallGlobal("arma_equipar", {QJRValue(row), QJRValue(periodo), QJRValue(0.0), QJRValue(true)}));
}

// A projectile of `object` on "Ataques" with its weapon and origin.
CInstance* Projectile(double object, CInstance* weapon, CInstance* origin, double x = 0, double y = 0) {
  CInstance* made = ById(Builtin("instance_create_layer", {x, y, "Ataques", object}));
  Put(made, "instancia_arma", Id(weapon));
  Put(made, "instancia_origem", Id(origin));
  // Its battle sprite set, as the attack functions give it.
  game_bundle_test::CallGlobal("sprite_peleja_init", {Get(weapon, "spr_ataque")}, made);
  return made;
}

// --- Equipping ---------------------------------------------------------

// Free slots, forcing, the row number, the character and the list by
// period, the 27 fields read from a row of markers, and the setters.
TEST_F(StartedBundle, EquippingBindsAWeaponToAPlayersCharacterAndList) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    // Player 1 plays the one character the table has, for this test.
    QJRValue chosen = GlobalValue("personagem_jogador");
    const QJRValue chosenBefore(chosen[1]);
    QJArraySet(chosen, 1, QJRValue("PE000"));
    PutGlobal("personagem_jogador", chosen);
    CallGlobal("player_criar_instancia", {QJRValue(1.0), QJRValue("Dia")});
    CallGlobal("player_criar_instancia", {QJRValue(1.0), QJRValue("Noite")});
    const QJRValue players = GlobalValue("instance_players");
    const QJRValue pair1(players[1]);

    // Row 12 of markers: each getter's column holds a value of its own.
    QJRValue table = GlobalValue("conteudo_armas");
    const int rows = Length(table);
    QJRValue markers = Row({"AR012",
                            "nome12",
                            true,
                            "AR003",
                            12.5,
                            0.25,
                            3,
                            640,
                            700,
                            1.5,
                            0.125,
                            true,
                            false,
                            Row({"MC001"}),
                            true,
                            false,
                            true,
                            "Raro",
                            Row({"Ferro"}),
                            Row({"Agua"}),
                            Row({"Amor"}),
                            Row({"Bicho"}),
                            "CA012",
                            "ATAQUE_CHINELO",
                            "DANO_GARRAS",
                            "spr_ar002_carta",
                            "spr_ar002_planejamento",
                            "spr_ar002_ataque"});
    for (int r = Length(table); r <= 12; ++r) QJArraySet(table, r, markers);
    PutGlobal("conteudo_armas", table);

    // Player 0 holds no weapon, and the healer's maximum at level 1 is 2.
    EXPECT_EQ(CallGlobal("mochila_get_n_armas_slots", {QJRValue(0.0)}).asReal(), 2);
    Weapon("AR000", "Dia");
    Weapon("AR001", "Noite");
    const int before = CountOf(kWeaponObject);
    EXPECT_EQ(CallGlobal("arma_equipar", {"AR002", "Dia", 0.0}).asReal(), -4);
    EXPECT_EQ(CallGlobal("arma_equipar", {"AR002", "Dia", 0.0, false}).asReal(), -4);
    EXPECT_EQ(CountOf(kWeaponObject), before);
    const QJRValue forced = CallGlobal("arma_equipar", {"AR002", "Dia", 0.0, true});
    EXPECT_TRUE(Exists(forced));
    EXPECT_EQ(CallGlobal("mochila_get_n_armas_slots", {QJRValue(0.0)}).asReal(), -1);

    const struct {
      const char* periodo;
      int list, character;
    } periods[] = {{"Noite", 1, 1}, {"Planejamento", 1, 0}, {"Dia", 0, 0}};
    for (const auto& p : periods) {
      SCOPED_TRACE(p.periodo);
      // The third weapon of player 1 is past the limit: forced.
      const QJRValue id = CallGlobal("arma_equipar", {"AR012", p.periodo, 1.0, QJRValue(true)});
      CInstance* weapon = ById(id);
      ASSERT_NE(weapon, nullptr);
      EXPECT_EQ(Get(weapon, "arma_id").Kind(), VALUE_REAL);
      EXPECT_EQ(Real(weapon, "arma_id"), 12);
      EXPECT_EQ(Real(weapon, "player_instance"), QJRValue(pair1[p.character]).asReal());
      EXPECT_EQ(Str(Get(weapon, "personagem_id")), "PE000");
      EXPECT_EQ(Real(weapon, "player_n"), 1);
      EXPECT_EQ(Str(Get(weapon, "periodo_do_dia")), p.periodo);
      const QJRValue lists = GlobalValue("mochila_equipados_armas");
      const QJRValue mine(lists[1]);
      const QJRValue list(mine[p.list]);
      EXPECT_EQ(Real(ById(QJRValue(list[Length(list) - 1])), "id"), Real(weapon, "id"));
      // Each field as its own getter answers for the row.
      const struct {
        const char* field;
        const char* getter;
      } fields[] = {{"nome", "nome"},
                    {"arma_nivel_max", "is_nivel_max"},
                    {"arma_nivel_max_arma_orginal_id", "nivel_max_original_id"},
                    {"atributos_dano", "atributos_dano"},
                    {"atributos_recarga", "atributos_recarga"},
                    {"atributos_projeteis", "atributos_projeteis"},
                    {"atributos_velocidade_projeteis", "atributos_velocidade_projeteis"},
                    {"atributos_area", "atributos_area"},
                    {"atributos_duracao", "atributos_duracao"},
                    {"atributos_critico", "atributos_critico"},
                    {"desbloqueio_inicial", "desbloqueio_inicial"},
                    {"desbloqueio_mini_chefe", "desbloqueio_mini_chefe"},
                    {"desbloqueio_mini_chefe_id", "desbloqueio_mini_chefe_id"},
                    {"desbloqueio_cartomante", "desbloqueio_cartomante"},
                    {"desbloqueio_comp_quebravel", "desbloqueio_comp_quebravel"},
                    {"desbloqueio_manha", "desbloqueio_manha"},
                    {"class_raridade", "class_raridade"},
                    {"class", "class"},
                    {"relacao_carta_id", "relacao_carta_id"},
                    {"spr_carta", "sprite_carta"},
                    {"spr_planejamento", "sprite_planejamento"},
                    {"spr_ataque", "sprite_ataque"}};
      for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        const std::string getter = std::string("conteudo_armas_get_") + f.getter;
        EXPECT_EQ(Listed(Get(weapon, f.field)), Listed(CallGlobal(getter.c_str(), {12.0})));
      }
      EXPECT_EQ(Listed(Get(weapon, "nome")), "\"nome12\"");
      EXPECT_EQ(Listed(Get(weapon, "class")), "[\"Ferro\", \"Agua\", \"Amor\", \"Bicho\"]");
      EXPECT_EQ(Listed(Get(weapon, "funcao_ataque")),
                Listed(CallGlobal("arma_get_funcao", {"ATAQUE_CHINELO"})));
      EXPECT_EQ(Listed(Get(weapon, "funcao_dano_projetil")),
                Listed(CallGlobal("arma_get_funcao", {"DANO_GARRAS"})));
      EXPECT_EQ(Real(weapon, "cooldown_ataque"), 0);
    }

    // A function id the table lacks keeps the default and is named once.
    QJArraySet(markers, 23, QJRValue("ATAQUE_NENHUM"));
    QJArraySet(table, 12, markers);
    PutGlobal("conteudo_armas", table);
    {
      runner_test::ConsoleCapture console;
      CInstance* weapon = ById(CallGlobal("arma_equipar", {12.0, "Dia", 1.0, true}));
      ASSERT_NE(weapon, nullptr);
      Invoke(weapon, "funcao_ataque", {Id(weapon)});
      EXPECT_NE(console.Text().find("'ATAQUE_NENHUM' desconhecida"), std::string::npos) << console.Text();
      EXPECT_NE(console.Text().find("Ataque padrão: Nenhuma ação definida!"), std::string::npos);
    }
    Builtin("array_resize", {GlobalValue("conteudo_armas"), double(rows)});
    ASSERT_EQ(Length(GlobalValue("conteudo_armas")), rows);

    // The setters change one entry each and write the save at once.
    const QJRValue animal = GlobalValue("arma_inicial_animal"), humano = GlobalValue("arma_inicial_humano");
    {
      Captured saves({"save_game"});
      CallGlobal("arma_inicial_animal_set", {2.0, "AR003"});
      CallGlobal("arma_inicial_humano_set", {0.0, "AR004"});
      ASSERT_EQ(saves.Of("save_game").size(), 2u);
      EXPECT_EQ(Str(saves.Of("save_game")[0][0]), Str(GlobalValue("saving_atual")));
    }
    QJRValue expectedAnimal = Row({QJRValue(animal[0]), QJRValue(animal[1]), "AR003", QJRValue(animal[3])});
    EXPECT_EQ(Listed(GlobalValue("arma_inicial_animal")), Listed(expectedAnimal));
    QJRValue expectedHumano = Row({"AR004", QJRValue(humano[1]), QJRValue(humano[2]), QJRValue(humano[3])});
    EXPECT_EQ(Listed(GlobalValue("arma_inicial_humano")), Listed(expectedHumano));
    PutGlobal("arma_inicial_animal", animal);
    PutGlobal("arma_inicial_humano", humano);
    for (int slot : {0, 1}) Builtin("instance_destroy", {QJRValue(pair1[slot])});
    QJArraySet(chosen, 1, chosenBefore);
    PutGlobal("personagem_jogador", chosen);
    QJRValue everyone = GlobalValue("instance_players");
    QJArraySet(everyone, 1, Row({-4.0, -4.0}));
    PutGlobal("instance_players", everyone);
    game.Step();
  });
}

// --- The weapon's reload -----------------------------------------------

struct ReloadWorld {
  SteppedGame& game;
  Captured calls{{"probe_ataque", "atributo_get_valor_final_de_recarga_arma_aceleracao"}};
  CInstance* weapon;

  ReloadWorld(SteppedGame& g, double recarga, double speedUp) : game(g) {
    weapon = Weapon("AR000", "Dia");
    Put(weapon, "funcao_ataque", GlobalValue("probe_ataque"));
    Put(weapon, "atributos_recarga", QJRValue(recarga));
    calls.Answer("atributo_get_valor_final_de_recarga_arma_aceleracao", QJRValue(speedUp));
  }
  // Steps the weapon's Step; the attacks it made.
  int Run(int steps) {
    const size_t before = calls.Of("probe_ataque").size();
    for (int i = 0; i < steps; ++i) kzl_Object_obj_arma_Step_0(weapon, weapon);
    return int(calls.Of("probe_ataque").size() - before);
  }
};

// At 20000 us a step: the first step attacks; reload 1 s at speed-up 2 is
// every 0.5 s; reload 0 every step; a reload shorter than a step attacks
// once a step and carries the overshoot; speed-up 0 never again.
TEST_F(StartedBundle, AWeaponAttacksWheneverItsReloadRunsOut) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    const struct {
      const char* name;
      double recarga, speedUp;
      int steps, attacks;
      double cooldown;
    } cases[] = {
        {"first step", 1, 1, 1, 1, 980000},
        {"1 s at speed-up 2", 1, 2, 100, 4, 0},
        {"reload 0", 0, 1, 30, 30, -600000},
        {"reload 30 ms carries over", 0.03, 1, 300, 200, 0},
        {"reload 5 ms: one a step", 0.005, 1, 10, 10, -150000},
        {"speed-up 0", 1, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ReloadWorld world(game, c.recarga, c.speedUp);
      EXPECT_EQ(world.Run(c.steps), c.attacks);
      EXPECT_NEAR(Real(world.weapon, "cooldown_ataque"), c.cooldown, 1e-6);
      // The attack is called with the weapon's id.
      if (c.attacks > 0) {
        EXPECT_EQ(world.calls.Of("probe_ataque")[0][0].asReal(), Real(world.weapon, "id"));
      }
      Builtin("instance_destroy", {Id(world.weapon)});
    }
    // Speed-up 0 after the first attack: never again.
    ReloadWorld world(game, 1, 1);
    EXPECT_EQ(world.Run(1), 1);
    world.calls.Answer("atributo_get_valor_final_de_recarga_arma_aceleracao", QJRValue(0.0));
    EXPECT_EQ(world.Run(200), 0);
    Builtin("instance_destroy", {Id(world.weapon)});
    game.Step();
  });
}

// A day weapon stands still, its countdown kept, by night, in planning, in
// a pause, while its character spins and when its character is gone; a
// weapon with the Create's defaults never attacks; Destroy leaves its list.
TEST_F(StartedBundle, AWeaponHoldsItsCountdownWhileItMayNotAct) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    ReloadWorld world(game, 1, 1);
    world.Run(10);
    const double held = Real(world.weapon, "cooldown_ataque");
    EXPECT_EQ(held, 800000);
    CInstance* day = PlayerCharacter(0);
    const struct {
      const char* name;
      const char* global;
      QJRValue value, restore;
    } holds[] = {
        {"night", "linha_do_tempo_turno_atual", QJRValue(1.0), QJRValue(0.0)},
        {"planning", "in_planejamento", QJRValue(true), QJRValue(false)},
        {"paused", "in_pause_any", QJRValue(true), QJRValue(false)},
    };
    for (const auto& h : holds) {
      SCOPED_TRACE(h.name);
      PutGlobal(h.global, h.value);
      EXPECT_EQ(world.Run(100), 0);
      PutGlobal(h.global, h.restore);
      EXPECT_EQ(Real(world.weapon, "cooldown_ataque"), held);
    }
    Put(day, "virar_piao", QJRValue(true));
    EXPECT_EQ(world.Run(100), 0);
    Put(day, "virar_piao", QJRValue(false));
    EXPECT_EQ(Real(world.weapon, "cooldown_ataque"), held);
    // A character gone (as after a battle): nothing, and no error.
    Put(world.weapon, "player_instance", QJRValue(99999999.0));
    EXPECT_EQ(world.Run(100), 0);
    Put(world.weapon, "player_instance", Id(day));
    EXPECT_EQ(world.Run(41), 1);

    // The Create's defaults: an empty period never matches.
    CInstance* bare = ById(Builtin("instance_create_depth", {0.0, 0.0, 0.0, kWeaponObject}));
    {
      runner_test::ConsoleCapture console;
      for (int i = 0; i < 50; ++i) kzl_Object_obj_arma_Step_0(bare, bare);
      EXPECT_EQ(console.Text().find("Ataque padrão"), std::string::npos);
      EXPECT_EQ(Real(bare, "cooldown_ataque"), 0);
      Invoke(bare, "funcao_ataque", {Id(bare)});
      Invoke(bare, "funcao_dano_projetil", {Id(bare), -4.0, -4.0});
      EXPECT_NE(console.Text().find("Ataque padrão: Nenhuma ação definida!\n"), std::string::npos);
      EXPECT_NE(console.Text().find("Dano padrão: Nenhuma ação definida!\n"), std::string::npos);
    }
    EXPECT_EQ(Str(Get(bare, "periodo_do_dia")), "");
    EXPECT_EQ(Real(bare, "player_instance"), -4);
    EXPECT_EQ(Listed(Get(bare, "spr_ataque")), "[-1, -2]");

    // Destroy: out of its one list, the other list kept.
    CInstance* night = Weapon("AR000", "Noite");
    const QJRValue lists = GlobalValue("mochila_equipados_armas");
    const QJRValue mine(lists[0]);
    const std::string dayList = Listed(mine[0]);
    Builtin("instance_destroy", {Id(night)});
    const QJRValue after(GlobalValue("mochila_equipados_armas")[0]);
    EXPECT_EQ(Listed(after[0]), dayList);
    EXPECT_EQ(Listed(after[1]), "[]");
    Builtin("instance_destroy", {Id(world.weapon)});
    EXPECT_EQ(Listed(QJRValue(GlobalValue("mochila_equipados_armas")[0])), "[[], []]");
    game.Step();
  });
}

// --- Attacks -----------------------------------------------------------

// A count of 2.7 makes 2, with the delays of the kind; knives only with an
// enemy in reach; the flip-flop's two lines.
TEST_F(StartedBundle, AnAttackMakesTheTruncatedCountOneAfterAnother) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    CInstance* day = PlayerCharacter(0);
    const struct {
      const char* row;
      double object, step;
    } kinds[] = {{"AR000", kGarras, 100000}, {"AR001", kPeixeira, 200000}, {"AR002", kChinelo, 100000}};
    CInstance* near = Enemy(Real(day, "x") + 100, Real(day, "y"), 1000);
    Captured counts({"atributo_get_valor_final_de_numero_de_projeteis"});
    counts.Answer("atributo_get_valor_final_de_numero_de_projeteis", QJRValue(2.7));
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.row);
      CInstance* weapon = Weapon(k.row, "Dia");
      Invoke(weapon, "funcao_ataque", {Id(weapon)});
      const std::vector<CInstance*> made = AllOf(k.object);
      ASSERT_EQ(made.size(), 2u);
      EXPECT_EQ(Real(made[0], "delay") + Real(made[1], "delay"), k.step);
      for (CInstance* p : made) {
        EXPECT_EQ(Real(p, "instancia_arma"), Real(weapon, "id"));
        EXPECT_EQ(Real(p, "instancia_origem"), Real(day, "id"));
        Builtin("instance_destroy", {Id(p)});
      }
      Builtin("instance_destroy", {Id(weapon)});
    }
    // No enemy within the knife's reach: no knife, and the reload starts again.
    Builtin("instance_destroy", {Id(near)});
    game.Step();
    CInstance* knife = Weapon("AR001", "Dia");
    kzl_Object_obj_arma_Step_0(knife, knife);
    EXPECT_EQ(CountOf(kPeixeira), 0);
    EXPECT_EQ(Real(knife, "cooldown_ataque"), 980000);
    Builtin("instance_destroy", {Id(knife)});
    // The flip-flop says what it throws, with the row's count.
    CInstance* chinelo = Weapon("AR002", "Dia");
    Put(chinelo, "nome", QJRValue("Chinelo"));
    counts.Answer("atributo_get_valor_final_de_numero_de_projeteis", QJRValue(3.0));
    runner_test::ConsoleCapture console;
    Invoke(chinelo, "funcao_ataque", {Id(chinelo)});
    EXPECT_NE(console.Text().find("Ataque da arma 'Chinelo'! Pow Pow!\n_n_projeteis_final: 3\n"),
              std::string::npos)
        << console.Text();
    EXPECT_EQ(CountOf(kChinelo), 3);
    Builtin("instance_destroy", {kChinelo});
    Builtin("instance_destroy", {Id(chinelo)});
    game.Step();
  });
}

// --- Damage ------------------------------------------------------------

// The random(1) the damage function will draw for its critical test: the
// seed's next number, or the one after the flip-flop's turn (irandom(285)),
// the seed set again.
double NextRandom(double seed, bool afterTurn) {
  Builtin("random_set_seed", {seed});
  if (afterTurn) Builtin("irandom", {285.0});
  const double r = Builtin("random", {1.0}).asReal();
  Builtin("random_set_seed", {seed});
  return r;
}

// Each damage function normal and critical: health lost, bleeding and
// knock-back; the critical test's tolerance; no critical after a kill; a
// gone weapon, enemy or projectile does nothing.
TEST_F(StartedBundle, TheDamageFunctionsHurtBleedAndPushByTheirTable) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    Captured finals({"atributo_get_valor_final_de_dano_da_arma",
                     "atributo_get_valor_final_de_frequencia_de_criticos",
                     "atributo_get_valor_final_de_duracao_das_armas"});
    finals.Answer("atributo_get_valor_final_de_dano_da_arma", QJRValue(10.0));
    finals.Answer("atributo_get_valor_final_de_duracao_das_armas", QJRValue(2.0));
    const struct {
      const char* id;
      double object;
      bool critico;
      double lost, sangrar, empurrao, frenagem;
    } cases[] = {
        {"DANO_TESTE", kParentObject, false, 10, 0, 0, 0},
        {"DANO_TESTE", kParentObject, true, 20, 0, 0, 0},
        {"DANO_GARRAS", kGarras, false, 0, 10, 500, 0.1},
        {"DANO_GARRAS", kGarras, true, 0, 20, 1000, 0.25},
        {"DANO_PEIXEIRA", kPeixeira, false, 10, 0, 1000, 0.1},
        {"DANO_PEIXEIRA", kPeixeira, true, 20, 0, 1000, 0.1},
        {"DANO_CHINELO", kChinelo, false, 10, 0, 0, 0},
        {"DANO_CHINELO", kChinelo, true, 30, 0, 0, 0},
    };
    CInstance* day = PlayerCharacter(0);
    CInstance* weapon = Weapon("AR000", "Dia");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.id) + (c.critico ? " critical" : " normal"));
      // The critical chance just within the tolerance below the draw, or just outside it.
      CInstance* enemy = Enemy(20000, 20000, 100);
      CInstance* p = Projectile(c.object, weapon, day);
      Put(p, "image_angle", QJRValue(33.0));
      Put(p, "direction", QJRValue(10.0));
      Put(weapon, "funcao_dano_projetil", CallGlobal("arma_get_funcao", {c.id}));
      const double r = NextRandom(7, c.object == kChinelo);
      finals.Answer("atributo_get_valor_final_de_frequencia_de_criticos",
                    QJRValue(c.critico ? r - 0.000005 : r - 0.00002));
      Invoke(weapon, "funcao_dano_projetil", {Id(weapon), Id(enemy), Id(p)});
      EXPECT_NEAR(100 - Real(enemy, "vida"), c.lost, 1e-9);
      EXPECT_EQ(Real(enemy, "sangrar_dano"), c.sangrar);
      EXPECT_EQ(Real(enemy, "sangrar_duracao"), c.sangrar > 0 ? 2000000 : 0);
      EXPECT_EQ(Real(enemy, "afastar_speed"), c.empurrao);
      EXPECT_EQ(Real(enemy, "afastar_tempo_de_frenagem"), c.frenagem);
      EXPECT_EQ(Real(enemy, "afastar_direction"), c.empurrao > 0 ? 33 : 0);
      if (c.object == kChinelo) {
        // The flip-flop hurts each enemy once and turns on its first hit only.
        EXPECT_TRUE(Get(p, "ja_ricocheteei").asBool());
        const double turned = Real(p, "direction");
        EXPECT_GE(turned, 10 + 45);
        EXPECT_LE(turned, 10 + 330);
        EXPECT_EQ(turned, std::floor(turned));
        Invoke(weapon, "funcao_dano_projetil", {Id(weapon), Id(enemy), Id(p)});
        EXPECT_NEAR(100 - Real(enemy, "vida"), c.lost, 1e-9);
        CInstance* second = Enemy(20100, 20000, 100);
        Invoke(weapon, "funcao_dano_projetil", {Id(weapon), Id(second), Id(p)});
        EXPECT_EQ(Real(p, "direction"), turned);
        EXPECT_LT(Real(second, "vida"), 100);
        Builtin("instance_destroy", {Id(second)});
      }
      Builtin("instance_destroy", {Id(enemy)});
      Builtin("instance_destroy", {Id(p)});
    }

    // A kill by the first damage makes no critical test; the claws test
    // first, kill or not.
    finals.Answer("atributo_get_valor_final_de_frequencia_de_criticos", QJRValue(1.0));
    for (const char* id : {"DANO_TESTE", "DANO_PEIXEIRA", "DANO_CHINELO", "DANO_GARRAS"}) {
      SCOPED_TRACE(id);
      CInstance* enemy = Enemy(20000, 20000, 10);
      CInstance* p = Projectile(kChinelo, weapon, day);
      Put(p, "ja_ricocheteei", QJRValue(true));
      Put(weapon, "funcao_dano_projetil", CallGlobal("arma_get_funcao", {id}));
      finals.Clear();
      Invoke(weapon, "funcao_dano_projetil", {Id(weapon), Id(enemy), Id(p)});
      EXPECT_EQ(finals.Of("atributo_get_valor_final_de_frequencia_de_criticos").size(),
                std::string(id) == "DANO_GARRAS" ? 1u : 0u);
      Builtin("instance_destroy", {Id(enemy)});
      Builtin("instance_destroy", {Id(p)});
    }

    // Gone weapon, enemy or projectile: nothing.
    Put(weapon, "funcao_dano_projetil", CallGlobal("arma_get_funcao", {"DANO_TESTE"}));
    for (int gone = 0; gone < 3; ++gone) {
      SCOPED_TRACE(gone);
      CInstance* enemy = Enemy(20000, 20000, 100);
      CInstance* p = Projectile(kParentObject, weapon, day);
      QJRValue ids[] = {Id(weapon), Id(enemy), Id(p)};
      ids[gone] = QJRValue(gone == 0 ? 99999999.0 : 99999998.0);
      Invoke(weapon, "funcao_dano_projetil", {ids[0], ids[1], ids[2]});
      EXPECT_EQ(Real(enemy, "vida"), 100);
      Builtin("instance_destroy", {Id(enemy)});
      Builtin("instance_destroy", {Id(p)});
    }
    game.Step();
  });
}

// --- Projectiles -------------------------------------------------------

// A projectile waits its delay (0.5 s at 30, 60 and 144 steps a second),
// parked out of sight, harmless and never culled; then it shows at the
// origin's drawn position, hands each touching enemy over once a step,
// leaves the view within a second and ends after its lifetime.
TEST_F(StartedBundle, AProjectileWaitsThenShowsAndHurtsWhatItTouches) {
  ReportingScriptErrors([&] {
    for (const int64_t dt : {int64_t{33333}, int64_t{16667}, int64_t{6944}}) {
      SCOPED_TRACE(dt);
      NoWeaponsAfter noWeapons;
      SteppedGame game(dt);
      QuietBattle(game);
      game.Step();
      CInstance* day = PlayerCharacter(0);
      CInstance* weapon = Weapon("AR000", "Dia");
      Captured hits({"probe_dano"});
      Put(weapon, "funcao_dano_projetil", GlobalValue("probe_dano"));
      CInstance* p = Projectile(kParentObject, weapon, day);
      Put(p, "delay", QJRValue(500000.0));
      Put(p, "duracao", QJRValue(1.0));
      Put(p, "area", QJRValue(2.0));
      CInstance* enemy = Enemy(20000, 20000, 100);
      const double xscale = Real(p, "image_xscale");
      int steps = 0;
      while (!Get(p, "inicializou").asBool() && steps < 1000) {
        kzl_Object_obj_arma_projetil_pai_Step_0(p, p);
        ++steps;
        if (Get(p, "inicializou").asBool()) break;
        // Waiting: out of sight, touching harms nothing, the view test spares it.
        EXPECT_EQ(Real(p, "x"), GlobalValue("cam_x").asReal() - GlobalValue("xMAX").asReal());
        kzl_Object_obj_arma_projetil_pai_Collision_96(p, enemy);
        if (Real(p, "delay") > 0) {
          kzl_Object_obj_arma_projetil_pai_Alarm_0(p, p);
          ASSERT_TRUE(Exists(Id(p)));
        }
      }
      EXPECT_TRUE(hits.Of("probe_dano").empty());
      EXPECT_GE(double(steps - 1) * double(dt), 500000 - double(dt));
      EXPECT_LE(double(steps - 1) * double(dt), 500000 + double(dt));
      EXPECT_EQ(Real(p, "x"), Invoke(day, "x_visual").asReal());
      EXPECT_EQ(Real(p, "y"), Invoke(day, "y_visual").asReal());
      EXPECT_EQ(Real(p, "image_xscale"), 2 * xscale);
      EXPECT_EQ(Real(p, "image_speed"), 1);
      // Each step of contact, one hand-over with (weapon, enemy, projectile).
      for (int i = 0; i < 3; ++i) kzl_Object_obj_arma_projetil_pai_Collision_96(p, enemy);
      ASSERT_EQ(hits.Of("probe_dano").size(), 3u);
      EXPECT_EQ(hits.Of("probe_dano")[0][1].asReal(), Real(enemy, "id"));
      EXPECT_EQ(hits.Of("probe_dano")[0][2].asReal(), Real(p, "id"));
      // Out of the view, the once-a-second test ends it.
      Put(p, "x", QJRValue(Real(p, "x") + 1e6));
      kzl_Object_obj_arma_projetil_pai_Alarm_0(p, p);
      EXPECT_FALSE(Exists(Id(p)));
      Builtin("instance_destroy", {Id(enemy)});
      Builtin("instance_destroy", {Id(weapon)});
      game.Step();
    }
    // duracao 0: shown on one step, gone on the next; a weapon gone ends it.
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    CInstance* day = PlayerCharacter(0);
    CInstance* weapon = Weapon("AR000", "Dia");
    CInstance* p = Projectile(kParentObject, weapon, day);
    game.Step();
    kzl_Object_obj_arma_projetil_pai_Step_0(p, p);
    EXPECT_TRUE(Exists(Id(p)));
    game.Step();
    EXPECT_FALSE(Exists(Id(p)));
    CInstance* orphan = Projectile(kParentObject, weapon, day);
    Builtin("instance_destroy", {Id(weapon)});
    kzl_Object_obj_arma_projetil_pai_Step_0(orphan, orphan);
    EXPECT_FALSE(Exists(Id(orphan)));
    game.Step();
  });
}

// The search widens in rings up to half the view's diagonal and passes over
// enemies whose health is gone; the knife leaves without a target, points
// at its target, mirrored from 180 to 270 degrees, and strikes once at
// frame 3.
TEST_F(StartedBundle, KnivesAndFlipFlopsFindTheirTargetAndKnivesStrikeOnce) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    PutGlobal("xMEIO", QJRValue(300.0));
    PutGlobal("yMEIO", QJRValue(400.0));
    CInstance* origin = PlayerCharacter(0);
    const double ox = 20000, oy = 20000;
    const struct {
      const char* name;
      double dx, vida;
      bool found;
    } searches[] = {{"at the point", 0, 10, true},
                    {"inside the limit", 300, 10, true},
                    {"beyond half the diagonal", 700, 10, false}};
    for (double step : {10.0, 30.0}) {
      for (const auto& s : searches) {
        SCOPED_TRACE(std::string(s.name) + " step " + std::to_string(step));
        CInstance* enemy = Enemy(ox + s.dx, oy, s.vida);
        const QJRValue found = game_code::ArmaProcurarAlvo(origin, origin, ox, oy, step);
        EXPECT_EQ(found.asReal(), s.found ? Real(enemy, "id") : -4);
        Builtin("instance_destroy", {Id(enemy)});
        game.Step();
      }
    }
    // A dead enemy first in line is passed over for a living one farther out.
    CInstance* open = Enemy(ox, oy, 10);
    Put(open, "vida", QJRValue(0.0));
    CInstance* living = Enemy(ox + 250, oy, 10);
    EXPECT_EQ(game_code::ArmaProcurarAlvo(origin, origin, ox, oy, 10).asReal(), Real(living, "id"));
    Builtin("instance_destroy", {Id(living)});
    game.Step();
    Put(open, "x", QJRValue(ox));
    Put(open, "y", QJRValue(oy));
    EXPECT_EQ(game_code::ArmaProcurarAlvo(origin, origin, ox, oy, 30).asReal(), -4);
    Builtin("instance_destroy", {Id(open)});
    game.Step();

    // The knife: gone without a target; pointed and mirrored with one.
    CInstance* weapon = Weapon("AR001", "Dia");
    Captured hits({"probe_dano"});
    Put(weapon, "funcao_dano_projetil", GlobalValue("probe_dano"));
    CInstance* alone = Projectile(kPeixeira, weapon, origin);
    Put(alone, "area", QJRValue(616.0));
    kzl_Object_obj_arma_projetil_peixeira_Step_0(alone, alone);
    EXPECT_FALSE(Exists(Id(alone)));
    const double vx = Invoke(origin, "x_visual").asReal(), vy = Invoke(origin, "y_visual").asReal();
    const struct {
      double dx, dy, angle;
      bool mirrored;
    } aims[] = {{200, 0, 0, false}, {0, -200, 90, false}, {-200, 0, 180, true}, {0, 200, 270, true}};
    for (const auto& a : aims) {
      SCOPED_TRACE(a.angle);
      CInstance* enemy = Enemy(0, 0, 100);
      // The enemy's drawn centre at the aimed point.
      const double cx = Invoke(enemy, "x_visual").asReal(), cy = Invoke(enemy, "y_visual").asReal();
      Put(enemy, "x", QJRValue(vx + a.dx - cx));
      Put(enemy, "y", QJRValue(vy + a.dy - cy));
      CInstance* knife = Projectile(kPeixeira, weapon, origin);
      Put(knife, "area", QJRValue(616.0));
      kzl_Object_obj_arma_projetil_peixeira_Step_0(knife, knife);
      ASSERT_TRUE(Exists(Id(knife)));
      EXPECT_EQ(Real(knife, "alvo"), Real(enemy, "id"));
      EXPECT_NEAR(Real(knife, "image_angle"), a.angle, 1e-9);
      EXPECT_EQ(Real(knife, "image_xscale"), 0.5);
      EXPECT_EQ(Real(knife, "image_yscale"), a.mirrored ? -0.5 : 0.5);
      // The strike: at frame 3, once.
      hits.Clear();
      Put(knife, "image_index", QJRValue(2.0));
      kzl_Object_obj_arma_projetil_peixeira_Step_0(knife, knife);
      EXPECT_TRUE(hits.Of("probe_dano").empty());
      Put(knife, "image_index", QJRValue(3.0));
      kzl_Object_obj_arma_projetil_peixeira_Step_0(knife, knife);
      Put(knife, "image_index", QJRValue(4.0));
      kzl_Object_obj_arma_projetil_peixeira_Step_0(knife, knife);
      ASSERT_EQ(hits.Of("probe_dano").size(), 1u);
      EXPECT_EQ(hits.Of("probe_dano")[0][1].asReal(), Real(enemy, "id"));
      Builtin("instance_destroy", {Id(knife)});
      Builtin("instance_destroy", {Id(enemy)});
      game.Step();
    }
    // A flip-flop with no living enemy flies off at random, a whole number of
    // degrees, at its speed per second.
    CInstance* flip = Projectile(kChinelo, weapon, origin);
    Put(flip, "velocidade_por_segundo", QJRValue(800.0));
    kzl_Object_obj_arma_projetil_chinelo_Step_0(flip, flip);
    const double direction = Real(flip, "direction");
    EXPECT_EQ(direction, std::floor(direction));
    EXPECT_LE(direction, 360);
    EXPECT_EQ(Real(flip, "speed"), 800.0 * 20000 / 1e6);
    // Its spin: 16 degrees a drawn frame (one view: one Draw a step), 0 once
    // below -360.
    Put(flip, "image_angle", QJRValue(-352.0));
    game.Step();
    EXPECT_EQ(Real(flip, "image_angle"), -368);
    game.Step();
    EXPECT_EQ(Real(flip, "image_angle"), 0);
    Builtin("instance_destroy", {Id(flip)});
    Builtin("instance_destroy", {Id(weapon)});
    game.Step();
  });
}

// The claws follow their character's place and facing, mirrored strictly
// between 90 and 270 degrees, at the scale of the texture size in use.
TEST_F(StartedBundle, ClawsFollowTheirCharacterAndMirrorWhenFacingLeft) {
  ReportingScriptErrors([&] {
    NoWeaponsAfter noWeapons;
    SteppedGame game(20000);
    QuietBattle(game);
    CInstance* origin = PlayerCharacter(0);
    CInstance* weapon = Weapon("AR000", "Dia");
    CInstance* claws = Projectile(kGarras, weapon, origin);
    Put(claws, "area", QJRValue(1.0));
    const QJRValue size = GlobalValue("ram_texture_size");
    PutGlobal("ram_texture_size", QJRValue(0.0));
    const double yscale = Real(claws, "image_yscale");
    const struct {
      double facing;
      bool mirrored;
    } facings[] = {{0, false}, {90, false}, {91, true}, {180, true}, {269, true}, {270, false}, {300, false}};
    for (const auto& f : facings) {
      SCOPED_TRACE(f.facing);
      Put(origin, "direcao_olhando", QJRValue(f.facing));
      kzl_Object_obj_arma_projetil_garras_Step_0(claws, claws);
      EXPECT_EQ(Real(claws, "x"), Real(origin, "x"));
      EXPECT_EQ(Real(claws, "y"), Real(origin, "y"));
      EXPECT_EQ(Real(claws, "image_angle"), f.facing);
      EXPECT_EQ(Real(claws, "image_yscale"), (f.mirrored ? -2 : 2) * yscale);
    }
    PutGlobal("ram_texture_size", QJRValue(1.0));
    kzl_Object_obj_arma_projetil_garras_Step_0(claws, claws);
    EXPECT_EQ(Real(claws, "image_yscale"), yscale);
    PutGlobal("ram_texture_size", size);
    Builtin("instance_destroy", {Id(claws)});
    Builtin("instance_destroy", {Id(weapon)});
    game.Step();
  });
}

// --- A battle ----------------------------------------------------------

// vida_sofrer_dano of one enemy, recorded before it runs.
std::vector<double>* g_recordedDamage = nullptr;
QJRValue* g_recordedOriginal = nullptr;
RValue& RecordDamage(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  g_recordedDamage->push_back(QJRValue(QJArgument(argc, args, 0)).asReal());
  return QJKZL_CallMethod(self, other, result, argc, g_recordedOriginal, args);
}

// A battle started with the starting weapons of a game without a save: the
// day knife hits an enemy in reach with two knives 0.2 s apart, each gone at
// its animation's end; by night the claws make it bleed; by day an enemy of
// the row's health dies within 2 s.
TEST_F(StartedBundle, TheStartingWeaponsFireOnTheirOwnInABattle) {
  ReportingScriptErrors([&] {
    NoSaveStartWeapons startWeapons;
    SteppedGame game(20000);
    game.Enter(kBattleRoomIndex);
    for (double object : {kSpawnerObject, kEnemyObject}) Builtin("instance_destroy", {object});
    CInstance* day = PlayerCharacter(0);
    CInstance* night = PlayerCharacter(1);
    for (CInstance* character : {day, night}) {
      Put(character, "vida_base", QJRValue(1e9));
      Put(character, "vida", QJRValue(1e9));
    }
    const QJRValue lists(GlobalValue("mochila_equipados_armas")[0]);
    ASSERT_EQ(Length(QJRValue(lists[0])), 1);
    ASSERT_EQ(Length(QJRValue(lists[1])), 1);
    CInstance* knifeWeapon = ById(QJRValue(QJRValue(lists[0])[0]));
    CInstance* clawWeapon = ById(QJRValue(QJRValue(lists[1])[0]));
    EXPECT_EQ(Real(knifeWeapon, "object_index"), kWeaponObject);
    EXPECT_EQ(Real(knifeWeapon, "arma_id"), 1);
    EXPECT_EQ(Real(clawWeapon, "object_index"), kWeaponObject);
    EXPECT_EQ(Real(clawWeapon, "arma_id"), 0);

    // An enemy 300 px right of the day character, 1000 health.
    CInstance* enemy = Enemy(Real(day, "x") + 300, Real(day, "y"), 1000);
    std::vector<double> damage;
    QJRValue original = Get(enemy, "vida_sofrer_dano");
    g_recordedDamage = &damage;
    g_recordedOriginal = &original;
    QJRValue recorder;
    QJSetScriptRef(&recorder, RecordDamage, AsObject(enemy));
    Put(enemy, "vida_sofrer_dano", recorder);
    // Knives by the step they showed on, and the step they were gone by.
    std::map<double, int> shown, gone;
    std::map<double, double> lastFrame;
    for (int step = 1; step <= 120; ++step) {
      game.Step();
      for (CInstance* knife : AllOf(kPeixeira)) {
        if (Get(knife, "inicializou").asBool() && !shown.count(Real(knife, "id")))
          shown[Real(knife, "id")] = step;
        lastFrame[Real(knife, "id")] = Real(knife, "image_index");
      }
      for (const auto& [id, at] : shown)
        if (!gone.count(id) && !Exists(QJRValue(id))) gone[id] = step;
      if (step == 50) {
        // Within 1 s: only hits of AR001's damage, 15.
        ASSERT_FALSE(damage.empty());
        for (double d : damage) EXPECT_EQ(d, 15);
      }
    }
    // The first attack's two knives: 0.2 s apart, each gone at its animation's end.
    ASSERT_GE(shown.size(), 2u);
    std::vector<std::pair<int, double>> order;
    for (const auto& [id, at] : shown) order.emplace_back(at, id);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order[1].first - order[0].first, 10);
    for (int k = 0; k < 2; ++k) {
      const double id = order[k].second;
      SCOPED_TRACE(id);
      ASSERT_TRUE(gone.count(id));
      EXPECT_GE(lastFrame[id], 5);  // its last frame reached before it went
    }

    // Night: the claws' hit makes it bleed 10 a second for 2 s (20 on a critical).
    CallGlobal("linha_do_tempo_next");
    game.Step();
    ASSERT_EQ(Str(CallGlobal("linha_do_tempo_get_periodo_do_dia_agora")), "Noite");
    CInstance* nightEnemy = Enemy(Real(night, "x"), Real(night, "y"), 1000);
    Put(nightEnemy, "atributo_velocidade_movimento", QJRValue(0.0));
    bool bled = false;
    for (int step = 0; step < 50 && !bled; ++step) {
      game.Step();
      bled = Real(nightEnemy, "sangrar_dano") > 0;
    }
    ASSERT_TRUE(bled);
    EXPECT_TRUE(Real(nightEnemy, "sangrar_dano") == 10 || Real(nightEnemy, "sangrar_dano") == 20);
    EXPECT_LE(Real(nightEnemy, "sangrar_duracao"), 2000000);
    EXPECT_GT(Real(nightEnemy, "sangrar_duracao"), 1900000);
    Builtin("instance_destroy", {kEnemyObject});

    // Day again: an enemy of the row's 30 health 200 px away dies within 2 s.
    PutGlobal("linha_do_tempo_turno_atual", QJRValue(0.0));
    CInstance* weak = Enemy(Real(day, "x") + 200, Real(day, "y"), 30);
    const QJRValue weakId = Id(weak);
    int steps = 0;
    while (Exists(weakId) && steps < 100) {
      game.Step();
      ++steps;
    }
    EXPECT_FALSE(Exists(weakId));
  });
}

}  // namespace
