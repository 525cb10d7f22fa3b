// The networked backend: 1 to 4 players, one of them on this machine, and up
// to 32 spectators. Every remote player is a UdpProtocol endpoint; the local
// player's endpoint exists too but has no socket owner. The backend owns the
// Udp all endpoints share, routes each datagram to the endpoint that accepts
// it, keeps the connect-status table and join frames the endpoints and the
// synchronisation layer read, turns endpoint events into session events, and
// computes the confirmed frame from its own and the peers' views.
//
// Every datagram goes through the relay server, and the relay connection
// steers the session: it assigns the players, starts the game, relays chat
// and preferences, drops players and lets a player join a running game with
// a saved state that one of the players sends. The players report the
// checksums of confirmed frames to the relay, which compares them.
// Single-threaded: every call runs on the thread that pumps the session.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Files/Multiplayer/Session/Backend.h"
#include "Files/Multiplayer/Session/ConnectStatus.h"
#include "Files/Multiplayer/Session/FrameRate.h"
#include "Files/Multiplayer/Session/PlayerToken.h"
#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/SessionListener.h"
#include "Files/Multiplayer/Session/Sync.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"
#include "Files/Multiplayer/Session/UdpRelayProtocol.h"

namespace rollback_session {

class Peer2PeerBackend : public Backend, public Udp::Callbacks {
 public:
  static constexpr int kDefaultDisconnectTimeoutMs = 5000;
  static constexpr int kDefaultDisconnectNotifyStartMs = 750;
  static constexpr int kTimeSyncIntervalFrames = 240;
  static constexpr int kNoFrame = 0xEFFFFFF;

  static constexpr int kChecksumEveryFrameAfterGeneration = 10;
  static constexpr int kChecksumInterval = 60;
  static constexpr int kAdaptiveDelayInterval = 60;
  static constexpr int kFrameReportInterval = 60;
  static constexpr int kFrameRateInterval = 30;
  static constexpr unsigned kMaxCompressedStateSize =
      UdpRelayMsg::kMaxSlices * UdpRelayMsg::kMaxGameStateSliceSize;

  // `relay_ip` in network byte order, `relay_port` in host order. Binds the
  // Udp to an ephemeral port; tests swap its socket through GetUdp().
  // `relay_value` goes to the relay as it is; with `manual_start` or
  // `use_prefs` the game starts only when a player asks for it (StartGame).
  Peer2PeerBackend(SessionListener* listener, int input_size, uint32_t relay_session_id, uint32_t relay_ip,
                   uint16_t relay_port, int64_t relay_value = 0, bool manual_start = false,
                   bool use_prefs = false);
  ~Peer2PeerBackend() override;
  Peer2PeerBackend(const Peer2PeerBackend&) = delete;
  Peer2PeerBackend& operator=(const Peer2PeerBackend&) = delete;

  // The relay's player assignment: creates one endpoint per player (all
  // addressed at the relay), disconnects those not in `connected_mask` (0:
  // everyone counts as connected) and makes the local one local. Refused
  // (false, logged) when the numbers are out of range or it already ran.
  bool DelayedInit(int num_players, int local_player, uint32_t connected_mask);

  SessionResult DoPoll() override;
  SessionResult AddPlayer(Player& player, int& queue) override;
  SessionResult AddLocalInput(int queue, void* values, int size) override;
  SessionResult SyncInput(void* values, int size, int& disconnect_flags) override;
  SessionResult IncrementFrame() override;
  SessionResult DisconnectPlayer(int queue) override;
  SessionResult GetNetworkStats(NetworkStats& stats, int queue) override;
  SessionResult SetFrameDelay(int frames) override;
  SessionResult SetDisconnectTimeout(int ms) override;
  SessionResult SetDisconnectNotifyStart(int ms) override;
  SessionResult SetReportChecksum(bool report) override;
  SessionResult SyncOnFrame(bool reset) override;
  SessionResult SetExtraNetworkLatency(int ms) override;
  SessionResult StartGame() override;
  SessionResult SendChatMsg(const char* text, int recipient) override;
  SessionResult SetPlayerPrefs(char* data, unsigned size) override;
  using Backend::SetPlayerPrefs;
  void UpdateStats(Stats& stats) override;
  // BadPlayerToken, keeping the previous token, unless `token` is a valid
  // identifier (PlayerToken.h); the relay connection sends the bytes.
  SessionResult SetPlayerToken(const char* token) override;
  int GetLastConfirmedFrame() override;

  void OnMsg(sockaddr_in& from, const uint8_t* data, int len) override;
  // A relay datagram; refused unless it comes from the relay's address.
  void OnRelayMsg(sockaddr_in& from, UdpRelayMsg* msg, int len) override;

  // What the relay steers; relay input that would break the session's
  // invariants is refused with a log line.
  void OnUdpRelayProtocolEvent(const UdpRelayProtocol::Event& event);
  // Bit i for the local player and every remote one whose endpoint is connected.
  uint32_t GetConnectedPeers() const;
  // Prepares player `player`'s seat for joining at `frame`.
  void JoinPlayer(int player, int frame);
  // Answers the relay's state requests whose frames are saved.
  void SendGameState();
  // Reports the next scheduled checksum when `confirmed` has reached it.
  void ReportChecksum(int confirmed);
  int CalculateAdaptiveFrameDelay() const;

  // For tests and the relay side.
  Udp& GetUdp() { return _udp; }
  Sync& GetSync() { return _sync; }
  UdpProtocol* Endpoint(int queue);
  UdpProtocol& Spectator(int index) { return _spectators[size_t(index)]; }
  UdpRelayProtocol& Relay() { return *_relay; }
  const ConnectStatus& LocalConnectStatus(int queue) const { return _local_connect_status[queue]; }
  bool Synchronizing() const { return _synchronizing; }
  bool AdaptiveDelay() const { return _adaptive_delay; }
  int NumPlayers() const { return _num_players; }
  int NumSpectators() const { return _num_spectators; }
  int LocalPlayer() const { return _local_player; }
  int NextSpectatorFrame() const { return _next_spectator_frame; }
  const PlayerTokenBytes& Token() const { return _relay->Token(); }
  int NextChecksumFrame() const { return _next_checksum_frame; }
  bool GameStarted() const { return _game_started; }
  bool HaveGameState() const { return _have_game_state; }
  const std::set<int>& StateRequests() const { return _state_requests; }
  int JoinFrame(int queue) const { return _join_frames[queue]; }
  int FrameRate() const { return _frame_rate.GetAverage(); }

 private:
  std::vector<bool> GetActivePlayers(int frame) const;
  void PurgeUnconnectedPeers(uint32_t connected_mask);
  bool ResetRemotePlayer(int queue);
  void PollUdpRelayProtocolEvents();
  void OnPlayersAssigned(const UdpRelayProtocol::Event& event);
  void OnJoinPlayer(const UdpRelayProtocol::Event& event);
  void OnGameState(const UdpRelayProtocol::Event& event);
  void SendStoredLocalInputs(int queue);
  void CheckInitialSync();
  int Poll2Players();
  int PollNPlayers();
  void DisconnectPlayerQueue(int queue, int syncto);
  void SendInputsToSpectators(int confirmed);
  void PollUdpProtocolEvents();
  void OnUdpProtocolPeerEvent(const UdpProtocol::Event& event, int queue);
  void OnUdpProtocolSpectatorEvent(const UdpProtocol::Event& event, int index);
  // The events both kinds of endpoint raise; `player` is the queue or 1000 + index.
  void OnUdpProtocolEvent(const UdpProtocol::Event& event, int player);
  void Raise(Event& event);
  void StartEndpoint(UdpProtocol& endpoint, int queue, uint32_t ip, uint16_t port);

  SessionListener* _listener;
  Poll _poll;
  // Before _sync, which keeps a pointer to it.
  ConnectStatus _local_connect_status[UdpMsg::kMaxPlayers];
  Sync _sync;
  Udp _udp;
  std::unique_ptr<UdpProtocol[]> _endpoints;
  UdpProtocol _spectators[kMaxSpectators];
  int _num_spectators = 0;
  int _input_size;
  bool _synchronizing = true;
  bool _initialized = false;
  bool _running_reported = false;
  int _num_players = 0;
  int _next_timesync_frame = 0;
  int _total_wait_frames = 0;
  int _next_spectator_frame = 0;
  bool _report_checksums = false;
  int _disconnect_timeout = kDefaultDisconnectTimeoutMs;
  int _disconnect_notify_start = kDefaultDisconnectNotifyStartMs;
  uint32_t _relay_session_id;
  uint32_t _relay_ip;
  uint16_t _relay_port;
  int _local_player = -1;
  bool _adaptive_delay = false;
  int _join_frames[UdpMsg::kMaxPlayers] = {0, 0, 0, 0};
  std::set<int> _pending_join_frames;
  FrameRateCalculator _frame_rate;
  bool _manual_start;
  bool _use_prefs;
  bool _game_started = false;
  bool _start_requested = false;
  bool _have_game_state = true;
  int _next_checksum_frame = 0;
  std::set<int> _state_requests;
  // Statistics snapshot (UpdateStats).
  bool _stats_started = false;
  uint32_t _stats_time = 0;
  uint32_t _stats_bytes_sent = 0;
  uint32_t _stats_bytes_received = 0;
  uint32_t _stats_packets_sent = 0;
  uint32_t _stats_packets_received = 0;
  // After the Udp, which it sends through.
  std::unique_ptr<UdpRelayProtocol> _relay;
  std::unique_ptr<UdpMsg> _msg;
};

}  // namespace rollback_session
