// The match log of scr_data_analytics: the step and event lines appended to
// da_partida_dados, and the two functions the game leaves without effect.
// The player and the enemy are obj_player_peleja and obj_inimigo (the
// game's own names for them are bound to nothing).
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "game/code/feedback/DataAnalytics.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kLogEnemyReach = 1000;

QJBuiltin s_logAssetGetIndex("asset_get_index");
QJBuiltin s_logInstanceNumber("instance_number");
QJBuiltin s_logInstanceFind("instance_find");
QJBuiltin s_logPointDistance("point_distance");
QJBuiltinVariable s_logX("x");
QJBuiltinVariable s_logY("y");
QJBuiltinVariable s_logFps("fps");
QJBuiltinVariable s_logFpsReal("fps_real");

QJMemberName s_logStringInt("string_int");

double LogObject(CInstance* self, CInstance* other, const char* name, double& cached) {
  if (cached < 0) {
    QJRValue asset(name);
    cached = Call(s_logAssetGetIndex, self, other, {&asset}).asReal();
  }
  return cached;
}

std::vector<CInstance*> LogInstances(CInstance* self, CInstance* other, double object) {
  std::vector<CInstance*> found;
  if (object < 0) return found;
  QJRValue index(object);
  const int count = Call(s_logInstanceNumber, self, other, {&index}).asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue n{double(i)};
    CInstance* instance = CInstance::Find(Call(s_logInstanceFind, self, other, {&index, &n}).asInt32());
    if (instance != nullptr) found.push_back(instance);
  }
  return found;
}

std::string LogInt(CInstance* self, CInstance* other, QJRValue value) {
  return Text(self, other, CallGlobal(self, other, s_logStringInt, {&value}));
}

std::string LogField(CInstance* self, CInstance* other, const char* tag, CInstance* at) {
  return std::string(tag) + "|" + LogInt(self, other, s_logX.Get(at)) + "|" +
         LogInt(self, other, s_logY.Get(at)) + "*";
}

std::string LogPositions(CInstance* self, CInstance* other, const std::vector<CInstance*>& players) {
  std::string fields;
  for (CInstance* player : players) fields += LogField(self, other, "M", player);
  return fields;
}

std::string LogFrameRate(CInstance* self, CInstance* other) {
  return std::string("FPS|") + LogInt(self, other, s_logFps.Get(self)) + "|" +
         LogInt(self, other, s_logFpsReal.Get(self)) + "*";
}

std::string LogStep(CInstance* self, CInstance* other) {
  return Text(self, other, Global(data_analytics::kPartidaStep));
}

void LogAppend(const std::string& line) {
  const QJRValue log = Global(data_analytics::kPartidaDados);
  const std::string before = log.Kind() == VALUE_STRING ? RValue_StringText(&log) : "";
  SetGlobal(data_analytics::kPartidaDados, StringValue(before + line + "\n"));
}

}  // namespace

// data_analytics_new_step_partida(): a step line with every player's
// position and the enemies nearer than 1000 to the first player, unless it
// would hold neither. Enemies are measured from the first player, so with
// no player none is written.
RValue& kzl_Script_data_analytics_new_step_partida(CInstance* self, CInstance* other, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_Script_data_analytics_new_step_partida", 1);
  static double playerObject = -1, enemyObject = -1;
  const std::string head = std::string("s") + LogStep(self, other) + "*";
  const std::vector<CInstance*> players =
      LogInstances(self, other, LogObject(self, other, data_analytics::kPlayerObject, playerObject));
  std::string line = head + LogPositions(self, other, players);
  frame.Line(3);
  if (!players.empty()) {
    QJRValue px = s_logX.Get(players.front()), py = s_logY.Get(players.front());
    for (CInstance* enemy :
         LogInstances(self, other, LogObject(self, other, data_analytics::kEnemyObject, enemyObject))) {
      QJRValue ex = s_logX.Get(enemy), ey = s_logY.Get(enemy);
      if (Call(s_logPointDistance, self, other, {&ex, &ey, &px, &py}).asReal() < kLogEnemyReach)
        line += LogField(self, other, "ITP1", enemy);
    }
  }
  frame.Line(4);
  if (line != head) LogAppend(line + LogFrameRate(self, other));
  return ReturnUndefined(result);
}

// data_analytics_new_event(evento): an event line, always appended.
RValue& kzl_Script_data_analytics_new_event(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_data_analytics_new_event", 1);
  static double playerObject = -1;
  const std::string evento = Text(self, other, ArgumentOr(argc, args, 0, QJRValue("")));
  std::string line = std::string("e") + LogStep(self, other) + "*" + evento + "*";
  line += LogPositions(
      self, other,
      LogInstances(self, other, LogObject(self, other, data_analytics::kPlayerObject, playerObject)));
  LogAppend(line + LogFrameRate(self, other));
  return ReturnUndefined(result);
}

// Nothing leaves the game: the match is neither kept nor uploaded.
RValue& kzl_Script_data_analytics_save_new_partida(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}
RValue& kzl_Script_data_analytics_partida_upload(CInstance*, CInstance*, RValue& result, int, RValue**) {
  return ReturnUndefined(result);
}
