// A session's connection to the relay server. It measures the round trip
// with pings, asks for the room information after three answered pings,
// keeps reliable messages until the relay acknowledges them (resending every
// kResendIntervalMs), acknowledges every reliable message it receives, turns
// received messages into events, and hands out start-game, chat and
// preference events in the order of their sequence numbers. A game state for
// a late joiner travels as numbered slices of at most 1000 bytes.
// Single-threaded: it runs on the thread that pumps the session.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/PlayerToken.h"
#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/SessionTypes.h"
#include "Files/Multiplayer/Session/UdpRelayMsg.h"

namespace rollback_session {

class Udp;
struct NetworkStats;

class UdpRelayProtocol : public IPollSink {
 public:
  enum State : int { Idle = 0, Pinging = 1, AwaitingPong = 2, AwaitingRoomInfo = 3, RoomInfoReceived = 4 };

  static constexpr int kPingsBeforeRoomInfo = 3;
  static constexpr uint32_t kPongTimeoutMs = 2000;
  static constexpr uint32_t kKeepPingingMs = 1000;
  static constexpr uint32_t kChatIntervalMs = 100;
  // An unacknowledged reliable message goes out again after this long.
  static constexpr uint32_t kResendIntervalMs = 200;
  static constexpr int kRttSamples = 10;
  static constexpr int kCountedMessageBytes = 1032;  // what the byte counter adds per message
  // 255 slices of 1000 bytes: the slice count travels in one byte.
  static constexpr int kMaxGameStateSize =
      (UdpRelayMsg::kMaxSlices - 1) * UdpRelayMsg::kMaxGameStateSliceSize;

  struct Event {
    enum Type : int {
      kConnected = 0,
      kConnectionRejected = 1,
      kGameFull = 2,
      kStartGame = 3,
      kEndGame = 4,
      kNotSupportedProtocolVersion = 5,
      kChatMsg = 6,
      kPlayerPrefs = 7,
      kHighLatency = 8,
      kDropPlayer = 9,
      kJoinPlayer = 10,
      kStateRequest = 11,
      kGameState = 12,
    };
    Type type = kConnected;
    // kConnected
    int room_size = 0;
    int you = 0;
    int start_frame = 0;
    uint32_t active_players = 0;
    // kStartGame
    uint32_t peers = 0;
    // kStartGame, kChatMsg, kPlayerPrefs
    uint32_t sequence = 0;
    // kEndGame, kNotSupportedProtocolVersion (terminated)
    uint8_t reason = 0;
    char message[UdpRelayMsg::kTextSize + 1] = {};
    // kChatMsg (terminated)
    int src = 0;
    int dest = 0;
    char content[UdpRelayMsg::kChatContentSize + 1] = {};
    // kPlayerPrefs, kDropPlayer, kJoinPlayer
    int player = 0;
    // kJoinPlayer, kStateRequest, kGameState
    int frame = 0;
    // kGameState
    uint8_t is_compressed = 0;
    int generation = 0;
    // kPlayerPrefs (up to 800 bytes) and kGameState (the whole state); held
    // on the heap, so an event is cheap to queue whatever it carries.
    std::vector<uint8_t> data;
  };

  // `relay_ip` in network byte order, `relay_port` in host order. `udp` may
  // be null (nothing is ever sent then).
  UdpRelayProtocol(Udp* udp, uint32_t relay_session_id, uint32_t relay_ip, uint16_t relay_port,
                   int64_t client_data, bool use_player_prefs);
  ~UdpRelayProtocol() override;
  UdpRelayProtocol(const UdpRelayProtocol&) = delete;
  UdpRelayProtocol& operator=(const UdpRelayProtocol&) = delete;

  // Ok, or BadPlayerToken keeping the previous token.
  SessionResult SetPlayerToken(const char* text);
  // Whether a relay datagram comes from the relay this connection talks to.
  bool HandlesMsg(const sockaddr_in& from) const;
  // A relay datagram, already parsed.
  void OnMsg(const UdpRelayMsg& msg);
  bool GetEvent(Event& out);

  void SendStartGameRequest(uint32_t peers);
  void SendChatMsg(const char* text, int dest);
  void SetPlayerPrefs(const char* data, uint32_t length);
  void SendChecksumReport(int frame, uint32_t checksum);
  void SendPlayerDropped(int player);
  void SendFrameReport(int frame);
  // Sends the state as reliable slices. A state above kMaxGameStateSize is
  // refused (false, logged); an empty one sends nothing.
  bool SendGameState(int frame, int generation, const uint8_t* data, int size, bool is_compressed);

  bool OnLoopPoll() override;

  void GetNetworkStats(NetworkStats& stats) const;
  State CurrentState() const { return _state; }
  float AveragePing() const { return _average_ping; }
  // Held back received messages by this many ms (with jitter); a test hook.
  void SetExtraLatency(int ms) { _extra_latency = ms > 0 ? ms : 0; }
  // Resend every unacknowledged message on every poll instead of every
  // kResendIntervalMs: the comparison the benchmark measures against.
  void SetResendEveryPoll(bool on) { _resend_every_poll = on; }
  size_t PendingReliable() const { return _msg_by_id.size(); }
  const PlayerTokenBytes& Token() const { return _player_token; }
  int PacketsSent() const { return _packets_sent; }
  int BytesSent() const { return _bytes_sent; }

 private:
  struct Pending {
    uint32_t send_time = 0;
    bool sent = false;
    uint32_t last_sent = 0;
    std::unique_ptr<UdpRelayMsg> msg;
  };
  struct Received {
    uint32_t due = 0;
    std::unique_ptr<UdpRelayMsg> msg;
  };

  void SendRoomInfoRequest();
  void SendPing();
  void SendMsgAck(uint32_t id);
  void SendReliableMsg(std::unique_ptr<UdpRelayMsg> msg);
  void SendUnreliableMsg(const UdpRelayMsg& msg);
  void Transmit(const UdpRelayMsg& msg);
  void ProcessSendQueue();
  void ProcessReceiveQueue();
  void HandleMsg(const UdpRelayMsg& msg);
  void HandleReliableMsg(const UdpRelayMsg& msg);
  bool OnMsgAck(uint32_t id);
  void OnPong(uint32_t time);
  void OnStateSlice(const UdpRelayMsg& msg);
  void QueueEvent(Event event);
  void ProcessOrderingBuffer();
  int JitteredLatency() const;

  Udp* _udp;
  uint32_t _relay_session_id;
  sockaddr_in _relay_addr = {};
  int64_t _client_data;
  bool _use_player_prefs;
  PlayerTokenBytes _player_token{};
  uint32_t _next_message_id = 0;
  uint32_t _next_chat_sequence = 0;
  uint32_t _next_prefs_sequence = 0;  // start-game requests draw from it too
  uint32_t _expected_chat_sequence = 0;
  uint32_t _expected_prefs_sequence = 0;  // start-game events share the channel
  bool _chat_sent = false;
  uint32_t _last_chat_send_time = 0;
  State _state = Idle;
  std::map<uint32_t, Pending> _msg_by_id;
  std::deque<Received> _receive_queue;
  std::deque<Event> _event_queue;
  // Ordered events by sequence, smallest first whatever the channel.
  std::multimap<uint32_t, Event> _ordering_buffer;
  uint32_t _last_ping_time = 0;
  int _pings_sent = 0;
  uint32_t _pong_count = 0;
  int _rtt_samples[kRttSamples] = {};
  int64_t _rtt_sum = 0;  // ten samples of up to 2^31 ms
  float _average_ping = 0;
  int _extra_latency = 0;
  bool _resend_every_poll = false;
  // The game state being collected.
  int _waiting_game_state_frame = -1;
  int _slice_count = 0;
  std::vector<std::unique_ptr<UdpRelayMsg>> _state_slices;
  std::vector<bool> _missing_slices;
  int _received_slice_count = 0;
  int _packets_sent = 0;
  int _bytes_sent = 0;
  uint32_t _stats_start_time = 0;
};

const char* GetEventName(const UdpRelayProtocol::Event& event);

}  // namespace rollback_session
