// The engine side's shared state of a rollback game: the one MultiplayerVars
// record, the per-player records, the running session and the time-sync
// wait. reset_game_state brings a finished game back to idle: the session
// goes, the per-game fields take their first values again (the
// configuration made before a game stays), the default frame step returns.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Files/Base/QJRandom.h"

class QJObjectBase;

namespace rollback_session {
class Session;
class SessionListener;
}  // namespace rollback_session

namespace Rollback {

enum SessionType : int32_t { kSinglePlayer = 0, kSyncTest = 1, kOnline = 2, kNoSession = 3 };

struct PlayerInfo {
  std::string name;
  std::string avatar_url;
  int64_t avatar_sprite = -1;
  std::string status;
  bool is_guest = false;
  std::string user_id;
};

// A player's preferences: one script value in the saved-state value form.
struct PlayerPref {
  uint32_t size = 0;
  bool valid = false;
  unsigned char data[800] = {};
};

struct MultiplayerVars {
  bool create_players_pending = true;
  bool started_event_sent = false;
  bool game_created = false;
  bool leave_requested = false;
  bool connected = false;
  bool game_running = false;
  bool late_joined = false;
  int32_t num_players = 0;
  std::map<int32_t, int32_t> player_instances;  // player -> instance id, -1 while none
  std::map<int32_t, PlayerInfo> player_info;
  int32_t player_id = -1;
  int32_t frame_delay = -1;
  int32_t extra_network_latency = 0;
  uint32_t random_seed = 0;
  int32_t player_object = -1;
  std::string player_layer;  // empty: "Instances"
  int32_t session_type = kNoSession;
  bool display_events = true;
  bool use_random_input = true;
  bool use_manual_start = false;
  bool use_late_join = false;
  bool use_player_prefs = false;
  PlayerPref local_prefs;
  std::map<int32_t, PlayerPref> player_prefs;
  bool sync_requested = false;
  int64_t current_frame = 0;
  int64_t event_id = 0;
  QJObjectBase* event_param = nullptr;
  RndState game_rnd_state{};

  // The fields a finished game gives back; the configuration stays.
  void ResetGameFields();
};

extern MultiplayerVars multiplayerVars;
// The running session (null when none); owned.
extern rollback_session::Session* multiplayer;
// Microseconds on the Timing_Time clock until which the frame step waits; 0: no wait.
extern int64_t timesync_sleep_until;
extern const std::string status_interrupted;
extern const std::string status_resumed;
extern const std::string status_disconnected;

rollback_session::SessionListener* multiplayerGetSessionListener();
// Replaces event_param, keeping the struct alive for the collector while it
// is the current one (scripts read it after the event through
// rollback_event_param).
void SetEventParam(QJObjectBase* param);
// Asks for the game to end at the start of the next frame step.
void should_leave_game();
// The session and the per-game state go; the default frame step returns.
// Leaves g_enableManagedObjects and the runner's game-end call to the caller.
void reset_game_state();

// On-screen hooks: nothing on this platform.
void show_message_in_runner(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report_status(const char* status);
void Multiplayer_UpdateStats();

// Everything back to the program-start state (tests).
void MultiplayerVars_ResetAll();

}  // namespace Rollback
