// The battle's start and end through the global names, in the test world:
// the controller's calls in order (the functions it calls recorded, not
// run), entering and leaving a battle, where each player's characters are
// found, the choice of character, and the held-command rule of movement.
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/battle/MovementRules.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/battle/RecordedGlobals.h"

void kzl_Object_obj_controle_peleja_Create_0(CInstance* self, CInstance* other);

namespace {

using battle_test::RecordedGlobals;
using game_world::Array;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;

const std::vector<std::string> kResets = {
    "linha_do_tempo_set()",
    "mochila_limpar_todos_equipados()",
    "efeito_temp_limpar_todos()",
    "itens_atributos_reset()",
    "modificadores_atributos_reset()",
    "efeitos_temp_atributos_reset()",
    "cartas_banidas_reset()",
    "rerolls_reset()",
};

class BattleStart : public game_world::GameCodeTest {
 protected:
  // Runs the controller's Create with everything it calls recorded.
  std::vector<std::string> ControllerCalls(double players) {
    SetGlobal("multiplayer_n_jogadores", QJRValue(players));
    RecordedGlobals recorded(
        {"linha_do_tempo_set", "mochila_limpar_todos_equipados", "efeito_temp_limpar_todos",
         "itens_atributos_reset", "modificadores_atributos_reset", "efeitos_temp_atributos_reset",
         "cartas_banidas_reset", "rerolls_reset", "player_criar_instancia", "arma_equipar",
         "linha_do_tempo_start"},
        false);
    CInstance* global = AsInstance(g_pGlobal);
    kzl_Object_obj_controle_peleja_Create_0(global, global);
    SetGlobal("multiplayer_n_jogadores", QJRValue(1.0));
    return recorded.Take();
  }
};

// The resets run first, in order, then each player's two characters and
// their starting weapons (the day character the animal's, the night one the
// human's), then the timeline.
TEST_F(BattleStart, TheControllerResetsThenMakesAndArmsEachPlayerThenStartsTheTimeline) {
  const struct {
    double players;
    std::vector<std::string> made;
  } cases[] = {
      {0, {}},
      {1,
       {"player_criar_instancia(0, \"Dia\")", "player_criar_instancia(0, \"Noite\")",
        "arma_equipar(\"AR001\", \"Dia\", 0)", "arma_equipar(\"AR000\", \"Noite\", 0)"}},
      {2,
       {"player_criar_instancia(0, \"Dia\")", "player_criar_instancia(0, \"Noite\")",
        "arma_equipar(\"AR001\", \"Dia\", 0)", "arma_equipar(\"AR000\", \"Noite\", 0)",
        "player_criar_instancia(1, \"Dia\")", "player_criar_instancia(1, \"Noite\")",
        "arma_equipar(\"AX1\", \"Dia\", 1)", "arma_equipar(\"HU1\", \"Noite\", 1)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.players);
    // The start values with no save loaded: AR001 for the animal, AR000 for the human.
    SetGlobal("arma_inicial_animal", Array({"AR001", "AX1", "AX2", "AX3"}));
    SetGlobal("arma_inicial_humano", Array({"AR000", "HU1", "HU2", "HU3"}));
    SetGlobal("pontos_de_bencao", Array({5.0, 1.5, 2.0, 9.0}));
    std::vector<std::string> expected = kResets;
    expected.insert(expected.end(), c.made.begin(), c.made.end());
    expected.push_back("linha_do_tempo_start()");
    EXPECT_EQ(ControllerCalls(c.players), expected);
    EXPECT_EQ(Show(Global("pontos_de_bencao")), "[0, 0, 0, 0]");
  }
}

TEST_F(BattleStart, PelejaStartKeepsTheMapAndLoadsTheCaatingaOnlyForMapZero) {
  const struct {
    std::optional<QJRValue> mapa;
    const char* kept;
    bool loads;
  } cases[] = {
      {QJRValue(0.0), "0", true},
      {QJRValue(1.0), "1", false},
      {std::nullopt, "undefined", false},
      {QJRValue("0"), "\"0\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    RecordedGlobals recorded({"ram_grupo_load", "ram_grupo_unload"}, false);
    game_world::RecordBuiltins({"room_goto"});
    if (c.mapa)
      Call("peleja_start", {*c.mapa});
    else
      Call("peleja_start");
    EXPECT_EQ(RecordedGlobals::Shown(Global("mapa_atual")), c.kept);
    std::vector<std::string> expected;
    if (c.loads) expected.push_back("ram_grupo_load(1)");
    EXPECT_EQ(recorded.Take(), expected);
    EXPECT_EQ(game_world::TakeCalls(), std::vector<std::string>{"room_goto(3)"});
    game_world::Start();
  }
}

TEST_F(BattleStart, PelejaEndSwapsTheGroupsBeforeTheRoomAfterABattle) {
  game_world::RecordBuiltins({"room_goto"});
  RecordedGlobals recorded({"ram_grupo_load", "ram_grupo_unload"}, false);
  SetGlobal("mapa_atual", QJRValue(1.0));
  Call("peleja_end", {7.0});
  EXPECT_EQ(recorded.Take(), (std::vector<std::string>{"ram_grupo_load(0)", "ram_grupo_unload(1)"}));
  EXPECT_EQ(game_world::TakeCalls(), std::vector<std::string>{"room_goto(10)"});
}

// Only "Noite" picks the night slot; a slot never filled answers noone.
TEST_F(BattleStart, PlayerGetInstanciaPicksTheNightSlotOnlyForNoite) {
  EXPECT_EQ(Show(Global("instance_players")), "[[-4, -4], [-4, -4], [-4, -4], [-4, -4]]");
  EXPECT_EQ(Show(Global("personagem_jogador")), "[\"PE000\", \"PE000\", \"PE000\", \"PE000\"]");
  SetGlobal("instance_players", Array({Array({100001.0, 100002.0}), Array({-4.0, -4.0})}));
  const struct {
    std::optional<QJRValue> periodo;
    double expected;
  } cases[] = {
      {QJRValue("Noite"), 100002},       {QJRValue("Dia"), 100001},   {QJRValue("Planejamento"), 100001},
      {QJRValue("Acampamento"), 100001}, {QJRValue("noite"), 100001}, {std::nullopt, 100001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.periodo ? RecordedGlobals::Shown(*c.periodo) : "missing");
    const QJRValue found =
        c.periodo ? Call("player_get_instancia", {0.0, *c.periodo}) : Call("player_get_instancia", {0.0});
    EXPECT_EQ(found.asReal(), c.expected);
  }
  EXPECT_EQ(Call("player_get_instancia", {1.0, "Noite"}).asReal(), -4);
  EXPECT_NE(game_world::ErrorOf("player_get_instancia", {2.0, "Dia"}), "");
  SetGlobal("instance_players",
            Array({Array({-4.0, -4.0}), Array({-4.0, -4.0}), Array({-4.0, -4.0}), Array({-4.0, -4.0})}));
}

// An unknown period makes nothing.
TEST_F(BattleStart, PlayerCriarInstanciaForAnyOtherPeriodMakesNothing) {
  game_world::RecordBuiltins({"instance_create_layer"});
  for (const char* periodo : {"Planejamento", "dia", ""}) {
    SCOPED_TRACE(periodo);
    EXPECT_EQ(Call("player_criar_instancia", {0.0, periodo}).Kind(), VALUE_UNDEFINED);
  }
  EXPECT_EQ(Call("player_criar_instancia", {0.0}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(game_world::TakeCalls().empty());
}

// Choosing a character saves the file at once, under the current save name.
TEST_F(BattleStart, ChoosingACharacterSavesAtOnce) {
  RecordedGlobals recorded({"save_game"}, false);
  SetGlobal("saving_atual", QJRValue("zKlemts/slot_teste.ini"));
  Call("player_personagem_jogavel_definir", {2.0, "PE007"});
  EXPECT_EQ(Show(Global("personagem_jogador")), "[\"PE000\", \"PE000\", \"PE007\", \"PE000\"]");
  EXPECT_EQ(recorded.Take(), std::vector<std::string>{"save_game(\"zKlemts/slot_teste.ini\")"});
  Call("player_personagem_jogavel_definir", {2.0});
  EXPECT_EQ(QJRValue(Global("personagem_jogador")[2]).Kind(), VALUE_UNDEFINED);
  Call("player_personagem_jogavel_definir", {2.0, "PE000"});
  SetGlobal("saving_atual", QJRValue("zKlemts/memory_card_01.ini"));
}

TEST_F(BattleStart, OneLocalPlayerAtStart) { EXPECT_EQ(Global("multiplayer_n_jogadores").asReal(), 1); }

// The held direction commands: 45-degree multiples, and no movement for
// nothing held, opposites, any three or all four.
TEST(HeldDirection, EveryHeldSet) {
  for (int held = 0; held < 16; ++held) {
    const bool left = held & 1, right = held & 2, up = held & 4, down = held & 8;
    SCOPED_TRACE(held);
    std::optional<double> expected;
    const int count = left + right + up + down;
    if (count == 1) expected = left ? 180 : right ? 0 : up ? 90 : -90;
    if (count == 2 && !(left && right) && !(up && down))
      expected = up ? (left ? 135 : 45) : (left ? -135 : -45);
    EXPECT_EQ(game_code::HeldDirection(left, right, up, down), expected);
  }
}

}  // namespace
