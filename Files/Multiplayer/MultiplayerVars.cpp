/*
 * Holds the globals of a rollback game and takes them back to idle. Both resets close and delete
 * the session before they touch the fields. reset_game_state then keeps the configuration, while
 * MultiplayerVars_ResetAll replaces the whole record. Changes to event_param go through
 * SetEventParam, which pairs the pointer with its collector registration.
 */
#include "Files/Multiplayer/MultiplayerVars.h"

#include "Files/Base/Console.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Step/Step.h"

namespace Rollback {

MultiplayerVars multiplayerVars;
rollback_session::Session* multiplayer = nullptr;
int64_t timesync_sleep_until = 0;
const std::string status_interrupted = "INTERRUPTED";
const std::string status_resumed = "RESUMED";
const std::string status_disconnected = "DISCONNECTED";

void MultiplayerVars::ResetGameFields() {
  // The defaults come from the member initialisers in the header. A new per-game field must be
  // copied here too, or its value carries over into the next game.
  const MultiplayerVars fresh;
  create_players_pending = fresh.create_players_pending;
  started_event_sent = fresh.started_event_sent;
  game_created = fresh.game_created;
  leave_requested = fresh.leave_requested;
  connected = fresh.connected;
  game_running = fresh.game_running;
  late_joined = fresh.late_joined;
  num_players = fresh.num_players;
  player_instances.clear();
  player_info.clear();
  player_id = fresh.player_id;
  random_seed = fresh.random_seed;
  session_type = fresh.session_type;
  use_player_prefs = fresh.use_player_prefs;
  local_prefs = PlayerPref{};
  player_prefs.clear();
  current_frame = fresh.current_frame;
  event_id = fresh.event_id;
  SetEventParam(nullptr);
}

void SetEventParam(QJObjectBase* param) {
  // Setting the current struct again must not drop and renew its registration.
  if (multiplayerVars.event_param == param) return;
  if (multiplayerVars.event_param != nullptr) RemoveGlobalObject(multiplayerVars.event_param);
  multiplayerVars.event_param = param;
  if (param != nullptr) AddGlobalObject(param);
}

void should_leave_game() {
  multiplayerVars.leave_requested = true;
  multiplayerVars.game_running = false;
}

void reset_game_state() {
  dbg_csol->Output("Resetting the game state\n");
  if (multiplayer != nullptr) {
    multiplayer->close();
    delete multiplayer;
    multiplayer = nullptr;
  }
  multiplayerVars.ResetGameFields();
  SetStepFunction(nullptr);
  SetInRollbackMultiplayer(false);
}

void show_message_in_runner(const char*, ...) {}
void report_status(const char*) {}
void Multiplayer_UpdateStats() {}

void MultiplayerVars_ResetAll() {
  if (multiplayer != nullptr) {
    multiplayer->close();
    delete multiplayer;
    multiplayer = nullptr;
  }
  // Must come before the assignment below, which would overwrite the pointer and leave the old
  // struct registered as a global object.
  SetEventParam(nullptr);
  multiplayerVars = MultiplayerVars{};
  timesync_sleep_until = 0;
}

}  // namespace Rollback
