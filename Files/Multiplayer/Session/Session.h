// The session library's front door. A Session holds at most one backend,
// chosen by a start operation; every other operation forwards to it and,
// without one, answers NoSession (get_last_confirmed_frame: -1).
//
// A frame, as the game drives it: idle(); add_local_input for the local
// player; synchronize_input, and on Ok simulate one frame with those inputs;
// advance_frame(). During a rollback the library calls the listener's
// advance_frame once per frame, and the listener repeats the last two steps.
#pragma once

#include <memory>

#include "Files/Multiplayer/Session/Backend.h"
#include "Files/Multiplayer/Session/SessionListener.h"
#include "Files/Multiplayer/Session/SessionTypes.h"

namespace rollback_session {

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // One local player, no prediction, no network. `game` is accepted and
  // ignored by every start operation.
  SessionResult start_singleplayer(SessionListener* listener, bool manual_start, bool use_prefs);
  // One machine that re-simulates every frame and compares checksums.
  SessionResult start_synctest(SessionListener* listener, const char* game, int num_players, int input_size,
                               bool manual_start, bool use_prefs);
  // Up to four players and their spectators, all traffic through the relay
  // at `relay_address` (a host text) and `relay_port`; `relay_session_id`
  // names the game towards the relay. An address that does not parse is
  // logged and the session goes on without a relay. Answers the result of
  // handing the player token to the backend.
  SessionResult start_relay(SessionListener* listener, const char* game, int input_size,
                            unsigned relay_session_id, const char* relay_address, unsigned short relay_port,
                            long long relay_value, const char* player_token, bool manual_start,
                            bool use_prefs);

  SessionResult add_player(Player& player, int& queue);
  SessionResult add_local_input(int queue, void* values, int size);
  SessionResult synchronize_input(void* values, int size, int& disconnect_flags);
  SessionResult advance_frame();
  // Polls the backend, then refreshes the statistics; answers the poll's result.
  SessionResult idle();
  SessionResult disconnect_player(int queue);
  SessionResult get_network_stats(int queue, NetworkStats& stats);
  SessionResult set_frame_delay(int frames);
  SessionResult set_disconnect_timeout(int ms);
  SessionResult set_disconnect_notify_start(int ms);
  SessionResult set_report_checksum(bool report);
  SessionResult use_random_input(bool random);
  SessionResult sync_on_frame(bool reset);
  int get_last_confirmed_frame();
  SessionResult start_game();
  SessionResult send_chat_message(const char* text, int recipient);
  SessionResult set_player_prefs(char* data, unsigned size);
  SessionResult set_player_prefs(char* data, unsigned size, unsigned queue);
  SessionResult set_extra_network_latency(int ms);
  // Detaches the backend, then destroys it.
  SessionResult close();

  Stats& stats() { return _stats; }

 protected:
  // Installs a newly made backend, then destroys the previous one, so the
  // old backend's tear-down already sees the new one in place.
  void Install(std::unique_ptr<Backend> backend);

 private:
  std::unique_ptr<Backend> _backend;
  Stats _stats;
};

}  // namespace rollback_session
