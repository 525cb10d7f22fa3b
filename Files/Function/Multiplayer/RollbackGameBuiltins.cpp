// The rollback built-ins that create, join, start and leave a game, and
// those that read a running game's players.
#include "Files/Base/Console.h"
#include "Files/Base/QJRandom.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Multiplayer/RollbackArguments.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/InputPolling.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Step/Step.h"
#include "Files/Variable/VariableAccess.h"

using namespace Rollback;

namespace {

constexpr char kSinglePlayerText[] = "Starting in single player mode.";
constexpr char kSyncTestText[] = "Starting in local synctest mode, all events will fire twice.";

void Announce(const char* text) {
  dbg_csol->Output("%s\n", text);
  if (multiplayerVars.display_events) show_message_in_runner("%s", text);
}

// Adds the player to the session and hands it the preferences set before
// the game; false after raising the error when the session refuses them.
bool AddPlayer(int index, bool local, bool withQueue) {
  rollback_session::Player player;
  player.player_type = local ? rollback_session::PlayerLocal : rollback_session::PlayerRemote;
  player.player_num = index + 1;
  int queue = 0;
  multiplayer->add_player(player, queue);
  PlayerPref& prefs = multiplayerVars.local_prefs;
  if (!prefs.valid) return true;
  const rollback_session::SessionResult set =
      withQueue ? multiplayer->set_player_prefs(reinterpret_cast<char*>(prefs.data), prefs.size,
                                                static_cast<unsigned>(index))
                : multiplayer->set_player_prefs(reinterpret_cast<char*>(prefs.data), prefs.size);
  if (set == rollback_session::Ok) return true;
  QJError("rollback_create_game failed to set the default player preferences.");
  return false;
}

// The player a read is about: the argument, or the caller's player_id.
void PlayerOfCall(const char* name, CInstance* self, int count, RValue* args, int& player) {
  if (count > 0 && args[0].Kind() != VALUE_UNSET) {
    player = QJGetInt32(args, 0);
    return;
  }
  const RValue* own = self != nullptr ? AsObject(self)->FindValue("player_id") : nullptr;
  if (own == nullptr || own->Kind() == VALUE_UNSET || own->Kind() == VALUE_UNDEFINED) {
    QJError("Could not find player_id on this instance, you need to pass it in to %s().", name);
    player = 0;  // while errors are suppressed
    return;
  }
  RValue copy = *own;
  const double number = QJGetReal(&copy, 0);
  player = number > -2147483648.0 && number < 2147483648.0 ? static_cast<int>(number) : -1;
}

void SetObjectResult(RValue& result, QJObjectBase* object) {
  FREE_RValue(&result);
  if (object != nullptr) {
    RValue_SetObject(&result, object);
  } else {
    RValue_SetUndefined(&result);
  }
}

}  // namespace

void Rollback::MarkGameCreated() {
  g_enableManagedObjects = true;
  Runner_StartRollbackMultiplayerGame();
  multiplayerVars.game_created = true;
  g_randomSeedGuard = true;
}

// The player count, the online refusal, an existing game and the input
// size are checked before anything changes: a refused call leaves the configuration open and
// random seeding allowed, so the script can correct itself.
void F_RollbackCreateGame(RValue&, CInstance* self, CInstance*, int count, RValue* args) {
  const int players = count > 0 ? QJGetInt32(args, 0) : 0;
  if (players < 1 || players > 4) {
    QJError("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", players);
    return;
  }
  const bool syncTest = count < 2 || QJGetBool(args, 1);
  const int32_t type = syncTest ? kSyncTest : players == 1 ? kSinglePlayer : kOnline;
  if (type == kOnline) {
    QJError("Multiplayer rollback is only supported in the pomelox target.");
    return;
  }
  // A second game would take the place of the running one's session, which
  // nothing could end any more.
  if (multiplayer != nullptr) {
    QJError("rollback_create_game cannot create a game while one exists; call rollback_leave_game first.");
    return;
  }

  // The session keeps at most kGameInputMaxBytes of input per player and
  // stops the program on anything else.
  MakeDefaultInputDefinition();
  const int inputSize = GetInputSize();
  if (inputSize < 1 || inputSize > rollback_session::kGameInputMaxBytes) {
    QJError("rollback_create_game, the input definition takes %d bytes per player but must take 1 to %d.",
            inputSize, rollback_session::kGameInputMaxBytes);
    return;
  }

  MarkGameCreated();
  if (self != nullptr && !self->Is(INSTANCE_MANAGED))
    dbg_csol->Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
  // "game" and "track" (and the game id argument) name an online game; the
  // session types here have no use for them.
  const std::string api = GetParameterByKey("api_env");
  const std::string frontend = GetParameterByKey("frontend_env");
  if (!api.empty()) api_env = api;
  if (!frontend.empty()) frontend_env = frontend;

  MultiplayerVars& vars = multiplayerVars;
  vars.num_players = players;
  vars.session_type = type;
  if (type == kSinglePlayer) {
    Announce(kSinglePlayerText);
    multiplayer = new rollback_session::Session();
    multiplayer->start_singleplayer(multiplayerGetSessionListener(), vars.use_manual_start,
                                    vars.use_player_prefs);
    SetStepFunction(Multiplayer_Step);
    vars.player_id = 0;
    set_player_info(0, false);
    AddPlayer(0, true, false);
    return;
  }
  Announce(kSyncTestText);
  multiplayer = new rollback_session::Session();
  multiplayer->start_synctest(multiplayerGetSessionListener(), "kazmer", players, GetInputSize(),
                              vars.use_manual_start, vars.use_player_prefs);
  multiplayer->use_random_input(vars.use_random_input);
  SetStepFunction(Multiplayer_Step);
  SetInRollbackMultiplayer(true);
  vars.player_id = 0;
  for (int i = 0; i < players; ++i) {
    set_player_info(static_cast<unsigned>(i), i != 0);
    if (!AddPlayer(i, i == 0, true)) return;
  }
}

void F_RollbackJoinGame(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetBoolResult(result, false);
  MarkGameCreated();
  dbg_csol->Output("Warning: You can only join multiplayer games in the pomelox target.\n");
}

void F_RollbackStartGame(RValue&, CInstance*, CInstance*, int, RValue*) {
  if (multiplayer != nullptr && !multiplayerVars.game_running) multiplayer->start_game();
}

void F_RollbackLeaveGame(RValue&, CInstance*, CInstance*, int, RValue*) {
  g_enableManagedObjects = false;
  Runner_EndRollbackMultiplayerGame();
  should_leave_game();
}

void F_RollbackGetInput(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  if (!multiplayerVars.game_running) {
    QJError("Do not read player input before the game has started. Call to rollback_get_input().");
    return;
  }
  int player = 0;
  PlayerOfCall("rollback_get_input", self, count, args, player);
  SetObjectResult(result, CreateInputStruct(player, multiplayerVars.session_type == kSyncTest));
}

void F_RollbackGetInfo(RValue& result, CInstance* self, CInstance*, int count, RValue* args) {
  if (!multiplayerVars.game_running) {
    QJError("Do not read player info before the game has started. Call to rollback_get_info().");
    return;
  }
  int player = 0;
  PlayerOfCall("rollback_get_info", self, count, args, player);
  SetObjectResult(result, CreateInfoStruct(player));
}

void F_RollbackSyncOnFrame(RValue& result, CInstance*, CInstance*, int, RValue*) {
  if (multiplayer == nullptr) {
    SetBoolResult(result, false);
    return;
  }
  const rollback_session::SessionResult synced = multiplayer->sync_on_frame(false);
  multiplayerVars.sync_requested = false;
  SetBoolResult(result, synced == rollback_session::Ok);
}
