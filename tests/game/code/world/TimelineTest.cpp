// The battle timeline in the test world: the table a build makes, the
// period, event and cooldown over room, planning flag and turn, the start of
// a battle's first turn and the turn change. The characters, the spawner,
// the modifiers and the strip are plain instances of code-free objects (the
// asset look-up names the game's objects after them); the calls that show
// the order of things are logged in one list, each handed on to the real
// function where it has one.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/World.h"
#include "tests/game/code/GameWorld.h"
#include "tests/game/code/world/PlacementWorld.h"

RValue& kzl_GlobalScript_scr_linha_do_tempo(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_cronometro_dia_noite(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_mapas(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using game_world::Array;
using game_world::Call;
using game_world::Global;
using game_world::SetGlobal;
using game_world::Show;
using placement_world::InRoom;
using placement_world::KeptGlobals;

constexpr double kDayTint = 13626879, kNightTint = 987415;

std::string TextOf(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

// The instance ids a test made, by the names its log shows.
std::map<int, std::string>& Names() {
  static std::map<int, std::string> names;
  return names;
}
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
std::string NameOf(const RValue& value) {
  const auto found = Names().find(int(REAL_RValue_Ex(&value)));
  return found != Names().end() ? found->second : std::to_string(int(REAL_RValue_Ex(&value)));
}
std::string IdOf(CInstance* instance) {
  return NameOf(QJMemberGet(AsObject(instance), QJMemberName("id").Id()));
}

// The built-ins that change what is active and the tint: logged, then run.
std::map<std::string, TRoutine>& Originals() {
  static std::map<std::string, TRoutine> originals;
  return originals;
}
void LoggedBuiltin(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
  const std::string name = g_pFunction->f_name;
  if (name == "layer_background_blend")
    Log().push_back(name + "(" + std::to_string(int64_t(REAL_RValue_Ex(&args[1]))) + ")");
  else
    Log().push_back(name + "(" + NameOf(args[0]) + ")");
  Originals().at(name)(result, self, other, argc, args);
}

RValue& LoggedDepthAdd(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  Log().push_back("depth_add_instance(" + NameOf(QJArgument(argc, args, 0)) + ")");
  return kzl_Script_depth_add_instance(self, other, result, argc, args);
}
RValue& LoggedHudRebuild(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  Log().push_back("create_linha_do_tempo_events_hud(self " + IdOf(self) + ")");
  return result;
}
RValue& LoggedTurnHook(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  Log().push_back("funcao_troca_turno(self " + IdOf(self) + ", " + NameOf(QJArgument(argc, args, 0)) + ")");
  return result;
}

constexpr const char* kLoggedBuiltins[] = {"instance_activate_object", "instance_deactivate_object",
                                           "layer_background_blend"};

// Stand-ins for the game's objects, and the characters' object.
constexpr int kCharacterObject = placement_world::kNotDepthSorted;
constexpr int kSpawnerObject = placement_world::kProjectile;
constexpr int kModifierObject = placement_world::kCollecting;
constexpr int kStripObject = placement_world::kCastorBean;
constexpr int kTopObject = placement_world::kTopSmoke;

class Timeline : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    GameCodeTest::SetUp();
    game_world::SetAssets({{"obj_spawn_inimigo_controller", kSpawnerObject},
                           {"obj_modificador", kModifierObject},
                           {"obj_linha_do_tempo", kStripObject}});
    for (const char* name : kLoggedBuiltins) {
      const char* known = nullptr;
      TRoutine routine = nullptr;
      int count = 0;
      Code_Function_GET_the_function(Function_FindBuiltin(name), &known, &routine, &count);
      Originals()[name] = routine;
      Function_Replace(name, LoggedBuiltin);
    }
    for (const char* name : {"depth_add_instance", "create_linha_do_tempo_events_hud"})
      m_globals.emplace_back(name, Global(name));
    game_code::BindGlobalFunction(AsInstance(g_pGlobal), m_depthAdd, LoggedDepthAdd);
    game_code::BindGlobalFunction(AsInstance(g_pGlobal), m_hudRebuild, LoggedHudRebuild);
    Call("linha_do_tempo_set");
    // The registered characters stand in the camera's safety area.
    SetGlobal("borda_seguranca_camera_left", QJRValue(-1000.0));
    SetGlobal("borda_seguranca_camera_top", QJRValue(-1000.0));
    SetGlobal("borda_seguranca_camera_right", QJRValue(1000.0));
    SetGlobal("borda_seguranca_camera_bottom", QJRValue(1000.0));
    SetGlobal("depth_instances_in_view", Array({}));
  }
  void TearDown() override {
    for (const auto& [name, routine] : Originals()) Function_Replace(name.c_str(), routine);
    for (const auto& [name, value] : m_globals) SetGlobal(name, value);
    DestroyInstances();
    Call("linha_do_tempo_set");
    GameCodeTest::TearDown();
  }

  CInstance* Make(const char* name, int object, double x = 0, double y = 0) {
    const int id = QJKZL_instance_create(float(x), float(y), object);
    Names()[id] = name;
    return CInstance::Find(id);
  }
  static double Id(CInstance* instance) {
    return QJMemberGet(AsObject(instance), QJMemberName("id").Id()).asReal();
  }
  static QJRValue Member(CInstance* instance, const char* name) {
    return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
  }
  static void SetMember(CInstance* instance, const char* name, const QJRValue& value) {
    QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
  }
  // Players' characters D<i> and N<i>, in the players' list as the battle
  // start leaves it.
  void MakePlayers(int count) {
    QJRValue pairs =
        Array({Array({-4.0, -4.0}), Array({-4.0, -4.0}), Array({-4.0, -4.0}), Array({-4.0, -4.0})});
    for (int i = 0; i < count; ++i) {
      m_day.push_back(Make(("D" + std::to_string(i)).c_str(), kCharacterObject));
      m_night.push_back(Make(("N" + std::to_string(i)).c_str(), kCharacterObject));
      QJArraySet(pairs, i, Array({Id(m_day.back()), Id(m_night.back())}));
      // As a battle character starts: not spinning.
      for (CInstance* character : {m_day.back(), m_night.back()})
        SetMember(character, "virar_piao", QJRValue(false));
    }
    SetGlobal("instance_players", pairs);
    SetGlobal("multiplayer_n_jogadores", QJRValue(double(count)));
  }
  void ForgetInstances() {
    DestroyInstances();
    m_day.clear();
    m_night.clear();
  }
  static void DestroyInstances() {
    for (const auto& [id, name] : Names()) {
      game_world::Builtin("instance_activate_object", {double(id)});
      game_world::Builtin("instance_destroy", {double(id)});
    }
    Names().clear();
    Log().clear();
  }
  static std::vector<std::string> TakeLog() { return std::exchange(Log(), {}); }

  KeptGlobals m_kept{"instance_players", "multiplayer_n_jogadores", "inimigos_por_turno_array",
                     "in_planejamento", PLACEMENT_CAMERA_GLOBALS};
  std::vector<std::pair<const char*, QJRValue>> m_globals;
  QJMemberName m_depthAdd{"depth_add_instance"};
  QJMemberName m_hudRebuild{"create_linha_do_tempo_events_hud"};
  std::vector<CInstance*> m_day, m_night;
};

// Each turn's cells: the period by parity, the event, the reserved 0 and the
// cooldown made by subtracting 0.075 from a running value.
TEST_F(Timeline, TheBuildMakesThirtyTurnsOfDayAndNightWithRunningCooldowns) {
  const QJRValue table = Global("linha_do_tempo");
  ASSERT_EQ(game_code::Length(table), 30);
  const struct {
    int turn;
    const char* period;
    const char* event;
    double cooldown;
  } cases[] = {
      {0, "Dia", "", 2.5},
      {1, "Noite", "", 2.425},
      {8, "Dia", "", 1.899999999999999},
      {20, "Dia", "", 0.9999999999999996},
      {28, "Dia", "SetePele", 0.3999999999999998},
      {29, "Noite", "SetePele", 0.3249999999999998},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    const QJRValue entry(table[c.turn]);
    ASSERT_EQ(game_code::Length(entry), 4);
    EXPECT_EQ(TextOf(entry[0]), c.period);
    EXPECT_EQ(TextOf(entry[1]), c.event);
    EXPECT_EQ(QJRValue(entry[2]).asReal(), 0);
    EXPECT_EQ(QJRValue(entry[3]).asReal(), c.cooldown);
  }
  for (int turn = 2; turn < 28; ++turn) EXPECT_EQ(TextOf(QJRValue(table[turn])[1]), "");
}

// A second build replaces the table with an equal one and puts the turn, the
// clock and the planning flag back to their start.
TEST_F(Timeline, BuildingAgainGivesAnEqualFreshTableAndResetsTurnClockAndFlag) {
  const QJRValue first = Global("linha_do_tempo");
  const std::string shown = Show(first);
  SetGlobal("linha_do_tempo_turno_atual", QJRValue(5.0));
  SetGlobal("cronometro_time_atual", QJRValue(123.0));
  SetGlobal("in_planejamento", QJRValue(true));
  Call("linha_do_tempo_set");
  const QJRValue second = Global("linha_do_tempo");
  EXPECT_NE(second.pRefArray, first.pRefArray);
  EXPECT_EQ(Show(second), shown);
  EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 0);
  EXPECT_EQ(Global("cronometro_time_atual").asReal(), 0);
  EXPECT_FALSE(Global("in_planejamento").asBool());
}

// The camp's period wins over planning; the event and cooldown ask only the
// flag and the table; a turn outside the table reads its nearest end.
TEST_F(Timeline, PeriodEventAndCooldownFollowRoomPlanningAndTurn) {
  const struct {
    int room;
    bool planning;
    double turn;
    const char* period;
    const char* event;
    double cooldown;
  } cases[] = {
      {0, false, 0, "Dia", "", 2.5},
      {0, false, 1, "Noite", "", 2.425},
      {0, false, 28, "Dia", "SetePele", 0.3999999999999998},
      {0, true, 5, "Planejamento", "", 0},
      {placement_world::kBattleRoom, true, 3, "Acampamento", "", 0},
      {placement_world::kBattleRoom, false, 29, "Acampamento", "SetePele", 0.3249999999999998},
      {0, false, 40, "Noite", "SetePele", 0.3249999999999998},
      {0, false, -3, "Dia", "", 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + (c.planning ? " planning " : " ") + std::to_string(c.turn));
    InRoom room(c.room);
    SetGlobal("in_planejamento", QJRValue(c.planning));
    SetGlobal("linha_do_tempo_turno_atual", QJRValue(c.turn));
    const QJRValue period = Call("linha_do_tempo_get_periodo_do_dia_agora");
    const QJRValue event = Call("linha_do_tempo_get_evento_agora");
    EXPECT_EQ(TextOf(period), c.period);
    EXPECT_EQ(TextOf(event), c.event);
    EXPECT_EQ(Call("linha_do_tempo_get_cooldown_inimigos_agora").asReal(), c.cooldown);
  }
}

// The start resets turn and clock before it asks the period: the battle room
// out of planning takes the day branch, the camp or planning the night one.
TEST_F(Timeline, TheStartActivatesThePeriodsCharactersAndTints) {
  const std::vector<std::string> day = {"depth_add_instance(D0)",          "instance_activate_object(D0)",
                                        "instance_deactivate_object(N0)",  "depth_add_instance(D1)",
                                        "instance_activate_object(D1)",    "instance_deactivate_object(N1)",
                                        "layer_background_blend(13626879)"};
  const std::vector<std::string> night = {"depth_add_instance(N0)",         "instance_activate_object(N0)",
                                          "instance_deactivate_object(D0)", "depth_add_instance(N1)",
                                          "instance_activate_object(N1)",   "instance_deactivate_object(D1)",
                                          "layer_background_blend(987415)"};
  const struct {
    const char* name;
    int room;
    bool planning;
    double players;
    std::vector<std::string> calls;
  } cases[] = {
      {"battle", 0, false, 2, day},
      {"camp", placement_world::kBattleRoom, false, 2, night},
      {"planning", 0, true, 2, night},
      {"no players", 0, false, 0, {"layer_background_blend(13626879)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The characters live in the room they were made in.
    InRoom room(c.room);
    ForgetInstances();
    MakePlayers(2);
    SetGlobal("in_planejamento", QJRValue(c.planning));
    SetGlobal("multiplayer_n_jogadores", QJRValue(c.players));
    SetGlobal("linha_do_tempo_turno_atual", QJRValue(1.0));
    SetGlobal("cronometro_time_atual", QJRValue(5e6));
    Call("linha_do_tempo_start");
    EXPECT_EQ(TakeLog(), c.calls);
    EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 0);
    EXPECT_EQ(Global("cronometro_time_atual").asReal(), 0);
    if (c.players == 0) continue;
    const bool dayBranch = c.calls == day;
    for (int i = 0; i < 2; ++i) {
      CInstance* incoming = dayBranch ? m_day[i] : m_night[i];
      CInstance* outgoing = dayBranch ? m_night[i] : m_day[i];
      EXPECT_FALSE(incoming->Is(INSTANCE_DEACTIVATED));
      EXPECT_TRUE(outgoing->Is(INSTANCE_DEACTIVATED));
      EXPECT_FALSE(Member(incoming, "visible").asBool());
    }
  }
}

// One turn change after another: the spawner's counters for the new turn,
// each modifier's hook with its own id, the HUD rebuilt, then the incoming
// characters registered, shown where the outgoing ones stood, and the tint.
TEST_F(Timeline, TheTurnChangeSwapsTheCharactersInPlaceAfterTheSpawnerModifiersAndHud) {
  MakePlayers(2);
  CInstance* spawner = Make("S", kSpawnerObject);
  Make("M0", kModifierObject);
  Make("M1", kModifierObject);
  Make("H", kStripObject);
  for (const auto& [id, name] : Names()) {
    if (name[0] != 'M') continue;
    QJRValue hook;
    QJSetScriptRef(&hook, LoggedTurnHook, nullptr);
    SetMember(CInstance::Find(id), "funcao_troca_turno", hook);
  }
  SetGlobal("inimigos_por_turno_array", Array({Array({0.0}), Array({0.0, 1.0, 2.0}), 7.0}));
  Call("linha_do_tempo_start");
  TakeLog();
  const struct {
    const char* name;
    double turn;
    const char* period;
    double listLength;
    const char* incoming;
    const char* outgoing;
    double tint;
  } turns[] = {
      {"day to night", 1, "Noite", 3, "N", "D", kNightTint},
      {"night to day", 2, "Dia", 0, "D", "N", kDayTint},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.name);
    std::vector<CInstance*>& incoming = t.incoming[0] == 'N' ? m_night : m_day;
    std::vector<CInstance*>& outgoing = t.incoming[0] == 'N' ? m_day : m_night;
    for (int i = 0; i < 2; ++i) {
      SetMember(outgoing[i], "x", QJRValue(100.0 + 200 * i));
      SetMember(outgoing[i], "y", QJRValue(150.0 + 200 * i));
    }
    SetMember(spawner, "index_inimigo_para_spawnar", QJRValue(7.0));
    SetMember(spawner, "minichefe_spawnou", QJRValue(true));
    SetGlobal("cronometro_time_atual", QJRValue(6e7));
    Call("linha_do_tempo_next");
    std::vector<std::string> log = TakeLog();
    // The modifiers come in the engine's order: each once, with its own id.
    ASSERT_GE(log.size(), 2u);
    std::vector<std::string> hooks(log.begin(), log.begin() + 2);
    std::sort(hooks.begin(), hooks.end());
    EXPECT_EQ(hooks, (std::vector<std::string>{"funcao_troca_turno(self M0, M0)",
                                               "funcao_troca_turno(self M1, M1)"}));
    const std::string in = t.incoming, out = t.outgoing;
    const std::vector<std::string> rest = {"create_linha_do_tempo_events_hud(self H)",
                                           "depth_add_instance(" + in + "0)",
                                           "instance_activate_object(" + in + "0)",
                                           "instance_deactivate_object(" + out + "0)",
                                           "depth_add_instance(" + in + "1)",
                                           "instance_activate_object(" + in + "1)",
                                           "instance_deactivate_object(" + out + "1)",
                                           "layer_background_blend(" + std::to_string(int64_t(t.tint)) + ")"};
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()), rest);
    EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), t.turn);
    EXPECT_EQ(Global("cronometro_time_atual").asReal(), 0);
    EXPECT_EQ(TextOf(Call("linha_do_tempo_get_periodo_do_dia_agora")), t.period);
    EXPECT_EQ(Member(spawner, "index_inimigo_para_spawnar").asReal(), 0);
    EXPECT_FALSE(Member(spawner, "minichefe_spawnou").asBool());
    EXPECT_EQ(Member(spawner, "len_inimigos_por_turno_array").asReal(), t.listLength);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Member(incoming[i], "x").asReal(), 100 + 200 * i);
      EXPECT_EQ(Member(incoming[i], "y").asReal(), 150 + 200 * i);
      EXPECT_FALSE(incoming[i]->Is(INSTANCE_DEACTIVATED));
      EXPECT_TRUE(outgoing[i]->Is(INSTANCE_DEACTIVATED));
    }
  }
}

// The spinning top follows the character that owns the effect: the
// outgoing one's top and smoke are put away before the incoming one's are
// registered and shown.
TEST_F(Timeline, ASpinningTopIsPutAwayBeforeTheIncomingOneIsShown) {
  MakePlayers(1);
  CInstance* dayTop = Make("TD", kTopObject);
  CInstance* daySmoke = Make("FD", kTopObject);
  CInstance* nightTop = Make("TN", kTopObject);
  CInstance* nightSmoke = Make("FN", kTopObject);
  SetMember(dayTop, "inst_fumaca", QJRValue(Id(daySmoke)));
  SetMember(nightTop, "inst_fumaca", QJRValue(Id(nightSmoke)));
  SetMember(m_day[0], "virar_piao", QJRValue(true));
  SetMember(m_day[0], "piao_inst", QJRValue(Id(dayTop)));
  SetMember(m_night[0], "virar_piao", QJRValue(true));
  SetMember(m_night[0], "piao_inst", QJRValue(Id(nightTop)));
  Call("linha_do_tempo_start");
  TakeLog();
  Call("linha_do_tempo_next");
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"instance_deactivate_object(TD)", "instance_deactivate_object(FD)",
                                      "depth_add_instance(TN)", "depth_add_instance(FN)",
                                      "instance_activate_object(TN)", "instance_activate_object(FN)",
                                      "depth_add_instance(N0)", "instance_activate_object(N0)",
                                      "instance_deactivate_object(D0)", "layer_background_blend(987415)"}));
  // Only the owner's top moves over: none while the incoming one does not spin.
  SetMember(m_day[0], "virar_piao", QJRValue(false));
  Call("linha_do_tempo_next");
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"instance_deactivate_object(TN)", "instance_deactivate_object(FN)",
                                      "depth_add_instance(D0)", "instance_activate_object(D0)",
                                      "instance_deactivate_object(N0)", "layer_background_blend(13626879)"}));
}

// With no player the turn, the clock and the spawner still move on.
TEST_F(Timeline, WithNoPlayerTheTurnClockAndSpawnerStillMove) {
  MakePlayers(0);
  CInstance* spawner = Make("S", kSpawnerObject);
  SetMember(spawner, "index_inimigo_para_spawnar", QJRValue(4.0));
  SetGlobal("inimigos_por_turno_array", Array({Array({0.0}), Array({0.0, 0.0})}));
  SetGlobal("cronometro_time_atual", QJRValue(1e6));
  Call("linha_do_tempo_next");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"layer_background_blend(987415)"}));
  EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 1);
  EXPECT_EQ(Global("cronometro_time_atual").asReal(), 0);
  EXPECT_EQ(Member(spawner, "index_inimigo_para_spawnar").asReal(), 0);
  EXPECT_EQ(Member(spawner, "len_inimigos_por_turno_array").asReal(), 2);
}

// The start-up scripts: the clock's globals, the first map (a whole
// number) and a timeline out of planning before any battle.
TEST_F(Timeline, TheStartUpScriptsSetTheClockTheMapAndATimeline) {
  KeptGlobals kept{"mapa_atual", "cronometro_proporcao", "cronometro_duracao_dia_e_noite"};
  SetGlobal("mapa_atual", QJRValue(1.0));
  SetGlobal("cronometro_duracao_dia_e_noite", QJRValue(1.0));
  SetGlobal("in_planejamento", QJRValue(true));
  SetGlobal("linha_do_tempo_turno_atual", QJRValue(3.0));
  SetGlobal("linha_do_tempo", QJRValue(0.0));
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  for (auto* script : {kzl_GlobalScript_scr_linha_do_tempo, kzl_GlobalScript_scr_cronometro_dia_noite,
                       kzl_GlobalScript_scr_mapas})
    script(global, global, ignored, 0, nullptr);
  EXPECT_EQ(Show(Global("cronometro_proporcao")), "[0.5, 0.5]");
  EXPECT_EQ(Global("cronometro_duracao_dia_e_noite").asReal(), 120000000);
  EXPECT_EQ(Global("cronometro_time_atual").asReal(), 0);
  EXPECT_EQ(Global("mapa_atual").Kind(), VALUE_INT64);
  EXPECT_EQ(Global("mapa_atual").asReal(), 0);
  EXPECT_FALSE(Global("in_planejamento").asBool());
  EXPECT_EQ(Global("linha_do_tempo_turno_atual").asReal(), 0);
  EXPECT_EQ(game_code::Length(Global("linha_do_tempo")), 30);
}

}  // namespace
