/*
 * Runs one session's link to the relay server: it measures latency, asks for the room info, then
 * exchanges game messages and hands what arrives to the owner as events. OnLoopPoll has to be
 * called regularly, since it drives the connection states, the resends and the delayed input.
 * Outgoing reliable messages stay in _msg_by_id until OnMsgAck erases them. Incoming ones go from
 * OnMsg through HandleMsg to HandleReliableMsg, which acknowledges them and queues events for
 * GetEvent, some of them by way of an ordering buffer.
 */
#include "Files/Multiplayer/Session/UdpRelayProtocol.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Files/Multiplayer/Session/RollbackLog.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Udp.h"

namespace rollback_session {

namespace {

uint32_t RelayNow() { return RollbackPlatform::GetCurrentTimeMS(); }

// The text cases print with %s and rely on the terminators that UdpRelayMsg::Read restores after
// parsing. The casts to int fit the %d formats, so a large id or time can show as negative.
void LogRelayMsg(const char* prefix, const UdpRelayMsg& msg) {
  switch (msg.hdr.type) {
    case UdpRelayMsg::RequestInfo:
      Log("%s request-info (%d).\n", prefix, int(msg.request_info.relay_session_id));
      break;
    case UdpRelayMsg::ConnectionRejected:
      Log("%s connection-rejected.\n", prefix);
      break;
    case UdpRelayMsg::ResponseInfo:
      Log("%s response-info room_size: %d, you: %d.\n", prefix, msg.response_info.room_size,
          msg.response_info.you);
      break;
    case UdpRelayMsg::Ping:
      Log("%s ping (%d).\n", prefix, int(msg.ping.time));
      break;
    case UdpRelayMsg::Pong:
      Log("%s pong (%d).\n", prefix, int(msg.ping.time));
      break;
    case UdpRelayMsg::MsgAck:
      Log("%s msg-ack (%d).\n", prefix, int(msg.msg_ack.message_id));
      break;
    case UdpRelayMsg::StartGameRequest:
      Log("%s start-game-request (peers: %d).\n", prefix, int(msg.start_game.peers));
      break;
    case UdpRelayMsg::StartGame:
      Log("%s start-game (peers: %d).\n", prefix, int(msg.start_game.peers));
      break;
    case UdpRelayMsg::EndGame:
      Log("%s end-game (message: %s).\n", prefix, msg.end_game.message);
      break;
    case UdpRelayMsg::ChatMsg:
      Log("%s chat-msg (content: %s, src: %d, dest: %d).\n", prefix, msg.chat_msg.content, msg.chat_msg.src,
          msg.chat_msg.dest);
      break;
    case UdpRelayMsg::PlayerPrefs:
      Log("%s player-prefs (player: %d, length: %d).\n", prefix, msg.player_prefs.player,
          int(msg.player_prefs.length));
      break;
    case UdpRelayMsg::DropPlayer:
      Log("%s drop-player (player: %d).\n", prefix, msg.drop_player.player);
      break;
    case UdpRelayMsg::PlayerDropped:
      Log("%s player-dropped (player: %d).\n", prefix, msg.drop_player.player);
      break;
    case UdpRelayMsg::JoinPlayer:
      Log("%s join-player (player: %d, frame: %d).\n", prefix, msg.join_player.player, msg.join_player.frame);
      break;
    case UdpRelayMsg::FrameReport:
      Log("%s frame-report (frame: %d).\n", prefix, msg.frame.frame);
      break;
    case UdpRelayMsg::StateRequested:
      Log("%s state-requested (frame: %d).\n", prefix, msg.frame.frame);
      break;
    case UdpRelayMsg::StateResponse:
      Log("%s state-response (frame: %d, generation: %d, is_compressed: %d, length: %d).\n", prefix,
          msg.state_response.frame, msg.state_response.generation, msg.state_response.is_compressed,
          int(msg.state_response.length));
      break;
    default:
      Log("Unknown UdpRelayMsg type: %u.\n", unsigned(msg.hdr.type));
      break;
  }
}

// Copies a received text area into an event's, always terminated.
template <size_t N, size_t M>
void CopyRelayText(char (&to)[N], const char (&from)[M]) {
  // One place is kept for the terminator: a char[10] target takes at most 9 bytes. A smaller
  // source is copied whole, its own terminator included, and the extra 0 lands right behind it.
  const size_t n = std::min(N - 1, M);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace

UdpRelayProtocol::UdpRelayProtocol(Udp* udp, uint32_t relay_session_id, uint32_t relay_ip,
                                   uint16_t relay_port, int64_t client_data, bool use_player_prefs)
    : _udp(udp),
      _relay_session_id(relay_session_id),
      _client_data(client_data),
      _use_player_prefs(use_player_prefs) {
  _relay_addr.sin_family = AF_INET;
  // Stored as it comes, so `relay_ip` must already be in network byte order, while the port is
  // passed in host order and converted.
  _relay_addr.sin_addr.s_addr = relay_ip;
  _relay_addr.sin_port = htons(relay_port);
  _stats_start_time = RelayNow();
}

UdpRelayProtocol::~UdpRelayProtocol() = default;

// A null or unparsable text leaves the previous token in place. SendRoomInfoRequest sends the
// token, so it has to be set before then.
SessionResult UdpRelayProtocol::SetPlayerToken(const char* text) {
  if (text == nullptr) return BadPlayerToken;
  const auto bytes = string_to_uuid_bytes(text);
  if (!bytes) return BadPlayerToken;
  _player_token = *bytes;
  return Ok;
}

bool UdpRelayProtocol::HandlesMsg(const sockaddr_in& from) const {
  return _udp != nullptr && from.sin_addr.s_addr == _relay_addr.sin_addr.s_addr &&
         from.sin_port == _relay_addr.sin_port;
}

// Delayed input is handled before the states, so a pong that has just come due already moves them
// on in this poll. Each counted ping waits in AwaitingPong until OnPong returns the state to
// Pinging; after kPingsBeforeRoomInfo of them the room info is requested. Without a socket nothing
// happens.
bool UdpRelayProtocol::OnLoopPoll() {
  if (_udp == nullptr) return true;
  ProcessReceiveQueue();
  ProcessSendQueue();
  if (_state == Idle) {
    _pings_sent = 0;
    _state = Pinging;
    SendPing();
  } else if (_state == Pinging) {
    if (_pings_sent >= kPingsBeforeRoomInfo) {
      SendRoomInfoRequest();
      _state = AwaitingRoomInfo;
    } else {
      SendPing();
    }
  }
  // Read after the pings above, not at the top: SendPing stores a fresh _last_ping_time, and an
  // older `now` would wrap the unsigned difference. With 100 against 101 it would be 4294967295, a
  // timeout at once.
  const uint32_t now = RelayNow();
  if (_state == RoomInfoReceived) {
    if (now - _last_ping_time > kKeepPingingMs) SendPing();
  } else if (_state == AwaitingPong) {
    // No answer in time: the pinging phase starts over (the samples stay).
    if (now - _last_ping_time > kPongTimeoutMs) _state = Idle;
  }
  return true;
}

void UdpRelayProtocol::SendRoomInfoRequest() {
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::RequestInfo);
  msg->request_info.relay_session_id = _relay_session_id;
  msg->request_info.client_data = _client_data;
  std::memcpy(msg->request_info.player_token, _player_token.data(), _player_token.size());
  msg->request_info.use_player_prefs = _use_player_prefs ? 1 : 0;
  msg->request_info.ping = int32_t(_average_ping);
  SendReliableMsg(std::move(msg));
}

// The send time travels in the ping and is read back from the pong, so no table of open pings is
// needed. A keep-alive ping in RoomInfoReceived is not counted and leaves the state alone.
void UdpRelayProtocol::SendPing() {
  UdpRelayMsg msg(UdpRelayMsg::Ping);
  const uint32_t now = RelayNow();
  msg.ping.time = now;
  _last_ping_time = now;
  if (_udp != nullptr) SendUnreliableMsg(msg);
  if (_state == Pinging) {
    ++_pings_sent;
    _state = AwaitingPong;
  }
}

// Sent unreliably, as acknowledgements that needed acknowledging would never end. If one gets
// lost, the relay's resent message brings another.
void UdpRelayProtocol::SendMsgAck(uint32_t id) {
  UdpRelayMsg msg(UdpRelayMsg::MsgAck);
  msg.msg_ack.message_id = id;
  LogRelayMsg("relay-send-msg-ack", msg);
  SendUnreliableMsg(msg);
}

void UdpRelayProtocol::SendUnreliableMsg(const UdpRelayMsg& msg) {
  LogRelayMsg("relay-send-unreliable-msg", msg);
  ++_packets_sent;
  _bytes_sent += kCountedMessageBytes;
  Transmit(msg);
}

void UdpRelayProtocol::Transmit(const UdpRelayMsg& msg) {
  if (_udp == nullptr) return;
  uint8_t bytes[UdpRelayMsg::kDatagramCapacity];
  Buffer buf;
  buf.m_pData = bytes;
  buf.m_Size = sizeof bytes;
  msg.Write(buf);
  // Write has left m_Position at the message's length, so just the filled part of the buffer goes
  // out.
  _udp->SendTo(reinterpret_cast<const char*>(bytes), int(buf.m_Position), 0,
               reinterpret_cast<const sockaddr*>(&_relay_addr), sizeof _relay_addr);
}

// Gives roughly two thirds to four thirds of _extra_latency. For 90, a remainder of 0 gives 180 /
// 3 = 60 and one of 89 gives 358 / 3 = 119. Returning early at 0 or below also avoids a remainder
// by zero.
int UdpRelayProtocol::JitteredLatency() const {
  if (_extra_latency <= 0) return 0;
  return ((_extra_latency + RollbackPlatform::Random() % _extra_latency) * 2) / 3;
}

// Takes ownership: the message lives in _msg_by_id until its acknowledgement arrives. The counters
// go up once here, as resends go straight through Transmit. Running the queue at the end sends the
// message now unless simulated latency or the chat interval holds it back.
void UdpRelayProtocol::SendReliableMsg(std::unique_ptr<UdpRelayMsg> msg) {
  LogRelayMsg("relay-send", *msg);
  ++_packets_sent;
  _bytes_sent += kCountedMessageBytes;
  const uint32_t id = _next_message_id++;
  msg->hdr.message_id = id;
  Pending pending;
  pending.send_time = RelayNow() + uint32_t(JitteredLatency());
  pending.msg = std::move(msg);
  _msg_by_id[id] = std::move(pending);
  Log("Added msg: %u to _msg_by_id. size: %u.\n", id, unsigned(_msg_by_id.size()));
  ProcessSendQueue();
}

void UdpRelayProtocol::ProcessSendQueue() {
  const uint32_t now = RelayNow();
  for (auto& [id, pending] : _msg_by_id) {
    // The signed difference stays right when the clock wraps: at 5, a send time of 4294967290 lies
    // 11 ms back and is due.
    if (int32_t(now - pending.send_time) < 0) continue;
    // Resending on every poll floods the relay (a whole state's slices go
    // out again each time); one resend per interval is enough for the
    // acknowledgement to come back.
    if (pending.sent && !_resend_every_poll && now - pending.last_sent < kResendIntervalMs) continue;
    if (pending.msg->hdr.type == UdpRelayMsg::ChatMsg) {
      // The interval is shared by all chat messages, resends included, and a held one stays in the
      // map for a later pass. _chat_sent lets the very first through without a time to compare.
      if (_chat_sent && now - _last_chat_send_time < kChatIntervalMs) continue;
      _chat_sent = true;
      _last_chat_send_time = now;
    }
    Transmit(*pending.msg);
    pending.sent = true;
    pending.last_sent = now;
  }
}

void UdpRelayProtocol::OnMsg(const UdpRelayMsg& msg) {
  LogRelayMsg("relay-recv", msg);
  if (_extra_latency < 1) {
    HandleMsg(msg);
    return;
  }
  Received entry;
  entry.due = RelayNow() + uint32_t(JitteredLatency());
  entry.msg = std::make_unique<UdpRelayMsg>(msg);
  _receive_queue.push_back(std::move(entry));
}

void UdpRelayProtocol::ProcessReceiveQueue() {
  while (!_receive_queue.empty()) {
    // Messages are taken strictly in arrival order: a front entry not yet due holds back those
    // behind it, even when their jitter was shorter. With latency switched off, what is left
    // drains without waiting.
    if (_extra_latency > 0 && int32_t(RelayNow() - _receive_queue.front().due) < 0) break;
    std::unique_ptr<UdpRelayMsg> msg = std::move(_receive_queue.front().msg);
    _receive_queue.pop_front();
    HandleMsg(*msg);
  }
}

void UdpRelayProtocol::HandleMsg(const UdpRelayMsg& msg) {
  switch (msg.hdr.type) {
    case UdpRelayMsg::Ping:
      return;
    case UdpRelayMsg::MsgAck:
      OnMsgAck(msg.msg_ack.message_id);
      return;
    case UdpRelayMsg::Pong:
      // The time was sent from a 32-bit clock, so the lower half of the 64-bit field carries it
      // all.
      OnPong(uint32_t(msg.ping.time & 0xFFFFFFFFu));
      return;
    default:
      HandleReliableMsg(msg);
      return;
  }
}

// Erasing frees the message and ends its resending. A second acknowledgement of the same id finds
// nothing and returns false.
bool UdpRelayProtocol::OnMsgAck(uint32_t id) { return _msg_by_id.erase(id) != 0; }

void UdpRelayProtocol::OnPong(uint32_t time) {
  const uint32_t elapsed = RelayNow() - time;
  // An echo of a time this clock has not reached is no answer to a ping.
  if (elapsed > uint32_t(INT32_MAX)) {
    Log("Ignoring pong for a time ahead of the clock.\n");
    return;
  }
  const int rtt = int(elapsed);
  const int slot = int(_pong_count % kRttSamples);
  // Running sum over a ring: the new sample replaces the oldest one in its slot, so the samples
  // need not be added up again. Until the ring is full the divisor is the number of pongs: 30 and
  // then 50 give 80 / 2 = 40.
  _rtt_sum += rtt - _rtt_samples[slot];
  _rtt_samples[slot] = rtt;
  ++_pong_count;
  _average_ping = float(double(_rtt_sum) / double(std::min<uint32_t>(_pong_count, kRttSamples)));
  if (_state == AwaitingPong) _state = Pinging;
}

void UdpRelayProtocol::HandleReliableMsg(const UdpRelayMsg& msg) {
  // Acknowledged whatever it is, even when seen before: the relay resends
  // until an acknowledgement gets through.
  SendMsgAck(msg.hdr.message_id);
  Event event;
  switch (msg.hdr.type) {
    case UdpRelayMsg::ConnectionRejected:
      // The first answer leaves AwaitingRoomInfo, so a resent copy is acknowledged but raises no
      // second event. ResponseInfo below follows the same rule.
      if (_state != AwaitingRoomInfo) return;
      _state = RoomInfoReceived;
      // Just reason 4 passes its number and text on; 2, 3 and 5 share one event without detail,
      // and values not listed, 0 and 1 included, count as a full game.
      switch (msg.connection_rejected.reason) {
        case 2:
        case 3:
        case 5:
          event.type = Event::kConnectionRejected;
          break;
        case 4:
          event.type = Event::kNotSupportedProtocolVersion;
          event.reason = 4;
          CopyRelayText(event.message, msg.connection_rejected.message);
          break;
        case 6:
          event.type = Event::kHighLatency;
          break;
        default:
          event.type = Event::kGameFull;
          break;
      }
      break;
    case UdpRelayMsg::ResponseInfo:
      if (_state != AwaitingRoomInfo) return;
      _state = RoomInfoReceived;
      event.type = Event::kConnected;
      event.room_size = msg.response_info.room_size;
      event.you = msg.response_info.you;
      event.start_frame = msg.response_info.start_frame;
      event.active_players = msg.response_info.active_players;
      break;
    case UdpRelayMsg::StartGame:
      event.type = Event::kStartGame;
      event.peers = msg.start_game.peers;
      event.sequence = msg.start_game.sequence;
      break;
    case UdpRelayMsg::EndGame:
      event.type = Event::kEndGame;
      CopyRelayText(event.message, msg.end_game.message);
      break;
    case UdpRelayMsg::ChatMsg:
      event.type = Event::kChatMsg;
      event.src = msg.chat_msg.src;
      event.dest = msg.chat_msg.dest;
      event.sequence = msg.chat_msg.sequence;
      CopyRelayText(event.content, msg.chat_msg.content);
      break;
    case UdpRelayMsg::PlayerPrefs:
      event.type = Event::kPlayerPrefs;
      event.player = msg.player_prefs.player;
      event.sequence = msg.player_prefs.sequence;
      event.data.assign(msg.player_prefs.data, msg.player_prefs.data + msg.player_prefs.DataLength());
      break;
    case UdpRelayMsg::DropPlayer:
      event.type = Event::kDropPlayer;
      event.player = msg.drop_player.player;
      break;
    case UdpRelayMsg::JoinPlayer:
      event.type = Event::kJoinPlayer;
      event.player = msg.join_player.player;
      event.frame = msg.join_player.frame;
      break;
    case UdpRelayMsg::StateRequested:
      event.type = Event::kStateRequest;
      event.frame = msg.frame.frame;
      break;
    case UdpRelayMsg::StateResponse:
      OnStateSlice(msg);
      return;
    default:
      return;
  }
  QueueEvent(std::move(event));
}

// Collects the slices of one state in any arrival order and queues a kGameState event when the
// last missing one is in. While _waiting_game_state_frame is -1, the next slice sets the frame and
// count the others are held to.
void UdpRelayProtocol::OnStateSlice(const UdpRelayMsg& msg) {
  const UdpRelayMsg::StateResponsePayload& slice = msg.state_response;
  if (_waiting_game_state_frame == -1) {
    if (slice.slice_count == 0) {
      Log("Ignoring state slice without a slice count.\n");
      return;
    }
    _waiting_game_state_frame = slice.frame;
    _slice_count = slice.slice_count;
    _received_slice_count = 0;
    _missing_slices.assign(size_t(_slice_count), true);
    _state_slices.clear();
  }
  // The relay's input: a slice of another state, or numbered beyond the
  // count the first slice gave, is dropped (it was acknowledged above).
  if (slice.frame != _waiting_game_state_frame) {
    Log("Ignoring state slice for frame %d while collecting frame %d.\n", slice.frame,
        _waiting_game_state_frame);
    return;
  }
  if (slice.slice_index >= _slice_count) {
    Log("Ignoring state slice %d of %d.\n", slice.slice_index, _slice_count);
    return;
  }
  // The relay may resend a slice whose acknowledgement got lost. Counting it twice would reach
  // _slice_count while another slice is still missing.
  if (!_missing_slices[slice.slice_index]) return;
  _missing_slices[slice.slice_index] = false;
  _state_slices.push_back(std::make_unique<UdpRelayMsg>(msg));
  ++_received_slice_count;
  if (_received_slice_count != _slice_count) return;

  Event event;
  event.type = Event::kGameState;
  event.is_compressed = slice.is_compressed;
  event.frame = slice.frame;
  event.generation = slice.generation;
  // Makes room for full slices, then copies each to the place its index gives, since _state_slices
  // is in arrival order. Slices of 1000, 1000 and 300 bytes get 3000, cut to 2300 below. This
  // needs every slice but the last to be full, which is how SendGameState cuts a state.
  std::vector<uint8_t> whole(size_t(_slice_count) * UdpRelayMsg::kMaxGameStateSliceSize, 0);
  size_t length = 0;
  for (const auto& stored : _state_slices) {
    const UdpRelayMsg::StateResponsePayload& part = stored->state_response;
    const uint32_t n = part.DataLength();
    std::memcpy(whole.data() + size_t(part.slice_index) * UdpRelayMsg::kMaxGameStateSliceSize, part.data, n);
    length += n;
  }
  whole.resize(length);
  event.data = std::move(whole);
  _state_slices.clear();
  QueueEvent(std::move(event));
}

void UdpRelayProtocol::QueueEvent(Event event) {
  Log("%s (event: %s).\n", "relay-event", GetEventName(event));
  if (event.type == Event::kStartGame || event.type == Event::kChatMsg || event.type == Event::kPlayerPrefs) {
    const uint32_t key = event.sequence;
    _ordering_buffer.emplace(key, std::move(event));
    ProcessOrderingBuffer();
  } else {
    _event_queue.push_back(std::move(event));
  }
}

// StartGame and PlayerPrefs share one counter, chat has its own. If prefs number 4 arrives while 3
// is expected, it stays buffered; once 3 comes, both are released in turn. Numbers below the
// expected one are discarded, so a resent message is not delivered twice.
void UdpRelayProtocol::ProcessOrderingBuffer() {
  while (!_ordering_buffer.empty()) {
    auto top = _ordering_buffer.begin();
    uint32_t& expected =
        top->second.type == Event::kChatMsg ? _expected_chat_sequence : _expected_prefs_sequence;
    if (top->first < expected) {
      _ordering_buffer.erase(top);
    } else if (top->first == expected) {
      _event_queue.push_back(std::move(top->second));
      _ordering_buffer.erase(top);
      ++expected;
    } else {
      // Waits for the missing ones; whatever sorts behind it waits too.
      return;
    }
  }
}

bool UdpRelayProtocol::GetEvent(Event& out) {
  if (_event_queue.empty()) return false;
  out = std::move(_event_queue.front());
  _event_queue.pop_front();
  return true;
}

void UdpRelayProtocol::SendStartGameRequest(uint32_t peers) {
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::StartGameRequest);
  msg->start_game.peers = peers;
  // Drawn from the same counter as SetPlayerPrefs, matching the single counter
  // ProcessOrderingBuffer uses for StartGame and PlayerPrefs on receipt.
  msg->start_game.sequence = _next_prefs_sequence++;
  SendReliableMsg(std::move(msg));
}

void UdpRelayProtocol::SendChatMsg(const char* text, int dest) {
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::ChatMsg);
  msg->chat_msg.src = -1;
  msg->chat_msg.dest = dest;
  msg->chat_msg.sequence = _next_chat_sequence++;
  // Takes at most 128 bytes. The area has 129 and starts zeroed, so the text ends even when
  // strncpy adds no terminator; a null `text` sends an empty one.
  if (text != nullptr) std::strncpy(msg->chat_msg.content, text, UdpRelayMsg::kChatContentSize);
  SendReliableMsg(std::move(msg));
}

void UdpRelayProtocol::SetPlayerPrefs(const char* data, uint32_t length) {
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::PlayerPrefs);
  msg->player_prefs.player = -1;
  msg->player_prefs.sequence = _next_prefs_sequence++;
  msg->player_prefs.length = std::min<uint32_t>(length, UdpRelayMsg::kMaxPlayerPrefsSize);
  // Copies the clamped length, not `length`: of 900 bytes the first 800 go out.
  if (data != nullptr && length > 0) std::memcpy(msg->player_prefs.data, data, msg->player_prefs.length);
  SendReliableMsg(std::move(msg));
}

void UdpRelayProtocol::SendChecksumReport(int frame, uint32_t checksum) {
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::ChecksumReport);
  msg->checksum_report.frame = frame;
  msg->checksum_report.checksum = checksum;
  SendReliableMsg(std::move(msg));
}

void UdpRelayProtocol::SendPlayerDropped(int player) {
  auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::PlayerDropped);
  msg->drop_player.player = player;
  SendReliableMsg(std::move(msg));
}

// Not kept for resending, and its message id stays 0, so a lost report is gone.
void UdpRelayProtocol::SendFrameReport(int frame) {
  UdpRelayMsg msg(UdpRelayMsg::FrameReport);
  msg.frame.frame = frame;
  SendUnreliableMsg(msg);
}

// Returns false only when the state is too large; an empty or null one sends nothing and still
// returns true.
bool UdpRelayProtocol::SendGameState(int frame, int generation, const uint8_t* data, int size,
                                     bool is_compressed) {
  if (size > kMaxGameStateSize) {
    Log("Refusing to send a game state of %d bytes (at most %d).\n", size, kMaxGameStateSize);
    return false;
  }
  if (size <= 0 || data == nullptr) return true;
  // Rounds up: 2300 bytes give 3299 / 1000 = 3 slices, at offsets 0, 1000 and 2000 with lengths
  // 1000, 1000 and 300, while exactly 2000 give 2.
  const int slices = (size + UdpRelayMsg::kMaxGameStateSliceSize - 1) / UdpRelayMsg::kMaxGameStateSliceSize;
  for (int i = 0; i < slices; ++i) {
    auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::StateResponse);
    const int offset = i * UdpRelayMsg::kMaxGameStateSliceSize;
    const int length = std::min(UdpRelayMsg::kMaxGameStateSliceSize, size - offset);
    msg->state_response.is_compressed = is_compressed ? 1 : 0;
    msg->state_response.slice_count = uint8_t(slices);
    msg->state_response.slice_index = uint8_t(i);
    msg->state_response.length = uint32_t(length);
    msg->state_response.frame = frame;
    msg->state_response.generation = generation;
    std::memcpy(msg->state_response.data, data + offset, size_t(length));
    SendReliableMsg(std::move(msg));
  }
  return true;
}

void UdpRelayProtocol::GetNetworkStats(NetworkStats& stats) const {
  stats.send_queue_length = int32_t(_msg_by_id.size());
  stats.round_trip_ms = -1;
  const uint32_t elapsed = RelayNow() - _stats_start_time;
  // Counts whole seconds, and the first test keeps the divisor from being 0. After 2500 ms,
  // 2048000 bytes give 2048000 / 2 / 1024 = 1000.
  stats.kbps_sent = elapsed >= 1000 ? int32_t(uint32_t(_bytes_sent) / (elapsed / 1000) / 1024) : 0;
  stats.local_frame_advantage = -1;
}

// The event type's number is the index into kNames, so a new type needs its name at the matching
// place and a higher bound than 12.
const char* GetEventName(const UdpRelayProtocol::Event& event) {
  static const char* const kNames[] = {"kConnected",   "kConnectionRejected",
                                       "kGameFull",    "kStartGame",
                                       "kEndGame",     "kNotSupportedProtocolVersion",
                                       "kChatMsg",     "kPlayerPrefs",
                                       "kHighLatency", "kDropPlayer",
                                       "kJoinPlayer",  "kStateRequest",
                                       "kGameState"};
  const int type = int(event.type);
  if (type < 0 || type > 12) return "unknown event";
  return kNames[type];
}

}  // namespace rollback_session
