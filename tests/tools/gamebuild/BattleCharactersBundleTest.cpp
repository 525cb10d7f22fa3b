// The battle's start and the players' characters in the started bundle, on
// a test clock of 20000 microseconds a step with keys injected: the battle
// room making player 0's day and night characters at the marker, the day
// character walking, taking hits and healing, and the camp character
// walking, sliding along a rock and facing its motion.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/game/code/battle/RecordedGlobals.h"
#include "tests/game/code/presentation/VirtualPad.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/gamebuild/SteppedGame.h"

namespace {

using namespace game_bundle_test;
using battle_test::RecordedGlobals;

constexpr int kCampRoom = 2, kBattleRoom = 3, kSpeedTestRoom = 4;
constexpr int64_t kStepMicroseconds = 20000;
constexpr double kStepSeconds = kStepMicroseconds / 1e6;

QJRValue Member(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
double Number(CInstance* instance, const char* name) { return Member(instance, name).asReal(); }
void SetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
std::string TextOf(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
// instance.method(arguments), as the game calls the characters' methods.
QJRValue CallMethod(CInstance* instance, const char* method, std::initializer_list<QJRValue> arguments = {}) {
  QJRValue callee = Member(instance, method);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  QJKZL_CallMethod(instance, instance, result, int(pointers.size()), &callee, pointers.data());
  return result;
}
// An angle member in [0, 360).
double Degrees(CInstance* instance, const char* name) {
  return std::fmod(std::fmod(Number(instance, name), 360) + 360, 360);
}
CInstance* FirstOf(const char* object) {
  return CInstance::Find(Builtin("instance_find", {Object_Find(object), 0.0}).asInt32());
}

// The pause flags the controller folds into in_pause_any each step.
void SetPaused(bool paused) {
  QJMemberSet(g_pGlobal, QJMemberName("in_screen_pause").Id(), QJRValue(paused));
}

CInstance* Character(int player, int slot) {
  const QJRValue players = QJMemberGet(g_pGlobal, QJMemberName("instance_players").Id());
  const QJRValue pair(players[player]);
  return CInstance::Find(QJRValue(pair[slot]).asInt32());
}

// Entering the battle room makes player 0's two characters at the marker
// from row PE000, the night one put away; the day one walks at its speed
// under a held key with the camera on it.
TEST_F(StartedBundle, TheBattleRoomMakesPlayerZerosCharactersAndTheDayOneWalks) {
  ASSERT_EQ(TextOf(Global("personagem_jogador")[0]), "PE000");
  SteppedGame game;
  std::vector<std::string> calls;
  {
    RecordedGlobals recorded({"linha_do_tempo_set", "arma_equipar", "linha_do_tempo_start"}, true);
    game.Enter(kBattleRoom);
    calls = recorded.Take();
  }
  // The save the fixture loaded has no weapons: its defaults are the other
  // way round from the start values.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"linha_do_tempo_set()", "arma_equipar(\"AR000\", \"Dia\", 0)",
                                      "arma_equipar(\"AR001\", \"Noite\", 0)", "linha_do_tempo_start()"}));
  EXPECT_EQ(Show(Global("pontos_de_bencao")), "[0, 0, 0, 0]");
  const QJRValue players = Global("instance_players");
  for (int player = 1; player < 4; ++player) EXPECT_EQ(Show(players[player]), "[-4, -4]") << player;
  CInstance* day = Character(0, 0);
  CInstance* night = Character(0, 1);
  ASSERT_NE(day, nullptr);
  ASSERT_NE(night, nullptr);
  const struct {
    CInstance* character;
    const char* periodo;
    double vida;
    const char* mask;
  } expected[] = {{day, "Dia", 100, "spr_pe000_humano_mascara_dano_1k"},
                  {night, "Noite", 120, "spr_pe000_fera_mascara_dano_1k"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.periodo);
    EXPECT_EQ(Number(e.character, "object_index"), 137);
    EXPECT_EQ(Number(e.character, "x"), 18000);
    EXPECT_EQ(Number(e.character, "y"), 18000);
    EXPECT_EQ(TextOf(Builtin("layer_get_name", {Member(e.character, "layer")})), "Player");
    EXPECT_EQ(TextOf(Member(e.character, "personagem_id")), "PE000");
    EXPECT_EQ(TextOf(Member(e.character, "periodo_do_dia")), e.periodo);
    EXPECT_EQ(Number(e.character, "vida"), e.vida);
    EXPECT_EQ(Number(e.character, "vida_base"), e.vida);
    EXPECT_EQ(TextOf(Builtin("sprite_get_name", {Member(e.character, "mask_index")})), e.mask);
  }
  EXPECT_TRUE(night->Is(INSTANCE_DEACTIVATED));
  EXPECT_FALSE(day->Is(INSTANCE_DEACTIVATED));
  game.Step();
  EXPECT_FALSE(Member(day, "visible").asBool());
  const QJRValue inView = Global("depth_instances_in_view");
  int listed = 0;
  for (int i = 0; i < inView.pRefArray->m_length; ++i)
    listed += QJRValue(inView[i]).asReal() == Number(day, "id") ? 1 : 0;
  EXPECT_EQ(listed, 1);

  // Right held for 30 steps: 30 x 0.02 s at the final speed, 600 (the row's base
  // speed with every store neutral).
  const double speed =
      CallGlobal("atributo_get_valor_final_de_velocidade_de_movimento", {Member(day, "id")}).asReal();
  EXPECT_EQ(speed, 600);
  game.Hold(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step(30);
  EXPECT_NEAR(Number(day, "x"), 18000 + 30 * kStepSeconds * speed, 0.01);
  EXPECT_EQ(Number(day, "y"), 18000);
  const QJRValue walking(Member(day, "spr_andando")[0]);
  EXPECT_EQ(Number(day, "sprite_index"), QJRValue(walking[0]).asReal());
  EXPECT_EQ(Global("cam_x").asReal(), Number(day, "x"));
  game.Release(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step();
  EXPECT_EQ(Number(day, "speed"), 0);
  const QJRValue idle(Member(day, "spr_parado")[0]);
  EXPECT_EQ(Number(day, "sprite_index"), QJRValue(idle[0]).asReal());
}

// Hits less the armour's share, none while spinning, the red tint for one
// drawn frame, healing capped at the maximum, and the kill value.
TEST_F(StartedBundle, TheDayCharacterTakesHitsAndHealsWithinItsMaximum) {
  SteppedGame game;
  game.Enter(kBattleRoom);
  CInstance* day = Character(0, 0);
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(CallMethod(day, "y_visual").asReal(), Number(day, "y") - 70);
  EXPECT_EQ(CallMethod(day, "x_visual").asReal(), Number(day, "x"));
  SetMember(day, "cura_base", 0.0);
  const struct {
    double armour;
    bool spinning;
    double lost;
  } hits[] = {{0.5, false, 10}, {0, false, 20}, {0.9, false, 2}, {0, true, 0}};
  for (const auto& hit : hits) {
    SCOPED_TRACE(hit.armour + (hit.spinning ? 10 : 0));
    SetMember(day, "armadura_base", hit.armour);
    SetMember(day, "virar_piao", hit.spinning);
    SetMember(day, "vida", 100.0);
    SetMember(day, "var_de_controle_cor_dano", 0.0);
    CallMethod(day, "vida_sofrer_dano", {20.0});
    EXPECT_NEAR(Number(day, "vida"), 100 - hit.lost, 1e-9);
    EXPECT_EQ(Number(day, "var_de_controle_cor_dano"), hit.spinning ? 0 : 0.8);
  }
  SetMember(day, "virar_piao", false);
  SetMember(day, "armadura_base", 0.0);
  SetMember(day, "vida", 80.0);
  EXPECT_EQ(CallMethod(day, "vida_get_porcetagem").asReal(), 0.8);

  // The tint shows in exactly one drawn frame.
  const double tinted = Builtin("merge_color", {16777215.0, 4274122.0, 0.8}).asReal();
  CallMethod(day, "vida_sofrer_dano", {1.0});
  game.Step();
  EXPECT_EQ(Number(day, "image_blend"), tinted);
  game.Step();
  EXPECT_EQ(Number(day, "image_blend"), 16777215);

  // Healing per second over the step's time, capped at the maximum; a
  // maximum lowered below the health pulls it down with no healing at all.
  SetMember(day, "vida", 50.0);
  SetMember(day, "cura_base", 100.0);
  game.Step();
  EXPECT_NEAR(Number(day, "vida"), 50 + 100 * kStepSeconds, 1e-9);
  SetMember(day, "vida", 99.9);
  game.Step();
  EXPECT_EQ(Number(day, "vida"), 100);
  SetMember(day, "cura_base", 0.0);
  SetMember(day, "vida_base", 60.0);
  game.Step();
  EXPECT_EQ(Number(day, "vida"), 60);

  // The kill value ends the battle at full health; so does health run out.
  for (const double dano : {-314159.265359, 60.0}) {
    SCOPED_TRACE(dano);
    RecordedGlobals recorded({"peleja_end"}, false);
    SetMember(day, "vida", 60.0);
    CallMethod(day, "vida_sofrer_dano", {dano});
    EXPECT_EQ(Number(day, "vida"), 0);
    EXPECT_EQ(recorded.Take(), std::vector<std::string>{"peleja_end(1)"});
  }
  RecordedGlobals recorded({"peleja_end"}, false);
  SetMember(day, "vida", 60.0);
  CallMethod(day, "vida_sofrer_dano", {59.0});
  EXPECT_TRUE(recorded.Take().empty());
}

// Facing follows the sideways motion and stays at rest; paused, the
// character stands with its direction kept, and moves again after.
TEST_F(StartedBundle, TheDayCharacterFacesItsMotionAndStandsWhilePaused) {
  SteppedGame game;
  game.Enter(kBattleRoom);
  CInstance* day = Character(0, 0);
  ASSERT_NE(day, nullptr);
  const double scale = std::fabs(Number(day, "image_xscale"));
  // The fixture's settings bind J alone to "left".
  game.Hold(SDL_SCANCODE_J, SDLK_j);
  game.Step();
  EXPECT_EQ(Number(day, "image_xscale"), -scale);
  game.Release(SDL_SCANCODE_J, SDLK_j);
  game.Step(2);
  EXPECT_EQ(Number(day, "image_xscale"), -scale);
  EXPECT_EQ(Number(day, "direcao_olhando"), 180);

  game.Hold(SDL_SCANCODE_UP, SDLK_UP);
  game.Step();
  SetPaused(true);
  game.Step();  // the controller sees the flag
  const double x = Number(day, "x"), y = Number(day, "y");
  game.Step(3);
  EXPECT_EQ(Number(day, "x"), x);
  EXPECT_EQ(Number(day, "y"), y);
  EXPECT_EQ(Number(day, "speed"), 0);
  EXPECT_EQ(Number(day, "direction"), 90);
  SetPaused(false);
  game.Step(2);
  EXPECT_LT(Number(day, "y"), y);
  game.Release(SDL_SCANCODE_UP, SDLK_UP);
  game.Step();
}

// Elsewhere than the battle room a battle character neither steps nor draws.
TEST_F(StartedBundle, OutsideTheBattleRoomABattleCharacterDoesNothing) {
  SteppedGame game;
  game.Enter(kSpeedTestRoom);
  CInstance* bare = CInstance::Find(QJKZL_instance_create(100, 100, Object_Find("obj_player_peleja")));
  ASSERT_NE(bare, nullptr);
  SetMember(bare, "var_de_controle_cor_dano", 1.0);
  game.Hold(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step(2);
  game.Release(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  EXPECT_EQ(Number(bare, "x"), 100);
  EXPECT_EQ(Number(bare, "var_de_controle_cor_dano"), 1);
  Builtin("instance_destroy", {Member(bare, "id")});
  game.Step();
}

// The placed camp character: its start values, 5000 px/s in room 4 and
// 750 in the camp.
TEST_F(StartedBundle, TheCampCharacterWalksAtItsRoomsSpeed) {
  SteppedGame game;
  game.Enter(kSpeedTestRoom);
  CInstance* camp = FirstOf("obj_player_acampamento");
  ASSERT_NE(camp, nullptr);
  EXPECT_EQ(Number(camp, "velocidade_base"), 500);
  const struct {
    const char* set;
    const char* sprites;
  } sets[] = {{"spr_parado", "[[84, 85], [-1, -1]]"},
              {"spr_andando", "[[80, 81], [-1, -1]]"},
              {"spr_correndo", "[[82, 83], [-1, -1]]"},
              {"spr_mask_dano", "[[84, 85], [-1, -1]]"},
              {"spr_mask_movimento", "[[84, 85], [-1, -1]]"}};
  for (const auto& s : sets) EXPECT_EQ(Show(Member(camp, s.set)), s.sprites) << s.set;
  EXPECT_FALSE(Member(camp, "virar_piao").asBool());
  EXPECT_EQ(CallMethod(camp, "y_visual").asReal(), Number(camp, "y") - 80);
  EXPECT_EQ(Number(camp, "x"), 2000);
  EXPECT_EQ(Number(camp, "y"), 1600);
  game.Hold(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step(10);
  EXPECT_NEAR(Number(camp, "x"), 3000, 0.01);
  EXPECT_EQ(Number(camp, "y"), 1600);
  EXPECT_EQ(Number(camp, "sprite_index"), 80);
  game.Release(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step();
  EXPECT_EQ(Number(camp, "sprite_index"), 84);

  game.Enter(kCampRoom);
  camp = FirstOf("obj_player_acampamento");
  ASSERT_NE(camp, nullptr);
  game.Hold(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step();
  EXPECT_NEAR(Number(camp, "speed"), 750 * kStepSeconds, 1e-9);
  game.Release(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Step();
}

// The movement rule run on the camp character of room 4 (15 pixels a step at
// 750 px/s): the stick, the on-screen joystick over it for the mouse's
// owner, the commands under a stick too small to count, the curupira's
// inversion, a pause or a pseudo-cutscene, the spinning top, and a diagonal
// into a rock.
TEST_F(StartedBundle, TheMovementRuleReadsStickJoystickAndCommandsInTurn) {
  pad_test::VirtualPad pad("Movement Pad");
  SteppedGame game;
  game.Enter(kSpeedTestRoom);
  CInstance* camp = FirstOf("obj_player_acampamento");
  ASSERT_NE(camp, nullptr);
  constexpr double kVel = 750, kStep = kVel * kStepSeconds;
  auto move = [&](double player = 0) {
    return CallGlobal("player_movimento", {player, kVel}, camp).asBool();
  };
  // The joystick's globals as the game left them, written back at the end.
  double idle[6];
  for (int i = 0; i < 6; ++i) idle[i] = QJRValue(Global("virtual_joystick")[i]).asReal();
  auto joystick = [](bool dragging, double dx, double dy) {
    QJMemberSet(g_pGlobal, QJMemberName("virtual_joystick_dragging").Id(), QJRValue(dragging));
    QJRValue knob = QJMemberGet(g_pGlobal, QJMemberName("virtual_joystick").Id());
    const double values[] = {0, 400 + dx, 600 + dy, 400, 600, 48};
    for (int i = 0; i < 6; ++i) QJArraySet(knob, i, QJRValue(values[i]));
    QJMemberSet(g_pGlobal, QJMemberName("virtual_joystick").Id(), knob);
  };
  // Player 0's device, 10, is the keyboard, pad slot 0 and the mouse.
  ASSERT_EQ(QJRValue(Global("input_player")[0]).asReal(), 10);

  // A stick at (0.7, 0.7): full speed down-right, the facing kept.
  pad.Axis(pad_test::kPadLeftX, 0.7);
  pad.Axis(pad_test::kPadLeftY, 0.7);
  game.Step();
  EXPECT_TRUE(move());
  EXPECT_NEAR(Number(camp, "speed"), kStep, 1e-9);
  EXPECT_NEAR(Degrees(camp, "direction"), 315, 1e-9);
  EXPECT_NEAR(Degrees(camp, "direcao_olhando"), 315, 1e-9);
  // The joystick wins for player 0, who owns the mouse, only while dragged.
  joystick(true, -48, 0);
  EXPECT_TRUE(move());
  EXPECT_NEAR(Degrees(camp, "direction"), 180, 1e-9);
  joystick(false, -48, 0);
  EXPECT_TRUE(move());
  EXPECT_NEAR(Degrees(camp, "direction"), 315, 1e-9);
  pad.Axis(pad_test::kPadLeftX, 0);
  pad.Axis(pad_test::kPadLeftY, 0);
  game.Step();
  joystick(true, -48, 0);
  SetMember(camp, "player_n", 1.0);
  EXPECT_FALSE(move(1));
  EXPECT_EQ(Number(camp, "speed"), 0);
  SetMember(camp, "player_n", 0.0);

  // A knob moved so little that the step is at most 0.07 pixels: the
  // commands are read instead.
  joystick(true, 0.2, 0);
  EXPECT_FALSE(move());
  game.Hold(SDL_SCANCODE_UP, SDLK_UP);
  game.Step();
  joystick(true, 0.2, 0);
  EXPECT_TRUE(move());
  EXPECT_EQ(Number(camp, "speed"), kStep);
  EXPECT_EQ(Degrees(camp, "direction"), 90);

  // The curupira's feet invert the commands and the stick.
  CInstance* feet = CInstance::Find(QJKZL_instance_create(0, 0, Object_Find("obj_aux_pes_curupira")));
  ASSERT_NE(feet, nullptr);
  SetMember(feet, "curupira_ativo", true);
  EXPECT_TRUE(move());
  EXPECT_EQ(Degrees(camp, "direction"), 270);
  joystick(true, 48, 0);
  EXPECT_TRUE(move());
  EXPECT_NEAR(Degrees(camp, "direction"), 180, 1e-9);
  joystick(false, 0, 0);
  QJRValue knob = Global("virtual_joystick");
  for (int i = 0; i < 6; ++i) QJArraySet(knob, i, QJRValue(idle[i]));
  QJMemberSet(g_pGlobal, QJMemberName("virtual_joystick").Id(), knob);
  Builtin("instance_destroy", {Member(feet, "id")});

  // A pseudo-cutscene stops the character, unless the top spins it; the
  // spinning character without input keeps going half as fast again where
  // it faced, and reports no movement.
  QJMemberSet(g_pGlobal, QJMemberName("pseudo_cutscene_ativo").Id(), QJRValue(true));
  EXPECT_FALSE(move());
  EXPECT_EQ(Number(camp, "speed"), 0);
  SetMember(camp, "virar_piao", true);
  SetMember(camp, "speed", 3.0);
  EXPECT_FALSE(move());
  EXPECT_EQ(Number(camp, "speed"), 3);
  QJMemberSet(g_pGlobal, QJMemberName("pseudo_cutscene_ativo").Id(), QJRValue(false));
  game.Release(SDL_SCANCODE_UP, SDLK_UP);
  game.Step();
  SetMember(camp, "direcao_olhando", 180.0);
  EXPECT_FALSE(move());
  EXPECT_NEAR(Number(camp, "speed"), kStep * 1.5, 1e-9);
  EXPECT_EQ(Degrees(camp, "direction"), 180);
  SetMember(camp, "virar_piao", false);

  // Right and down into a rock on the right: the free axis goes on.
  const double x = Number(camp, "x"), y = Number(camp, "y");
  CInstance* rock = CInstance::Find(QJKZL_instance_create(0, 0, Object_Find("obj_pedra_grande")));
  ASSERT_NE(rock, nullptr);
  const double rockLeft = Number(rock, "bbox_left"), rockTop = Number(rock, "bbox_top");
  const double rockHeight = Number(rock, "bbox_bottom") - rockTop;
  const double campRight = Number(camp, "bbox_right");
  // Its left edge 5 pixels right of the character, its middle at the character's.
  SetMember(rock, "x", Number(rock, "x") - rockLeft + campRight + 5);
  const double campMiddle = (Number(camp, "bbox_top") + Number(camp, "bbox_bottom")) / 2;
  SetMember(rock, "y", Number(rock, "y") - rockTop + campMiddle - rockHeight / 2);
  game.Hold(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Hold(SDL_SCANCODE_DOWN, SDLK_DOWN);
  game.Step();
  EXPECT_EQ(Number(camp, "x"), x);
  EXPECT_NEAR(Number(camp, "y"), y + 100 * std::sqrt(0.5), 0.01);  // 5000 px/s in room 4, positions in floats
  EXPECT_TRUE(Member(camp, "anima_moveu").asBool());
  game.Release(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  game.Release(SDL_SCANCODE_DOWN, SDLK_DOWN);
  game.Step();
  Builtin("instance_destroy", {Member(rock, "id")});
}

// player_criar_instancia over the periods, at the battle room's marker: the
// object, the period it keeps, the row's columns and sprite sets, the
// collision mask and the slot it takes.
TEST_F(StartedBundle, ACharacterIsMadeFromItsPeriodsColumns) {
  SteppedGame game;
  game.Enter(kBattleRoom);
  const struct {
    const char* periodo;
    double object;
    const char* kept;
    int slot;
    const char* parado;
    const char* maskDano;
    const char* maskMovimento;
    double vida;
    double velocidade;
  } cases[] = {
      {"Dia", 137, "Dia", 0, "spr_pe000_humano_parado_1k", "spr_pe000_humano_mascara_dano_1k",
       "spr_pe000_humano_mascara_movimento_1k", 100, 600},
      {"Noite", 137, "Noite", 1, "spr_pe000_fera_parado_1k", "spr_pe000_fera_mascara_dano_1k",
       "spr_pe000_fera_mascara_movimento_1k", 120, 650},
      {"Acampamento", 136, "Dia", 0, "spr_pe000_acamp_parado_1k", "spr_pe000_acamp_mascara_movimento_1k",
       "spr_pe000_acamp_mascara_movimento_1k", 100, 600},
  };
  auto firstName = [](const QJRValue& set, int period) {
    const QJRValue pair(set[period]);
    return TextOf(Builtin("sprite_get_name", {pair[0]}));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.periodo);
    const QJRValue made = CallGlobal("player_criar_instancia", {0.0, c.periodo});
    CInstance* character = CInstance::Find(made.asInt32());
    ASSERT_NE(character, nullptr);
    const int period = std::string(c.periodo) == "Noite" ? 1 : 0;
    EXPECT_EQ(Number(character, "object_index"), c.object);
    EXPECT_EQ(TextOf(Member(character, "periodo_do_dia")), c.kept);
    EXPECT_EQ(Number(character, "x"), 18000);
    EXPECT_EQ(Number(character, "y"), 18000);
    EXPECT_EQ(Number(character, "vida"), c.vida);
    EXPECT_EQ(Number(character, "velocidade_base"), c.velocidade);
    EXPECT_EQ(firstName(Member(character, "spr_parado"), period), c.parado);
    EXPECT_EQ(firstName(Member(character, "spr_mask_dano"), period), c.maskDano);
    EXPECT_EQ(firstName(Member(character, "spr_mask_movimento"), period), c.maskMovimento);
    EXPECT_EQ(TextOf(Builtin("sprite_get_name", {Member(character, "mask_index")})), c.maskDano);
    const QJRValue pair(Global("instance_players")[0]);
    EXPECT_EQ(QJRValue(pair[c.slot]).asReal(), made.asReal());
    EXPECT_EQ(CallGlobal("player_get_instancia", {0.0, c.periodo}).asReal(), made.asReal());
  }
  EXPECT_EQ(CallGlobal("player_criar_instancia", {0.0, "Planejamento"}).Kind(), VALUE_UNDEFINED);
}

}  // namespace
