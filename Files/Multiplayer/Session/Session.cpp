/*
 * Routes the game's calls to whichever backend is installed. A start operation builds one and puts
 * it in place of any earlier one; the other operations test the pointer, then pass their arguments
 * on and hand back the backend's answer. Nothing but the backend and the statistics is stored
 * here, so delays, timeouts and preferences go to the current backend alone and must be given
 * again after another start. The statistics outlive a backend: neither a start nor close clears
 * them.
 */
#include "Files/Multiplayer/Session/Session.h"

#include <utility>

#include "Files/Multiplayer/Session/Address.h"
#include "Files/Multiplayer/Session/Peer2PeerBackend.h"
#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/SinglePlayerBackend.h"
#include "Files/Multiplayer/Session/SyncTestBackend.h"

namespace rollback_session {

Session::Session() = default;
// Going through close empties the pointer before the backend is destroyed, while the statistics
// member still exists.
Session::~Session() { close(); }

void Session::Install(std::unique_ptr<Backend> backend) {
  // The exchange comes first so that _backend is never empty or dangling while the old backend is
  // torn down. For that time both backends exist.
  std::unique_ptr<Backend> previous = std::exchange(_backend, std::move(backend));
  previous.reset();
}

SessionResult Session::start_singleplayer(SessionListener* listener, bool manual_start, bool use_prefs) {
  Install(std::make_unique<SinglePlayerBackend>(listener, manual_start, use_prefs));
  return Ok;
}

SessionResult Session::start_synctest(SessionListener* listener, const char* game, int num_players,
                                      int input_size, bool manual_start, bool use_prefs) {
  Install(
      std::make_unique<SyncTestBackend>(listener, game, num_players, input_size, manual_start, use_prefs));
  return Ok;
}

SessionResult Session::start_relay(SessionListener* listener, const char*, int input_size,
                                   unsigned relay_session_id, const char* relay_address,
                                   unsigned short relay_port, long long relay_value, const char* player_token,
                                   bool manual_start, bool use_prefs) {
  uint32_t relay_ip = 0;
  if (relay_address == nullptr || !ParseAddress(relay_address, relay_ip))
    Log("Failed to parse relay address %s\n", relay_address != nullptr ? relay_address : "(null)");
  Install(std::make_unique<Peer2PeerBackend>(listener, input_size, relay_session_id, relay_ip, relay_port,
                                             relay_value, manual_start, use_prefs));
  // The token goes in after the installation, so a refused token still leaves the new backend in
  // place and the previous one gone. The caller sees the error code but has a session until it
  // calls close or starts another.
  return _backend->SetPlayerToken(player_token);
}

SessionResult Session::add_player(Player& player, int& queue) {
  // Without a backend, queue keeps the value the caller had in it.
  return _backend ? _backend->AddPlayer(player, queue) : NoSession;
}

SessionResult Session::add_local_input(int queue, void* values, int size) {
  return _backend ? _backend->AddLocalInput(queue, values, size) : NoSession;
}

SessionResult Session::synchronize_input(void* values, int size, int& disconnect_flags) {
  return _backend ? _backend->SyncInput(values, size, disconnect_flags) : NoSession;
}

SessionResult Session::advance_frame() { return _backend ? _backend->IncrementFrame() : NoSession; }

SessionResult Session::idle() {
  if (!_backend) return NoSession;
  const SessionResult result = _backend->DoPoll();
  // Runs whatever the poll answered, so the figures are refreshed after a failed poll too. It uses
  // the same pointer again, so a listener called during DoPoll must not close the session.
  _backend->UpdateStats(_stats);
  return result;
}

SessionResult Session::disconnect_player(int queue) {
  return _backend ? _backend->DisconnectPlayer(queue) : NoSession;
}

SessionResult Session::get_network_stats(int queue, NetworkStats& stats) {
  if (!_backend) return NoSession;
  // Cleared before the call, so fields the backend doesn't fill read 0 and not the caller's old
  // figures. With no session the record is left untouched.
  stats = NetworkStats{};
  return _backend->GetNetworkStats(stats, queue);
}

SessionResult Session::set_frame_delay(int frames) {
  return _backend ? _backend->SetFrameDelay(frames) : NoSession;
}

SessionResult Session::set_disconnect_timeout(int ms) {
  return _backend ? _backend->SetDisconnectTimeout(ms) : NoSession;
}

SessionResult Session::set_disconnect_notify_start(int ms) {
  return _backend ? _backend->SetDisconnectNotifyStart(ms) : NoSession;
}

SessionResult Session::set_report_checksum(bool report) {
  return _backend ? _backend->SetReportChecksum(report) : NoSession;
}

SessionResult Session::use_random_input(bool random) {
  return _backend ? _backend->UseRandomInput(random) : NoSession;
}

SessionResult Session::sync_on_frame(bool reset) {
  return _backend ? _backend->SyncOnFrame(reset) : NoSession;
}

// Gives a frame number, not a SessionResult; -1 here means no backend, although Failure has the
// same value.
int Session::get_last_confirmed_frame() { return _backend ? _backend->GetLastConfirmedFrame() : -1; }

SessionResult Session::start_game() { return _backend ? _backend->StartGame() : NoSession; }

SessionResult Session::send_chat_message(const char* text, int recipient) {
  return _backend ? _backend->SendChatMsg(text, recipient) : NoSession;
}

SessionResult Session::set_player_prefs(char* data, unsigned size) {
  return _backend ? _backend->SetPlayerPrefs(data, size) : NoSession;
}

SessionResult Session::set_player_prefs(char* data, unsigned size, unsigned queue) {
  return _backend ? _backend->SetPlayerPrefs(data, size, queue) : NoSession;
}

SessionResult Session::set_extra_network_latency(int ms) {
  return _backend ? _backend->SetExtraNetworkLatency(ms) : NoSession;
}

SessionResult Session::close() {
  if (!_backend) return NoSession;
  // The pointer is emptied before the destructor runs, so a call that comes back into the session
  // during tear-down gets NoSession and doesn't reach a half-destroyed backend. A second close
  // answers NoSession as well.
  std::unique_ptr<Backend> backend = std::move(_backend);
  backend.reset();
  return Ok;
}

}  // namespace rollback_session
