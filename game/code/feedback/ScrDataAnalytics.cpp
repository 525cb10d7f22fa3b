// scr_data_analytics: the shared scripts of the feedback and the match
// analytics. Login_get_ID keeps the player's id in "ID.klt", level_atual and
// level_atual_string say where the player is, and error_net_conexao tells a
// connection failure from the HTTP result being handled. The file also sets
// the match log's and the replay's globals and binds their functions
// (ScrDataAnalyticsLog.cpp, ScrDataAnalyticsView.cpp).
#include <cstdint>
#include <random>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/DataAnalytics.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr char kAnalyticsIdFile[] = "ID.klt";
constexpr char kAnalyticsIdSection[] = "Klemt";
constexpr char kAnalyticsIdKey[] = "ID";
constexpr char kAnalyticsNoId[] = "_ERRO_";
constexpr uint32_t kAnalyticsIdLargest = 999999999;
constexpr double kAnalyticsPlanningRoom = 6;
constexpr double kAnalyticsDsTypeMap = 1;
const char* const kAnalyticsConnectionFailures[] = {"IOException", "IO exception", "unknown error",
                                                    "A connection failure occurred"};

QJBuiltin s_analyticsIniOpen("ini_open");
QJBuiltin s_analyticsIniRead("ini_read_string");
QJBuiltin s_analyticsIniWrite("ini_write_string");
QJBuiltin s_analyticsIniClose("ini_close");
QJBuiltin s_analyticsRoomName("room_get_name");
QJBuiltin s_analyticsStringReplace("string_replace");
QJBuiltin s_analyticsDsExists("ds_exists");
QJBuiltin s_analyticsMapFind("ds_map_find_value");
QJBuiltinVariable s_analyticsAsyncLoad("async_load");

QJMemberName s_analyticsLoginGetId("Login_get_ID");
QJMemberName s_analyticsLevelAtual("level_atual");
QJMemberName s_analyticsLevelAtualString("level_atual_string");
QJMemberName s_analyticsErrorNetConexao("error_net_conexao");
QJMemberName s_analyticsNewStep("data_analytics_new_step_partida");
QJMemberName s_analyticsNewEvent("data_analytics_new_event");
QJMemberName s_analyticsSavePartida("data_analytics_save_new_partida");
QJMemberName s_analyticsUpload("data_analytics_partida_upload");
QJMemberName s_analyticsCreateView("data_analytics_create_view_partida");
QJMemberName s_analyticsPlaneta0("rm_planeta_0");
QJMemberName s_analyticsPlaneta1("rm_planeta_1");
QJMemberName s_analyticsTurno("linha_do_tempo_turno_atual");

// The ids draw from a generator of their own, seeded once from the system's
// entropy: the game never seeds the shared one, so its numbers would give
// every player the same id, and reseeding it would undo random_set_seed.
uint32_t AnalyticsIdNumber() {
  static std::mt19937_64 generator{std::random_device{}()};
  return static_cast<uint32_t>(std::uniform_int_distribution<uint32_t>(0, kAnalyticsIdLargest)(generator));
}

}  // namespace

// Login_get_ID(): the stored id, or a new one stored at once when the file
// or key is missing or holds the placeholder.
RValue& kzl_Script_Login_get_ID(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_Login_get_ID", 1);
  QJRValue file(kAnalyticsIdFile), section(kAnalyticsIdSection), key(kAnalyticsIdKey), none(kAnalyticsNoId);
  Call(s_analyticsIniOpen, self, other, {&file});
  frame.Line(2);
  QJRValue id = Call(s_analyticsIniRead, self, other, {&section, &key, &none});
  if (id.Kind() != VALUE_STRING || Text(self, other, id) == kAnalyticsNoId) {
    frame.Line(3);
    id = StringValue(PlayerIdOf(AnalyticsIdNumber()));
    Call(s_analyticsIniWrite, self, other, {&section, &key, &id});
  }
  frame.Line(4);
  Call(s_analyticsIniClose, self, other);
  return Return(result, id);
}

// level_atual(): 0 or 1 in the rooms rm_planeta_0 and rm_planeta_1 name,
// else -1. No room of the game is a planet yet, so the names are usually
// unset, which answers -1 rather than failing the comparison.
RValue& kzl_Script_level_atual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_level_atual", 1);
  const QJRValue room(QuibbRoom(self));
  QJMemberName* planets[] = {&s_analyticsPlaneta0, &s_analyticsPlaneta1};
  for (int level = 0; level < 2; ++level) {
    const QJRValue planet = QJMemberGet(AsObject(self), planets[level]->Id());
    if (planet.Kind() == VALUE_UNSET || planet.Kind() == VALUE_UNDEFINED) continue;
    if (Equal(room, planet)) return Return(result, QJRValue(level));
  }
  return Return(result, QJRValue(-1.0));
}

// level_atual_string(): the room's name less its first "rm_", and in the
// battle and planning rooms "_turno_" and the timeline's turn.
RValue& kzl_Script_level_atual_string(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_level_atual_string", 1);
  const double roomIndex = QuibbRoom(self);
  QJRValue room(roomIndex), prefix("rm_"), nothing("");
  QJRValue name = Call(s_analyticsRoomName, self, other, {&room});
  QJRValue text = Call(s_analyticsStringReplace, self, other, {&name, &prefix, &nothing});
  if (roomIndex != kQuibbBattleRoom && roomIndex != kAnalyticsPlanningRoom) return Return(result, text);
  frame.Line(2);
  const std::string turn = Text(self, other, Global(s_analyticsTurno));
  return Return(result, StringValue(Text(self, other, text) + "_turno_" + turn));
}

// error_net_conexao(): whether the HTTP result being handled reports one of
// the connection failures, compared whole. Outside an HTTP event there is
// no result, and so no failure.
RValue& kzl_Script_error_net_conexao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_error_net_conexao", 1);
  QJRValue map = s_analyticsAsyncLoad.Get(self), mapType(kAnalyticsDsTypeMap);
  if (!Call(s_analyticsDsExists, self, other, {&map, &mapType}).asBool())
    return Return(result, QJRValue(false));
  QJRValue key("result");
  const QJRValue answer = Call(s_analyticsMapFind, self, other, {&map, &key});
  bool failure = false;
  if (answer.Kind() == VALUE_STRING) {
    const std::string text = Text(self, other, answer);
    for (const char* known : kAnalyticsConnectionFailures) failure = failure || text == known;
  }
  return Return(result, QJRValue(failure));
}

RValue& kzl_GlobalScript_scr_data_analytics(CInstance* self, CInstance* other, RValue& result, int,
                                            RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_data_analytics", 1);
  SetGlobal(data_analytics::kPartidaDados, QJRValue(""));
  SetGlobal(data_analytics::kPartidaStep, QJRValue(0.0));
  SetGlobal(data_analytics::kAutoplay, QJRValue(true));
  SetGlobal(data_analytics::kAutoplaySpeed, QJRValue(2.0));
  SetGlobal(data_analytics::kPlayerStep, QJRValue(1.0));
  SetGlobal(data_analytics::kPlayerLastStep, QJRValue(200.0));
  SetGlobal(data_analytics::kViewArrayDados, NewArray(self, other, 0));
  frame.Line(2);
  BindGlobalFunction(self, s_analyticsNewStep, kzl_Script_data_analytics_new_step_partida);
  BindGlobalFunction(self, s_analyticsNewEvent, kzl_Script_data_analytics_new_event);
  BindGlobalFunction(self, s_analyticsSavePartida, kzl_Script_data_analytics_save_new_partida);
  BindGlobalFunction(self, s_analyticsUpload, kzl_Script_data_analytics_partida_upload);
  BindGlobalFunction(self, s_analyticsCreateView, kzl_Script_data_analytics_create_view_partida);
  BindGlobalFunction(self, s_analyticsLoginGetId, kzl_Script_Login_get_ID);
  BindGlobalFunction(self, s_analyticsLevelAtual, kzl_Script_level_atual);
  BindGlobalFunction(self, s_analyticsLevelAtualString, kzl_Script_level_atual_string);
  BindGlobalFunction(self, s_analyticsErrorNetConexao, kzl_Script_error_net_conexao);
  return result;
}
