// The rollback built-ins that configure a game: those that belong before the
// game is created, the preferences, and the settings allowed at any time.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Multiplayer/RollbackArguments.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/PlayerPrefs.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Variable/VariableAccess.h"

namespace Rollback {

// The flag is set by MarkGameCreated, which rollback_join_game also runs, so joining closes the
// setup calls even though it makes no session.
bool RefusedAfterCreation(const char* name) {
  if (!multiplayerVars.game_created) return false;
  QJError("%s must be called before rollback_create_game and rollback_join_game.", name);
  return true;
}

}  // namespace Rollback

using namespace Rollback;

namespace {

// An argument passed as unset counts as missing, so the caller falls back to its default. The
// count is compared first, which keeps the read inside the arguments.
bool Given(int count, RValue* args, int index) { return count > index && args[index].Kind() != VALUE_UNSET; }

// The definition argument: a struct as it is, an instance by its id; null
// (the call then does nothing) for any other kind or an id that names nothing.
QJObjectBase* DefinitionOf(RValue& value) {
  switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return Instance_FindByNumber(QJGetInt64(&value, 0));
    case VALUE_OBJECT:
      return value.pObj;
    case VALUE_REF: {
      // A reference packs its type and its index into one 64-bit value. Only instance and object
      // references are looked up; a buffer reference, for example, gives null even if its index
      // matches an instance.
      const uint32_t type = RefTypeOf(value.v64);
      if (type == REFTYPE_INSTANCE || type == REFTYPE_OBJECT)
        return Instance_FindByNumber(RefIndexOf(value.v64));
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// Raises the size refusal when the value does not fit a preference record.
bool MakePrefsOrRefuse(const char* name, RValue* value, PlayerPref& pref) {
  // The record may be used only after true; on false the callers drop it and keep the preferences
  // they had.
  if (MakePlayerPref(value, pref)) return true;
  QJError("%s: the preferences must be a value that stores in at most %d bytes.", name,
          static_cast<int>(sizeof pref.data));
  return false;
}

}  // namespace

void F_RollbackUseManualStart(RValue&, CInstance*, CInstance*, int, RValue*) {
  // rollback_create_game passes this flag to the session as it starts, so a later change would not
  // reach that session.
  if (RefusedAfterCreation("rollback_use_manual_start")) return;
  multiplayerVars.use_manual_start = true;
}

void F_RollbackUseLateJoin(RValue&, CInstance*, CInstance*, int, RValue*) {
  if (RefusedAfterCreation("rollback_use_late_join")) return;
  multiplayerVars.use_late_join = true;
}

// The session types of this platform have no chat: the message goes nowhere.
void F_RollbackChat(RValue&, CInstance*, CInstance*, int, RValue*) {
  if (OnlineNotConnected())
    QJError(
        "Could not call rollback_chat before fully connected to the game. Try waiting for the "
        "rollback_game_info "
        "event.");
}

void F_RollbackUsePlayerPrefs(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (RefusedAfterCreation("rollback_use_player_prefs")) return;
  // Turned on before the value is looked at: a call without a value, or with one that is too
  // large, still enables preferences.
  multiplayerVars.use_player_prefs = true;
  if (count < 1) return;
  PlayerPref pref;
  // The record is built in a local first, so a refused value leaves the earlier local_prefs whole.
  // AddPlayer later hands local_prefs to the session for each player it adds.
  if (MakePrefsOrRefuse("rollback_use_player_prefs", &args[0], pref)) multiplayerVars.local_prefs = pref;
}

void F_RollbackSetPlayerPrefs(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (!multiplayerVars.use_player_prefs)
    QJError("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
  // Preferences are fixed once the game runs; between creation and start they can still be
  // replaced.
  if (multiplayerVars.game_running) {
    QJError("rollback_set_player_prefs has to be called before rollback_start_game.");
    return;
  }
  // A call without arguments stores undefined as the preferences instead of reading past the
  // arguments.
  RValue undefined;
  RValue_SetUndefined(&undefined);
  PlayerPref pref;
  if (!MakePrefsOrRefuse("rollback_set_player_prefs", count > 0 ? &args[0] : &undefined, pref)) return;
  // With no session to take it, the value waits in local_prefs until AddPlayer passes it on at
  // creation. An online game that is still connecting keeps it there too, although its session
  // exists.
  if (OnlineNotConnected() || multiplayer == nullptr) {
    multiplayerVars.local_prefs = pref;
    return;
  }
  if (multiplayer->set_player_prefs(reinterpret_cast<char*>(pref.data), pref.size) != rollback_session::Ok)
    QJError("rollback_set_player_prefs failed to set the preferences.");
}

void F_RollbackGetPlayerPrefs(RValue& result, CInstance*, CInstance*, int count, RValue* args) {
  if (!multiplayerVars.use_player_prefs)
    QJError("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
  const int player = Given(count, args, 0) ? QJGetInt32(args, 0) : multiplayerVars.player_id;
  const PlayerPref* pref = nullptr;
  // While an online game connects, the local player's own preferences are read from local_prefs,
  // where rollback_set_player_prefs puts them in that state. Other players, and other states, go
  // through the player_prefs map.
  if (OnlineNotConnected() && player == multiplayerVars.player_id && multiplayerVars.local_prefs.valid) {
    pref = &multiplayerVars.local_prefs;
  } else {
    // Looked up with find, since indexing the map would add an empty record for any player number
    // a script asks about.
    auto found = multiplayerVars.player_prefs.find(player);
    if (found != multiplayerVars.player_prefs.end() && found->second.valid) pref = &found->second;
  }
  FREE_RValue(&result);
  if (pref != nullptr) {
    result = PlayerPrefToRValue(*pref);
  } else {
    RValue_SetUndefined(&result);
  }
}

void F_RollbackDefinePlayer(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  const int object = count > 0 ? QJGetInt32(args, 0) : -1;
  // Naming the same object again after creation is accepted, so code that runs twice does no harm:
  // with object 5 defined, a second call with 5 passes and may still change the layer, while 6
  // raises the error and changes nothing.
  if (multiplayerVars.game_created && object != multiplayerVars.player_object) {
    RefusedAfterCreation("rollback_define_player");
    return;
  }
  // Any other kind of second argument leaves the layer as it was.
  if (count > 1 && args[1].Kind() == VALUE_STRING) multiplayerVars.player_layer = QJGetString(args, 1);
  multiplayerVars.player_object = object;
}

void F_RollbackDefineInput(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (RefusedAfterCreation("rollback_define_input")) return;
  QJObjectBase* definition = count > 0 ? DefinitionOf(args[0]) : nullptr;
  // An argument that names no struct or instance keeps the definition already in place.
  if (definition != nullptr) SetInputDefinition(definition);
}

void F_RollbackDefineMockInput(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (RefusedAfterCreation("rollback_define_mock_input")) return;
  // The player comes first and the definition second. Requiring two arguments here also covers the
  // read of the first one below.
  QJObjectBase* definition = count > 1 ? DefinitionOf(args[1]) : nullptr;
  if (definition == nullptr) return;
  // Truncated; a player index no int holds is refused by the definition as
  // out of range.
  const double player = QJGetReal(args, 0);
  // The range is tested before the cast because converting a double that int cannot hold is
  // undefined in C++. 2.9 becomes 2, 1e10 becomes -1, and NaN fails both comparisons and becomes
  // -1 as well.
  SetMockInputDefinition(player > -2147483648.0 && player < 2147483648.0 ? static_cast<int>(player) : -1,
                         definition);
}

void F_RollbackDefineInputFrameDelay(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (count < 1) return;
  // Stored whether or not a session exists, and passed straight on when one does, so the delay can
  // be changed during a game.
  multiplayerVars.frame_delay = QJGetInt32(args, 0);
  if (multiplayer != nullptr) multiplayer->set_frame_delay(multiplayerVars.frame_delay);
}

void F_RollbackDefineExtraNetworkLatency(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (count < 1) return;
  multiplayerVars.extra_network_latency = QJGetInt32(args, 0);
  if (multiplayer != nullptr) multiplayer->set_extra_network_latency(multiplayerVars.extra_network_latency);
}

void F_RollbackUseRandomInput(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  if (count < 1) return;
  // Sync-test creation passes the stored flag to its new session; single-player creation does not,
  // so there the flag reaches the session only through a call made after creation.
  multiplayerVars.use_random_input = QJGetBool(args, 0);
  if (multiplayer != nullptr) multiplayer->use_random_input(multiplayerVars.use_random_input);
}

void F_RollbackDisplayEvents(RValue&, CInstance*, CInstance*, int count, RValue* args) {
  // Without an argument the display is turned on. Creation checks this flag when it announces the
  // mode, so the call has to come first for that message to be shown in the runner.
  multiplayerVars.display_events = count > 0 ? QJGetBool(args, 0) : true;
}
