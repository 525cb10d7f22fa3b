// The rollback built-ins scripts use to set up, create, join and leave a
// rollback game and to read each frame's inputs and the players' identity,
// and the six rollback_* variables. On this platform a script makes only
// single-player and sync-test games; online games are refused.
#pragma once

#include <string>

class CInstance;
struct RValue;

namespace Rollback {

// Registers the twenty built-ins in their fixed order and serves the six
// variables (they are registered with the other built-in variables).
void InitMultiplayerFunctions();
void InstallMultiplayerVariables();

// The value of the first command-line parameter (after the program's path)
// that begins with `key` and holds "=": the text after the first "=". Empty
// when none does.
std::string GetParameterByKey(const std::string& key);

// The API and front-end hosts of each environment, and the ones in use.
extern const std::string test_api_env;
extern const std::string test_fe_env;
extern const std::string stage_api_env;
extern const std::string stage_fe_env;
extern const std::string prod_api_env;
extern const std::string prod_fe_env;
extern std::string api_env;
extern std::string frontend_env;

}  // namespace Rollback

#define ROLLBACK_BUILTIN(name) \
  void name(RValue& result, CInstance* self, CInstance* other, int count, RValue* args)

ROLLBACK_BUILTIN(F_RollbackUseManualStart);
ROLLBACK_BUILTIN(F_RollbackUseLateJoin);
ROLLBACK_BUILTIN(F_RollbackChat);
ROLLBACK_BUILTIN(F_RollbackUsePlayerPrefs);
ROLLBACK_BUILTIN(F_RollbackSetPlayerPrefs);
ROLLBACK_BUILTIN(F_RollbackGetPlayerPrefs);
ROLLBACK_BUILTIN(F_RollbackDefinePlayer);
ROLLBACK_BUILTIN(F_RollbackDefineInput);
ROLLBACK_BUILTIN(F_RollbackDefineMockInput);
ROLLBACK_BUILTIN(F_RollbackDefineInputFrameDelay);
ROLLBACK_BUILTIN(F_RollbackDefineExtraNetworkLatency);
ROLLBACK_BUILTIN(F_RollbackCreateGame);
ROLLBACK_BUILTIN(F_RollbackJoinGame);
ROLLBACK_BUILTIN(F_RollbackStartGame);
ROLLBACK_BUILTIN(F_RollbackLeaveGame);
ROLLBACK_BUILTIN(F_RollbackGetInput);
ROLLBACK_BUILTIN(F_RollbackGetInfo);
ROLLBACK_BUILTIN(F_RollbackUseRandomInput);
ROLLBACK_BUILTIN(F_RollbackDisplayEvents);
ROLLBACK_BUILTIN(F_RollbackSyncOnFrame);

#undef ROLLBACK_BUILTIN
