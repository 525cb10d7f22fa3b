// Temporary effects in the started bundle, in the battle room after its
// start, one player, on a test clock of 16667 microseconds a step: an
// effect's life (start, update, countdown and end by period, room and
// pause), the behaviour functions, the drunkenness' layer filters, the
// spinning top and the castor bean. The period of the day is doubled where a
// test needs another one than the battle's "Dia".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace temp_effects_test {

using namespace game_bundle_test;

constexpr int kTeBattleRoom = 3;
constexpr double kTeStep = 16667;
constexpr double kTeKill = -314159.265359;

QJRValue TeMember(const RValue& target, const char* name) {
  CInstance* instance = CInstance::Find(QJRValue(target).asInt32());
  if (instance == nullptr) return QJRValue();
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
double TeNumber(const RValue& target, const char* name) { return TeMember(target, name).asReal(); }
void TeSet(const RValue& target, const char* name, const QJRValue& value) {
  CInstance* instance = CInstance::Find(QJRValue(target).asInt32());
  ASSERT_NE(instance, nullptr);
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
bool TeExists(const QJRValue& id) { return Builtin("instance_exists", {id}).asBool(); }
int TeCount(double object) { return Builtin("instance_number", {object}).asInt32(); }

// What the recording methods were called with, as "name(arg)".
std::vector<std::string>& TeCalls() {
  static std::vector<std::string> calls;
  return calls;
}
std::string TeShown(const RValue& value) {
  char text[64];
  if (value.Kind() == VALUE_STRING) return std::string("\"") + RValue_StringText(&value) + "\"";
  std::snprintf(text, sizeof text, "%.12g", REAL_RValue_Ex(&value) + 0.0);  // -0 as 0
  return text;
}
template <const char* kName>
RValue& TeRecorder(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  std::string line = std::string(kName) + "(";
  for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + TeShown(QJArgument(argc, args, i));
  TeCalls().push_back(line + ")");
  return result;
}
QJRValue TeMethod(PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, nullptr);
  return method;
}
constexpr char kTeInicial[] = "inicial", kTeUpdate[] = "update", kTeFinal[] = "final";
constexpr char kTeAfastar[] = "afastar_start", kTeDano[] = "vida_sofrer_dano";

// The timeline's answer for the period, while a test holds it.
const char*& TePeriodo() {
  static const char* periodo = "Dia";
  return periodo;
}
RValue& TePeriodoAgora(CInstance*, CInstance*, RValue& result, int, RValue**) {
  const QJRValue answer(TePeriodo());
  RValue_Assign(&result, &answer);
  return result;
}
struct TePeriodDouble {
  explicit TePeriodDouble(const char* periodo)
      : original(QJMemberGet(g_pGlobal, QJMemberName("linha_do_tempo_get_periodo_do_dia_agora").Id())) {
    TePeriodo() = periodo;
    QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_get_periodo_do_dia_agora").Id(),
                TeMethod(TePeriodoAgora));
  }
  ~TePeriodDouble() {
    QJMemberSet(g_pGlobal, QJMemberName("linha_do_tempo_get_periodo_do_dia_agora").Id(), original);
  }
  QJRValue original;
};

// The battle room entered afresh from the room the boot ended in (the
// battle room is not persistent), stepped on the test clock with no pacing;
// everything back as the boot left it afterwards.
class TeBattle {
 public:
  TeBattle() : m_startRoom(Current_Room) {
    g_bRoomSpeedSync = false;
    InputSource_Set(&m_keys);
    Timing_SetClock(&m_clock);
    Timing_Init();
    Step();
    Builtin("room_goto", {double(kTeBattleRoom)});
    Step();
    EXPECT_EQ(Current_Room, kTeBattleRoom);
    // The enemies here are the tests' own, and no weapon strikes them.
    Builtin("instance_deactivate_object", {double(Object_Find("obj_spawn_inimigo_controller"))});
    Builtin("instance_destroy", {double(Object_Find("obj_inimigo"))});
    Builtin("instance_destroy", {double(Object_Find("obj_arma"))});
    TeCalls().clear();
  }
  ~TeBattle() {
    Builtin("instance_destroy", {89.0, false});
    Builtin("room_goto", {double(m_startRoom)});
    Step();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    g_bRoomSpeedSync = true;
  }
  TeBattle(const TeBattle&) = delete;
  TeBattle& operator=(const TeBattle&) = delete;

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_clock.now += int64_t(kTeStep);
      MainLoop_Process();
    }
  }

 private:
  int m_startRoom;
  FakeInputSource m_keys;
  StepClock m_clock;
};

// Steps until the instance is gone (a smoke's final puff), at most 400.
void TeStepUntilGone(TeBattle& battle, const QJRValue& id) {
  for (int i = 0; i < 400 && TeExists(id); ++i) battle.Step();
}

QJRValue TeAtivar(const QJRValue& row, const char* periodo, double player = 0) {
  return CallGlobal("efeito_temp_ativar", {row, periodo, player});
}
// An effect whose three functions are recorders.
QJRValue TeRecorded(const char* periodo, double duracao) {
  const QJRValue effect = TeAtivar("ET003", periodo);
  TeSet(effect, "funcao_inicial", TeMethod(TeRecorder<kTeInicial>));
  TeSet(effect, "funcao_update", TeMethod(TeRecorder<kTeUpdate>));
  TeSet(effect, "funcao_final", TeMethod(TeRecorder<kTeFinal>));
  TeSet(effect, "duracao", QJRValue(duracao));
  TeSet(effect, "timer", QJRValue(duracao));
  return effect;
}
QJRValue TeGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
std::string TeList(const char* lists, int player, int half) {
  const QJRValue players = TeGlobal(lists);
  const QJRValue halves(players[player]);
  return Show(halves[half]);
}
double TeContribution(const char* periodo, double attribute) {
  return CallGlobal("efeitos_temp_atributos_get", {0.0, periodo, attribute}).asReal();
}
QJRValue TeCharacter(int slot) {
  const QJRValue players = TeGlobal("instance_players");
  const QJRValue pair(players[0]);
  return QJRValue(pair[slot]);
}
RValue& TeNothing(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
// An enemy of row IN000 at (x, y) that stands still, its knock-back and
// damage recorded.
QJRValue TeEnemy(double x, double y) {
  CallGlobal("criar_inimigo_unitario", {x, y, "IN000"});
  const QJRValue enemy = Builtin("instance_nearest", {x, y, 96.0});
  TeSet(enemy, "funcao_comportamento", TeMethod(TeNothing));
  TeSet(enemy, "afastar_start", TeMethod(TeRecorder<kTeAfastar>));
  TeSet(enemy, "vida_sofrer_dano", TeMethod(TeRecorder<kTeDano>));
  return enemy;
}

TEST_F(StartedBundle, ActivationFilesTheRowsEffectUnderItsPlayerAndPeriod) {
  TeBattle battle;
  const QJRValue byText = TeAtivar("ET002", "Noite", 1);
  const QJRValue byRow = TeAtivar(2.0, "Noite", 1);
  for (const QJRValue& effect : {byText, byRow}) {
    EXPECT_EQ(TeNumber(effect, "efeito_temp_id"), 2);
    EXPECT_EQ(TeNumber(effect, "duracao"), 10000000);
    EXPECT_EQ(TeNumber(effect, "timer"), 10000000);
    EXPECT_EQ(TeNumber(effect, "tipo"), 1);
    EXPECT_EQ(TeNumber(effect, "player_n"), 1);
    EXPECT_FALSE(TeMember(effect, "inicializou").asBool());
  }
  EXPECT_EQ(TeList("efeitos_temp_ativos_bons", 1, 1), "[" + Show(byText) + ", " + Show(byRow) + "]");
  EXPECT_EQ(TeList("efeitos_temp_ativos_ruins", 1, 1), "[]");
  // A bad effect by day, for player 0.
  const QJRValue bad = TeAtivar("ET000", "Dia");
  EXPECT_EQ(TeList("efeitos_temp_ativos_ruins", 0, 0), "[" + Show(bad) + "]");
  EXPECT_EQ(TeNumber(bad, "player_instance"), TeCharacter(0).asReal());

  // Clearing empties the sixteen lists and takes the effects away without
  // their final functions.
  TeSet(bad, "funcao_final", TeMethod(TeRecorder<kTeFinal>));
  CallGlobal("efeito_temp_limpar_todos");
  for (const char* lists : {"efeitos_temp_ativos_bons", "efeitos_temp_ativos_ruins"})
    EXPECT_EQ(Show(Global(lists)), "[[[], []], [[], []], [[], []], [[], []]]") << lists;
  battle.Step();
  EXPECT_EQ(TeCount(89), 0);
  EXPECT_TRUE(TeCalls().empty());
}

// The instance's life: what runs in the first step, a timer at exactly 0,
// the pause, the other period, planning and the camp, and a destruction
// before the start.
TEST_F(StartedBundle, AnEffectActsOnlyInTheBattleRoomDuringItsOwnPeriodAndUnpaused) {
  TeBattle battle;
  {
    SCOPED_TRACE("duration 0");
    runner_test::ConsoleCapture console;
    const QJRValue effect = TeRecorded("Dia", 0);
    battle.Step();
    const std::string id = Show(effect);
    EXPECT_EQ(TeCalls(),
              (std::vector<std::string>{"inicial(" + id + ")", "update(" + id + ")", "final(" + id + ")"}));
    EXPECT_FALSE(TeExists(effect));
    EXPECT_NE(console.Text().find("DESLIGANDO"), std::string::npos);
    EXPECT_EQ(TeList("efeitos_temp_ativos_bons", 0, 0), "[]");
    TeCalls().clear();
  }
  {
    SCOPED_TRACE("a timer of exactly 0");
    const QJRValue effect = TeRecorded("Dia", kTeStep);
    battle.Step();
    EXPECT_EQ(TeNumber(effect, "timer"), 0);
    EXPECT_TRUE(TeExists(effect));
    battle.Step();
    EXPECT_FALSE(TeExists(effect));
    TeCalls().clear();
  }
  {
    SCOPED_TRACE("paused");
    const QJRValue effect = TeRecorded("Dia", 1e6);
    QJMemberSet(g_pGlobal, QJMemberName("in_screen_pause").Id(), QJRValue(true));
    battle.Step(3);
    QJMemberSet(g_pGlobal, QJMemberName("in_screen_pause").Id(), QJRValue(false));
    EXPECT_TRUE(TeCalls().empty());
    EXPECT_EQ(TeNumber(effect, "timer"), 1e6);
    battle.Step();
    EXPECT_EQ(TeNumber(effect, "timer"), 1e6 - kTeStep);
    Builtin("instance_destroy", {effect});
    TeCalls().clear();
  }
  const struct {
    const char* effect;
    const char* now;
    bool acts;
  } periods[] = {{"Noite", "Dia", false},
                 {"Dia", "Planejamento", false},
                 {"Dia", "Acampamento", false},
                 {"Planejamento", "Noite", false},
                 {"Noite", "Noite", true}};
  for (const auto& p : periods) {
    SCOPED_TRACE(std::string(p.effect) + " at " + p.now);
    TePeriodDouble now(p.now);
    const QJRValue effect = TeRecorded(p.effect, 1e6);
    battle.Step(2);
    EXPECT_EQ(TeMember(effect, "inicializou").asBool(), p.acts);
    EXPECT_EQ(TeNumber(effect, "timer"), p.acts ? 1e6 - 2 * kTeStep : 1e6);
    const std::string id = Show(effect);
    const std::vector<std::string> ran = {"inicial(" + id + ")", "update(" + id + ")", "update(" + id + ")"};
    EXPECT_EQ(TeCalls(), p.acts ? ran : std::vector<std::string>());
    TeCalls().clear();
    Builtin("instance_destroy", {effect});
    EXPECT_EQ(TeCalls(), std::vector<std::string>{"final(" + id + ")"});
    TeCalls().clear();
  }
  {
    SCOPED_TRACE("destroyed before it started");
    TePeriodDouble now("Dia");
    const QJRValue effect = TeRecorded("Noite", 1e6);
    const QJRValue bad = TeAtivar("ET000", "Noite");
    runner_test::ConsoleCapture console;
    Builtin("instance_destroy", {effect});
    EXPECT_EQ(TeCalls(), std::vector<std::string>{"final(" + Show(effect) + ")"});
    EXPECT_NE(console.Text().find("DESLIGANDO"), std::string::npos);
    EXPECT_EQ(TeList("efeitos_temp_ativos_bons", 0, 1), "[]");
    EXPECT_EQ(TeList("efeitos_temp_ativos_ruins", 0, 1), "[" + Show(bad) + "]");
    TeCalls().clear();
  }
}

// Two copies of a damage factor multiply, and each end takes only its own
// entry; the night half never moves. An empty attribute text adds nothing.
TEST_F(StartedBundle, AttributeEffectsAddAndRemoveTheirOwnEntries) {
  TeBattle battle;
  const QJRValue first = TeAtivar("ET004", "Dia");
  const QJRValue second = TeAtivar("ET004", "Dia");
  for (const QJRValue& effect : {first, second}) TeSet(effect, "valor_auxiliar_real_a", QJRValue(1.25));
  const QJRValue empty = TeAtivar("ET004", "Dia");
  TeSet(empty, "valor_auxiliar_string_a", QJRValue(""));
  battle.Step();
  EXPECT_EQ(TeContribution("Dia", 5), 1.25 * 1.25);
  Builtin("instance_destroy", {first});
  EXPECT_EQ(TeContribution("Dia", 5), 1.25);
  EXPECT_EQ(TeContribution("Noite", 5), 1);
  Builtin("instance_destroy", {second});
  Builtin("instance_destroy", {empty});
  EXPECT_EQ(TeContribution("Dia", 5), 1);
  EXPECT_EQ(TeContribution("Noite", 5), 1);
}

TEST_F(StartedBundle, SecondCopiesLengthenOrTakeOverTheFirst) {
  TeBattle battle;
  const QJRValue aux = Builtin("instance_find", {26.0, 0.0});
  {
    SCOPED_TRACE("cachaça");
    const QJRValue first = TeAtivar("ET000", "Dia");
    const QJRValue second = TeAtivar("ET000", "Dia");
    battle.Step();
    EXPECT_TRUE(TeMember(aux, "cachaca_ativo").asBool());
    EXPECT_EQ(TeNumber(first, "timer"), 2e7 - kTeStep);
    EXPECT_EQ(TeNumber(second, "timer"), 1e7 - kTeStep);
    Builtin("instance_destroy", {first});
    EXPECT_TRUE(TeMember(aux, "cachaca_desligando").asBool());
    Builtin("instance_destroy", {second});
  }
  {
    // Started in the same step or one after the other, the later copy owns
    // the flag: the earlier one's end leaves it on.
    const QJRValue curupira = Builtin("instance_find", {27.0, 0.0});
    for (const bool together : {true, false}) {
      SCOPED_TRACE(together ? "curupira, together" : "curupira, one after the other");
      runner_test::ConsoleCapture console;
      const QJRValue first = TeAtivar("ET001", "Dia");
      if (!together) battle.Step();
      const QJRValue second = TeAtivar("ET001", "Dia");
      battle.Step();
      EXPECT_TRUE(TeMember(curupira, "curupira_ativo").asBool());
      EXPECT_NE(console.Text().find("dentro do curupira ativo"), std::string::npos);
      Builtin("instance_destroy", {first});
      EXPECT_TRUE(TeMember(curupira, "curupira_ativo").asBool());
      Builtin("instance_destroy", {second});
      EXPECT_FALSE(TeMember(curupira, "curupira_ativo").asBool());
    }
  }
  {
    SCOPED_TRACE("spinning top");
    const QJRValue day = TeCharacter(0);
    const QJRValue first = TeAtivar("ET002", "Dia");
    const QJRValue second = TeAtivar("ET002", "Dia");
    battle.Step();
    EXPECT_EQ(TeCount(60), 1);
    EXPECT_TRUE(TeMember(day, "virar_piao").asBool());
    const QJRValue top = TeMember(day, "piao_inst");
    Builtin("instance_destroy", {first});
    EXPECT_TRUE(TeMember(day, "virar_piao").asBool());
    EXPECT_FALSE(TeMember(TeMember(top, "inst_fumaca"), "fim").asBool());
    Builtin("instance_destroy", {second});
    EXPECT_FALSE(TeMember(day, "virar_piao").asBool());
    EXPECT_EQ(TeNumber(day, "piao_inst"), -4);
    EXPECT_TRUE(TeMember(TeMember(top, "inst_fumaca"), "fim").asBool());
    TeStepUntilGone(battle, top);
    EXPECT_EQ(TeCount(60), 0);
    EXPECT_EQ(TeCount(59), 0);
  }
}

// A night clock freezes the night entry of every enemy for its duration and
// leaves the day one; an enemy made later freezes at the next update.
TEST_F(StartedBundle, TheClockFreezesEnemiesOfItsPeriod) {
  TeBattle battle;
  TePeriodDouble now("Noite");
  const QJRValue early = TeEnemy(17000, 17000);
  TeSet(early, "efeito_congelar", [] {
    QJRValue pair = QJNewArray(2);
    QJArraySet(pair, 0, QJRValue(5.0));
    return pair;
  }());
  const QJRValue clock = TeAtivar("ET003", "Noite");
  battle.Step();
  // The clock's duration, counted down once by the enemy's own Step when
  // that runs after the effect's.
  const QJRValue first = TeMember(early, "efeito_congelar");
  EXPECT_EQ(QJRValue(first[0]).asReal(), 5);
  EXPECT_GE(QJRValue(first[1]).asReal(), 1e7 - kTeStep);
  const QJRValue late = TeEnemy(17000, 17500);
  battle.Step();
  // The update's is the clock's time left, less than its duration.
  const QJRValue frozen = TeMember(late, "efeito_congelar");
  EXPECT_EQ(QJRValue(frozen[0]).asReal(), 0);
  EXPECT_GE(QJRValue(frozen[1]).asReal(), 1e7 - 2 * kTeStep);
  EXPECT_LE(QJRValue(frozen[1]).asReal(), 1e7 - kTeStep);
  Builtin("instance_destroy", {clock});
  for (const QJRValue& enemy : {early, late}) Builtin("instance_destroy", {enemy});
}

double TeFx(const char* layer, const char* parameter, int element = 0) {
  const QJRValue fx = Builtin("layer_get_fx", {layer});
  const QJRValue value = Builtin("fx_get_parameter", {fx, parameter});
  return value.Kind() == VALUE_ARRAY ? QJRValue(value[element]).asReal() : value.asReal();
}

TEST_F(StartedBundle, TheDrunkennessFadesInAndOutOnTheLayerFilters) {
  TeBattle battle;
  const QJRValue aux = Builtin("instance_find", {26.0, 0.0});
  TeSet(aux, "cachaca_ativo", QJRValue(true));
  battle.Step();
  EXPECT_NEAR(TeNumber(aux, "cachaca_intensidade"), 0.05, 1e-12);
  EXPECT_EQ(TeFx("Efeito_Blur", "g_LinearBlurVector", 0), 10);
  EXPECT_EQ(TeFx("Efeito_Blur", "g_LinearBlurVector", 1), 0);
  EXPECT_NEAR(TeFx("Efeito_Distorcao", "g_DistortRadius"), 0.75, 1e-6);
  EXPECT_NEAR(TeFx("Efeito_Distorcao", "g_DistortOffset"), 0.001, 1e-6);
  battle.Step(18);
  EXPECT_LT(TeNumber(aux, "cachaca_intensidade"), 1);
  battle.Step();
  EXPECT_EQ(TeNumber(aux, "cachaca_intensidade"), 1);

  TeSet(aux, "cachaca_desligando", QJRValue(true));
  battle.Step(49);
  EXPECT_TRUE(TeMember(aux, "cachaca_ativo").asBool());
  battle.Step();
  EXPECT_FALSE(TeMember(aux, "cachaca_ativo").asBool());
  EXPECT_FALSE(TeMember(aux, "cachaca_desligando").asBool());
  EXPECT_EQ(TeNumber(aux, "cachaca_intensidade"), 0);
  EXPECT_NE(TeFx("Efeito_Distorcao", "g_DistortOffset"), 0);
  battle.Step();
  EXPECT_EQ(TeFx("Efeito_Distorcao", "g_DistortOffset"), 0);
  EXPECT_EQ(TeFx("Efeito_Distorcao", "g_DistortAngle"), 0);
  EXPECT_EQ(TeFx("Efeito_Blur", "g_LinearBlurVector", 0), 0);

  // Without one of the filters nothing moves, the variables included.
  Builtin("layer_clear_fx", {"Efeito_Blur"});
  TeSet(aux, "cachaca_ativo", QJRValue(true));
  const double offset = TeNumber(aux, "cachaca_offset");
  battle.Step(3);
  EXPECT_EQ(TeNumber(aux, "cachaca_intensidade"), 0);
  EXPECT_EQ(TeNumber(aux, "cachaca_offset"), offset);
}

// The top follows its character and pushes an overlapping enemy away every
// step.
TEST_F(StartedBundle, TheTopFollowsItsCharacterAndPushesEnemiesAway) {
  TeBattle battle;
  const QJRValue day = TeCharacter(0);
  const QJRValue effect = TeAtivar("ET002", "Dia");
  battle.Step();
  const QJRValue top = TeMember(day, "piao_inst");
  ASSERT_TRUE(TeExists(top));
  const QJRValue layer = Builtin("layer_get_name", {TeMember(top, "layer")});
  EXPECT_EQ(TeShown(layer), "\"Ataques\"");
  TeSet(day, "x", QJRValue(18100.0));
  TeSet(day, "y", QJRValue(18050.0));
  battle.Step();
  EXPECT_EQ(TeNumber(top, "x"), 18100);
  EXPECT_EQ(TeNumber(top, "y"), 18050);
  const QJRValue enemy = TeEnemy(18130, 18050);
  TeCalls().clear();
  battle.Step(2);
  EXPECT_EQ(TeCalls(), (std::vector<std::string>(2, "afastar_start(3000, 0.25, 0, 20, 1)")));
  Builtin("instance_destroy", {enemy});
  const QJRValue smoke = TeMember(top, "inst_fumaca");
  Builtin("instance_destroy", {effect});
  TeStepUntilGone(battle, top);
  EXPECT_FALSE(TeExists(top));
  EXPECT_FALSE(TeExists(smoke));
}

// The bean grows for half a second, animates from 30 %, hides its enemy
// from frame 14 and kills it on its last frame; its scale follows the
// texture size.
TEST_F(StartedBundle, TheCastorBeanGrowsHidesAndKillsItsEnemy) {
  TeBattle battle;
  // Its curve falls from 1 to 0, so the bean starts invisibly small and
  // ends at its full size, with no jump when growth ends.
  const QJRValue channel = Builtin("animcurve_get_channel", {1.0, 0.0});
  EXPECT_NEAR(Builtin("animcurve_channel_evaluate", {channel, 0.0}).asReal(), 1, 1e-9);
  EXPECT_NEAR(Builtin("animcurve_channel_evaluate", {channel, 1.0}).asReal(), 0, 1e-9);
  const QJRValue enemy = TeEnemy(17000, 17000);
  const QJRValue bean = Builtin("instance_create_layer", {17000.0, 17000.0, "Ataques", 58.0});
  TeSet(bean, "inst_inimigo", enemy);
  EXPECT_FALSE(TeMember(bean, "visible").asBool());
  battle.Step(8);
  EXPECT_EQ(TeNumber(bean, "image_speed"), 0);
  battle.Step();
  EXPECT_EQ(TeNumber(bean, "image_speed"), 1);
  EXPECT_NEAR(TeNumber(bean, "cooldown_aparicao_porcentagem"), 0.300006, 1e-9);
  battle.Step(20);
  EXPECT_GT(TeNumber(bean, "cooldown_aparicao"), 0);
  battle.Step();
  EXPECT_LE(TeNumber(bean, "cooldown_aparicao"), 0);
  SetTextureSize(0);
  battle.Step();
  EXPECT_EQ(TeNumber(bean, "image_xscale"), 2);
  SetTextureSize(1);
  battle.Step();
  EXPECT_EQ(TeNumber(bean, "image_yscale"), 1);
  SetTextureSize(0);
  TeCalls().clear();
  // The frame advances before the bean's Step reads it: the frame the Step
  // saw is the one after the step.
  for (int i = 0; i < 400 && TeExists(bean); ++i) {
    const double before = TeNumber(bean, "image_index");
    battle.Step();
    if (!TeExists(bean)) {
      EXPECT_GT(before, 16);
      EXPECT_LT(before, 17);
      break;
    }
    const double seen = TeNumber(bean, "image_index");
    EXPECT_EQ(TeNumber(enemy, "image_alpha"), seen >= 14 ? 0 : 1) << seen;
  }
  std::vector<std::string> kills;
  for (const std::string& call : TeCalls())
    if (call.rfind("vida_sofrer_dano", 0) == 0) kills.push_back(call);
  EXPECT_EQ(kills, std::vector<std::string>{"vida_sofrer_dano(" + TeShown(QJRValue(kTeKill)) + ")"});

  // A bean whose enemy is gone goes in the next step.
  const QJRValue other = TeEnemy(17000, 17000);
  const QJRValue orphan = Builtin("instance_create_layer", {17000.0, 17000.0, "Ataques", 58.0});
  TeSet(orphan, "inst_inimigo", other);
  Builtin("instance_destroy", {other});
  EXPECT_TRUE(TeExists(orphan));
  battle.Step();
  EXPECT_FALSE(TeExists(orphan));
  Builtin("instance_destroy", {enemy});
}

// What a player sees of a strength effect in a battle by day: it is listed
// for the HUD, raises the damage factor for its ten seconds and goes; a
// night clock bought meanwhile waits untouched.
TEST_F(StartedBundle, AStrengthEffectActsForTenSecondsInADayBattle) {
  TeBattle battle;
  const QJRValue strength = TeAtivar("ET004", "Dia");
  const QJRValue clock = TeAtivar("ET003", "Noite");
  EXPECT_EQ(TeList("efeitos_temp_ativos_bons", 0, 0), "[" + Show(strength) + "]");
  battle.Step();
  EXPECT_TRUE(TeMember(strength, "inicializou").asBool());
  const double value = TeNumber(strength, "valor_auxiliar_real_a");
  EXPECT_EQ(value, 1.2);
  EXPECT_EQ(TeContribution("Dia", 5), value);
  battle.Step(598);
  EXPECT_EQ(TeNumber(strength, "timer"), 16467);
  runner_test::ConsoleCapture console;
  battle.Step();
  EXPECT_FALSE(TeExists(strength));
  EXPECT_NE(console.Text().find("DESLIGANDO"), std::string::npos);
  EXPECT_EQ(TeList("efeitos_temp_ativos_bons", 0, 0), "[]");
  EXPECT_EQ(TeContribution("Dia", 5), 1);
  EXPECT_EQ(TeNumber(clock, "timer"), 1e7);
  EXPECT_FALSE(TeMember(clock, "inicializou").asBool());
}

}  // namespace temp_effects_test
