// The six read-only rollback_* variables and the command-line lookup the API
// host comes from.
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Variable/BuiltInVariables.h"

namespace Rollback {

// Hosts of the environments; scripts see the one in use through
// rollback_api_server (nothing on this platform connects to them).
const std::string test_api_env = "api.test.rollback.example";
const std::string test_fe_env = "play.test.rollback.example";
const std::string stage_api_env = "api.stage.rollback.example";
const std::string stage_fe_env = "play.stage.rollback.example";
const std::string prod_api_env = "api.rollback.example";
const std::string prod_fe_env = "play.rollback.example";
// These two start as copies of the production hosts, so they must stay below them: strings in one
// source file are constructed in the order they are defined. rollback_create_game overwrites them
// when the command line names other hosts.
std::string api_env = prod_api_env;
std::string frontend_env = prod_fe_env;

std::string GetParameterByKey(const std::string& key) {
  const std::vector<std::string>& parameters = File_Arguments();
  // Starts at 1 because entry 0 is the program's path.
  for (size_t i = 1; i < parameters.size(); ++i) {
    const std::string& parameter = parameters[i];
    // Only the beginning is compared, so the key "api_env" also accepts "api_environment=x", while
    // "-api_env=x" is passed over. The first parameter that fits wins.
    if (parameter.compare(0, key.size(), key) != 0) continue;
    const size_t equals = parameter.find('=');
    if (equals == std::string::npos) continue;
    // Later equals signs stay in the value: "api_env=a=b" gives "a=b". "api_env=" gives an empty
    // text, which callers cannot tell from a missing parameter.
    return parameter.substr(equals + 1);
  }
  return std::string();
}

namespace {

void SetInt64(RValue* value, int64_t number) {
  // The old content is released first, since the slot may hold a value that owns memory.
  FREE_RValue(value);
  RValue_SetInt64(value, number);
}

bool GV_RollbackCurrentFrame(CInstance*, int, RValue* value) {
  SetInt64(value, multiplayerVars.current_frame);
  return true;
}

bool GV_RollbackConfirmedFrame(CInstance*, int, RValue* value) {
  // Without a session there is no confirmed frame, and scripts read -1.
  SetInt64(value, multiplayer != nullptr ? multiplayer->get_last_confirmed_frame() : -1);
  return true;
}

bool GV_RollbackEventId(CInstance*, int, RValue* value) {
  SetInt64(value, multiplayerVars.event_id);
  return true;
}

// Undefined before the first event (there is no struct to give yet).
bool GV_RollbackEventParam(CInstance*, int, RValue* value) {
  FREE_RValue(value);
  if (multiplayerVars.event_param != nullptr) {
    RValue_SetObject(value, multiplayerVars.event_param);
  } else {
    RValue_SetUndefined(value);
  }
  return true;
}

bool GV_RollbackGameRunning(CInstance*, int, RValue* value) {
  FREE_RValue(value);
  RValue_SetBool(value, multiplayerVars.game_running);
  return true;
}

bool GV_RollbackApiServer(CInstance*, int, RValue* value) {
  const std::string given = GetParameterByKey("api_env");
  SetStringResult(*value, "https://" + (given.empty() ? api_env : given));
  return true;
}

}  // namespace

void InstallMultiplayerVariables() {
  // Each name is bound to a getter alone, so its value is worked out at the moment a script reads
  // it.
  Variable_BuiltIn_Replace("rollback_current_frame", GV_RollbackCurrentFrame, nullptr);
  Variable_BuiltIn_Replace("rollback_confirmed_frame", GV_RollbackConfirmedFrame, nullptr);
  Variable_BuiltIn_Replace("rollback_event_id", GV_RollbackEventId, nullptr);
  Variable_BuiltIn_Replace("rollback_event_param", GV_RollbackEventParam, nullptr);
  Variable_BuiltIn_Replace("rollback_game_running", GV_RollbackGameRunning, nullptr);
  Variable_BuiltIn_Replace("rollback_api_server", GV_RollbackApiServer, nullptr);
}

}  // namespace Rollback
