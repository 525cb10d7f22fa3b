// One end of a connection between two machines of a rollback session. It
// synchronises with the other end (five sync round trips), sends the local
// inputs as delta-coded input messages and repeats them until they are
// acknowledged, decodes the other side's inputs into Input events, measures
// the round trip and the frame advantage, keeps the connection alive, and
// notices silence: first an interruption, then a disconnection (not while
// the peer is still in its handshake). Everything the owning backend must
// react to comes out of GetEvent.
//
// Every timer reads RollbackPlatform::GetCurrentTimeMS and every random
// number (the magic, the sync values, the test hooks) comes from
// RollbackPlatform::Random, so tests step a virtual clock instead of
// sleeping. A timer fires when its start plus its interval is strictly less
// than now, on unsigned 32-bit milliseconds.
//
// The backend owns the endpoints and the Udp they share, routes each
// received datagram to the endpoint whose HandlesMsg accepts it, and keeps
// the connect-status table and join frames the endpoints point at.
// Single-threaded: every call runs on the thread that pumps the session.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "Files/Multiplayer/Session/ConnectStatus.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/SessionTypes.h"
#include "Files/Multiplayer/Session/TimeSync.h"
#include "Files/Multiplayer/Session/UdpMsg.h"

namespace rollback_session {

class Udp;

class UdpProtocol : public IPollSink {
 public:
  static constexpr int kNumSyncPackets = 5;
  static constexpr uint32_t kSyncRetryIntervalMs = 2000;
  static constexpr uint32_t kRunningRetryIntervalMs = 200;
  static constexpr uint32_t kKeepAliveIntervalMs = 200;
  static constexpr uint32_t kQualityReportIntervalMs = 1000;
  static constexpr uint32_t kNetworkStatsIntervalMs = 1000;
  static constexpr uint32_t kShutdownTimerMs = 5000;
  static constexpr int kUdpHeaderSize = 28;  // IPv4 and UDP headers per datagram
  static constexpr int kSpectatorQueueBase = 1000;

  struct Event {
    enum Type {
      Unknown = -1,
      Connected = 0,
      Synchronizing = 1,
      Synchronized = 2,
      Input = 3,
      Disconnected = 4,
      NetworkInterrupted = 5,
      NetworkResumed = 6,
    };
    Type type = Unknown;
    GameInput input;             // Input
    int total = 0;               // Synchronizing: always kNumSyncPackets
    int count = 0;               // Synchronizing: round trips completed, 1 to 4
    int disconnect_timeout = 0;  // NetworkInterrupted: ms left before the disconnection

    explicit Event(Type t = Unknown) : type(t) {}
  };

  enum State { Syncing = 0, Synchronized = 1, Running = 2, Disconnected = 3 };

  UdpProtocol();
  ~UdpProtocol() override;
  UdpProtocol(const UdpProtocol&) = delete;
  UdpProtocol& operator=(const UdpProtocol&) = delete;

  // Stores the arguments (the tables are the backend's and must outlive the
  // endpoint; either may be null), addresses the peer at `ip` (network byte
  // order, unchanged) and `port` (host order), draws a non-zero magic and
  // registers with `poll`.
  void Init(Udp* udp, Poll& poll, int queue, uint32_t ip, uint16_t port, ConnectStatus* local_connect_status,
            int* join_frames, uint32_t relay_session_id);

  // Starts (or restarts) the sync handshake; nothing without a socket owner.
  void Synchronize();
  // Pops the oldest event; false when there is none.
  bool GetEvent(Event& out);
  // Whether a received datagram, read into `msg`, is this endpoint's. Without
  // a relay: it comes from the peer's address and port. Through a relay:
  // byte 0 names this endpoint's queue and it comes from the relay; a
  // spectator's endpoint (whose queue no byte can name) goes by the address.
  bool HandlesMsg(const sockaddr_in& from, const UdpMsg& msg) const;
  // Handles a datagram HandlesMsg accepted; `len` is its length.
  void OnMsg(const UdpMsg& msg, int len);
  // Stops sending inputs and refuses sync requests; the endpoint shuts down
  // kShutdownTimerMs later.
  void Disconnect();
  void GetNetworkStats(NetworkStats& stats) const;
  void SetDisconnectTimeout(int ms) { _disconnect_timeout = ms; }
  void SetDisconnectNotifyStart(int ms) { _disconnect_notify_start = ms; }
  // Drops every queued message and restores the construction values, except
  // the connection's identity (socket owner, peer, magics, queue, local
  // flag), its state, the handshake/running timers, the silence settings and
  // the test hooks' settings. The backend sets the socket owner again and
  // calls Synchronize to reconnect a player.
  void Reset();
  bool IsConnected() const { return _connected; }
  bool IsRunning() const { return _current_state == Running; }

  // Input exchange.
  // Queues one local input and sends every pending one; nothing unless
  // running with a socket owner and the frame is at or after the start frame.
  void SendInput(const GameInput& input);
  // Acknowledges the newest input received (a spectator's only message).
  void SendInputAck();
  void SetLocalFrameDelay(int local_frame, int frame_delay);
  int RecommendFrameDelay();
  // Forgets the pending inputs that a generation starting at frame
  // `generation` replaces.
  void OnNewGeneration(int generation);
  // Inputs of this connection start at `frame` (a player who joins late).
  void SetStartState(int frame);
  void ResetPeerConnectStatus(int player);
  // The other side's last frame of `player`; true when it has not marked the
  // player disconnected.
  bool GetPeerConnectStatus(int player, int* frame) const;
  void DropAckedInputs(int generation, int frame);

  // The poll sink: pumps both queues and runs the timers; always true.
  bool OnLoopPoll() override;

  // Read and written by the backend.
  bool is_local = false;
  int local_frame_rate = 60;

  uint16_t Magic() const { return _magic; }
  uint16_t RemoteMagic() const { return _remote_magic; }
  int Queue() const { return _queue; }
  State CurrentState() const { return _current_state; }
  const sockaddr_in& PeerAddress() const { return _peer_addr; }
  bool HasSocketOwner() const { return _udp != nullptr; }
  // The local player's endpoint has none; a reused seat gets it back.
  void SetSocketOwner(Udp* udp) { _udp = udp; }
  int RoundTripTime() const { return _round_trip_time; }
  int LocalFrameAdvantage() const { return _local_frame_advantage; }
  int RemoteFrameRate() const { return _remote_frame_rate; }
  int LocalFrameDelay() const { return _local_frame_delay; }
  int RemoteFrameDelay() const { return _remote_frame_delay; }
  int LastReceivedFrame() const { return _last_received_input.frame; }
  const GameInput& LastReceivedInput() const { return _last_received_input; }
  const GameInput& LastSentInput() const { return _last_sent_input; }
  const GameInput& LastAckedInput() const { return _last_acked_input; }
  const std::deque<GameInput>& PendingOutput() const { return _pending_output; }
  int StartFrame() const { return _start_frame; }
  int KbpsSent() const { return _kbps_sent; }
  int PacketsSent() const { return _packets_sent; }
  int SendLatency() const { return _send_latency; }
  // A negative latency (a mistyped setting) is none: the hooks' arithmetic
  // divides by it.
  void SetSendLatency(int ms) { _send_latency = ms > 0 ? ms : 0; }
  int OopPercent() const { return _oop_percent; }
  void SetOopPercent(int percent) { _oop_percent = percent; }
  uint16_t NextSendSequence() const { return _next_send_seq; }
  uint16_t LastReceivedSequence() const { return _last_recv_seq; }

 private:
  struct QueueEntry {
    uint32_t queue_time = 0;
    sockaddr_in dest_addr = {};
    std::unique_ptr<UdpMsg> msg;
  };
  struct OutOfOrderPacket {
    uint32_t send_time = 0;
    sockaddr_in dest_addr = {};
    std::unique_ptr<UdpMsg> msg;  // null: nothing held
  };

  void SendMsg(std::unique_ptr<UdpMsg> msg);
  void PumpSendQueue();
  void PumpReceiveQueue();
  void Transmit(const UdpMsg& msg, const sockaddr_in& dest);
  void HandleMsg(const UdpMsg& msg, int len);
  void SendSyncRequest();
  void SendPendingOutput();
  void UpdateNetworkStats();
  void QueueEvent(const Event& event);
  void LogMsg(const char* prefix, const UdpMsg& msg) const;
  int GetJitter();
  void ClearSendQueue();
  void ClearReceiveQueue();
  void MergeConnectStatus(const ConnectStatus (&remote)[UdpMsg::kMaxPlayers]);
  // Whether an input message keeps the protocol's rules; a message that
  // breaks them is dropped whole.
  bool InputMessageIsSound(const UdpMsg& msg, int& count) const;

  bool OnInvalid(const UdpMsg& msg, int len);
  bool OnSyncRequest(const UdpMsg& msg, int len);
  bool OnSyncReply(const UdpMsg& msg, int len);
  bool OnInput(const UdpMsg& msg, int len);
  bool OnQualityReport(const UdpMsg& msg, int len);
  bool OnQualityReply(const UdpMsg& msg, int len);
  bool OnKeepAlive(const UdpMsg& msg, int len);
  bool OnInputAck(const UdpMsg& msg, int len);

  // Identity of the connection (kept by Reset).
  Udp* _udp = nullptr;
  sockaddr_in _peer_addr = {};
  uint16_t _magic = 0;
  int _queue = -1;
  uint16_t _remote_magic = 0;
  bool _connected = false;
  int _start_frame = -1;
  uint32_t _relay_session_id = 0;

  // Test hooks.
  int _send_latency = 0;
  int _oop_percent = 0;
  OutOfOrderPacket _oo_packet;

  std::deque<QueueEntry> _send_queue;
  std::deque<QueueEntry> _receive_queue;

  // Statistics.
  int _round_trip_time = 0;
  int _packets_sent = 0;
  int _bytes_sent = 0;
  int _kbps_sent = 0;
  uint32_t _stats_start_time = 0;

  // Connect status.
  ConnectStatus* _local_connect_status = nullptr;
  ConnectStatus _peer_connect_status[UdpMsg::kMaxPlayers];
  int* _join_frames = nullptr;

  State _current_state = Syncing;
  // While syncing.
  uint32_t _roundtrips_remaining = 0;
  uint32_t _sync_random = 0;
  bool _sync_request_seen = false;
  // While running.
  uint32_t _last_quality_report_time = 0;
  uint32_t _last_network_stats_time = 0;
  uint32_t _last_input_recv_time = 0;

  // Fairness.
  int _local_frame_advantage = 0;
  int _remote_frame_rate = 60;
  int _local_frame_delay = 0;
  int _remote_frame_delay = 0;

  // Inputs.
  std::deque<GameInput> _pending_output;
  GameInput _last_received_input;
  GameInput _last_sent_input;
  GameInput _last_acked_input;
  uint32_t _last_new_input_time = 0;

  // Timers.
  uint32_t _last_send_time = 0;
  uint32_t _last_recv_time = 0;
  uint32_t _sync_request_time = 0;
  uint32_t _shutdown_time = 0;
  // The peer sent a sync request and nothing since that only a running
  // endpoint sends: it is still in its handshake with us. Its silence is
  // not timed while this holds (see OnLoopPoll).
  bool _peer_synchronizing = false;
  // The peer has sent something only a running endpoint sends.
  bool _peer_ran = false;
  bool _disconnect_event_sent = false;
  int _disconnect_timeout = 0;
  int _disconnect_notify_start = 0;
  bool _disconnect_notify_sent = false;

  uint16_t _next_send_seq = 0;
  uint16_t _last_recv_seq = 0;

  class TimeSync _timesync;  // "class": an event code shares the name
  std::deque<Event> _event_queue;
};

}  // namespace rollback_session
