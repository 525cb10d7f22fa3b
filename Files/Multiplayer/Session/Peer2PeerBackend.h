// The networked backend: 1 to 4 players, one of them on this machine, and up
// to 32 spectators. Every remote player is a UdpProtocol endpoint; the local
// player's endpoint exists too but has no socket owner. The backend owns the
// Udp all endpoints share, routes each datagram to the endpoint that accepts
// it, keeps the connect-status table and join frames the endpoints and the
// synchronisation layer read, turns endpoint events into session events, and
// computes the confirmed frame from its own and the peers' views.
//
// The relay connection that assigns the players (DelayedInit) and starts the
// game is not part of this class yet: DelayedInit is public so that the
// caller driving the relay can call it.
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

namespace rollback_session {

class Peer2PeerBackend : public Backend, public Udp::Callbacks {
 public:
  static constexpr int kDefaultDisconnectTimeoutMs = 5000;
  static constexpr int kDefaultDisconnectNotifyStartMs = 750;
  static constexpr int kTimeSyncIntervalFrames = 240;
  static constexpr int kNoFrame = 0xEFFFFFF;

  // `relay_ip` in network byte order, `relay_port` in host order. Binds the
  // Udp to an ephemeral port; tests swap its socket through GetUdp().
  Peer2PeerBackend(SessionListener* listener, int input_size, uint32_t relay_session_id, uint32_t relay_ip,
                   uint16_t relay_port);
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
  // BadPlayerToken, keeping the previous token, unless `token` is a valid
  // identifier (PlayerToken.h); the relay connection sends the bytes.
  SessionResult SetPlayerToken(const char* token) override;
  int GetLastConfirmedFrame() override;

  void OnMsg(sockaddr_in& from, const uint8_t* data, int len) override;

  // For tests and the relay side.
  Udp& GetUdp() { return _udp; }
  Sync& GetSync() { return _sync; }
  UdpProtocol* Endpoint(int queue);
  UdpProtocol& Spectator(int index) { return _spectators[size_t(index)]; }
  const ConnectStatus& LocalConnectStatus(int queue) const { return _local_connect_status[queue]; }
  bool Synchronizing() const { return _synchronizing; }
  bool AdaptiveDelay() const { return _adaptive_delay; }
  int NumPlayers() const { return _num_players; }
  int NumSpectators() const { return _num_spectators; }
  int LocalPlayer() const { return _local_player; }
  int NextSpectatorFrame() const { return _next_spectator_frame; }
  const PlayerTokenBytes& Token() const { return _player_token; }
  int FrameRate() const { return _frame_rate.GetAverage(); }

 private:
  std::vector<bool> GetActivePlayers(int frame) const;
  void PurgeUnconnectedPeers(uint32_t connected_mask);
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
  PlayerTokenBytes _player_token{};  // all zero until set
  std::unique_ptr<UdpMsg> _msg;
};

}  // namespace rollback_session
