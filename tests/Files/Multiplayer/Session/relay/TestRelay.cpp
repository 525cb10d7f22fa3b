/*
 * Runs the server side of the relay protocol for a handful of clients, driven entirely by calls to
 * Poll. Each datagram goes by its magic either to the relay message handler or to peer forwarding,
 * and both look the sender up by address in _clients. Replies that must arrive go through
 * SendReliable, which keeps their bytes in the client's pending map until an acknowledgement
 * erases them. A late seat starts out waiting, and Poll admits it once the reported frames are far
 * enough along.
 */
#include "tests/Files/Multiplayer/Session/relay/TestRelay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/UdpMsg.h"

namespace rollback_test {

using rollback_session::UdpRelayMsg;

namespace {

// Minimum age in milliseconds of an unacknowledged message before Poll sends it again.
constexpr uint32_t kResendMs = 200;

uint32_t NowMs() { return rollback_session::RollbackPlatform::GetCurrentTimeMS(); }

// Both fields stay in network byte order, which is enough for an equality test. The port counts,
// so two clients on one host are two clients.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Writes into a buffer of full datagram capacity, then trims it to the position the writer
// reached, so only written bytes are sent.
std::vector<uint8_t> Bytes(const UdpRelayMsg& msg) {
  std::vector<uint8_t> out(UdpRelayMsg::kDatagramCapacity);
  Buffer buf;
  buf.m_pData = out.data();
  buf.m_Size = uint32_t(out.size());
  msg.Write(buf);
  out.resize(buf.m_Position);
  return out;
}

}  // namespace

TestRelay::TestRelay(std::unique_ptr<rollback_session::UdpSocket> socket, const Config& config)
    : _socket(std::move(socket)), _config(config) {}

// Returns null for an address without a seat. Clients are held by unique_ptr, so the pointer stays
// valid when _clients grows.
TestRelay::Client* TestRelay::Find(const sockaddr_in& addr) {
  for (auto& client : _clients)
    if (SameAddress(client->addr, addr)) return client.get();
  return nullptr;
}

TestRelay::Client* TestRelay::BySeat(int seat) {
  for (auto& client : _clients)
    if (client->seat == seat) return client.get();
  return nullptr;
}

// One bit per active seat: with seats 0 and 2 active the mask is 1 | 4 = 5. Waiting seats are left
// out.
uint32_t TestRelay::ActiveMask() const {
  uint32_t mask = 0;
  for (const auto& client : _clients)
    if (client->active) mask |= 1u << client->seat;
  return mask;
}

void TestRelay::SendRaw(const sockaddr_in& to, const UdpRelayMsg& msg) {
  const std::vector<uint8_t> bytes = Bytes(msg);
  _socket->Send(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0,
                reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The id has to be set before the message is serialized, because resends repeat the stored bytes
// unchanged and the acknowledgement names that id. Ids count from 1 separately for each client.
void TestRelay::SendReliable(Client& client, UdpRelayMsg& msg) {
  msg.hdr.message_id = client.next_id++;
  Pending pending;
  pending.bytes = Bytes(msg);
  pending.last_sent = NowMs();
  _socket->Send(reinterpret_cast<const char*>(pending.bytes.data()), int(pending.bytes.size()), 0,
                reinterpret_cast<const sockaddr*>(&client.addr), sizeof client.addr);
  client.pending[msg.hdr.message_id] = std::move(pending);
}

// Drains first, so acknowledgements that have already arrived cancel their resends in the same
// call.
void TestRelay::Poll() {
  uint8_t buffer[2048];
  for (;;) {
    sockaddr_in from = {};
    const int len = _socket->Receive(buffer, from, int(sizeof buffer));
    if (len < 0) break;
    if (UdpRelayMsg::HasMagic(buffer, len)) {
      OnRelayDatagram(from, buffer, len);
    } else {
      OnPeerDatagram(from, buffer, len);
    }
  }
  // Read after the drain: a reply sent during it could otherwise have a later last_sent, and the
  // unsigned difference would wrap to a huge age.
  const uint32_t now = NowMs();
  for (auto& client : _clients) {
    for (auto& [id, pending] : client->pending) {
      // Unsigned subtraction survives the clock wrapping: last sent at 0xFFFFFFF0 and now 0xB8
      // gives 200, which is due.
      if (now - pending.last_sent < kResendMs) continue;
      pending.last_sent = now;
      _socket->Send(reinterpret_cast<const char*>(pending.bytes.data()), int(pending.bytes.size()), 0,
                    reinterpret_cast<const sockaddr*>(&client->addr), sizeof client->addr);
    }
  }
  for (auto& client : _clients)
    if (client->waiting) AdmitLateJoiner(*client);
}

// Pings are answered for anyone; everything after the lookup needs a seat. Acknowledgements and
// frame reports return early and are not acknowledged themselves, while the other types are.
void TestRelay::OnRelayDatagram(const sockaddr_in& from, const uint8_t* data, int len) {
  auto msg = std::make_unique<UdpRelayMsg>();
  std::vector<uint8_t> copy(data, data + len);
  Buffer buf;
  buf.m_pData = copy.data();
  buf.m_Size = uint32_t(len);
  msg->Read(buf);
  if (msg->hdr.type == UdpRelayMsg::Ping) {
    UdpRelayMsg pong(UdpRelayMsg::Pong);
    pong.ping.time = msg->ping.time;
    SendRaw(from, pong);
    return;
  }
  // Comes before the lookup because it may create the client that Find then returns. With a full
  // room Find still gives null, and the request goes unacknowledged.
  if (msg->hdr.type == UdpRelayMsg::RequestInfo) OnRequestInfo(from);
  Client* client = Find(from);
  if (client == nullptr) return;
  if (msg->hdr.type == UdpRelayMsg::MsgAck) {
    client->pending.erase(msg->msg_ack.message_id);
    return;
  }
  if (msg->hdr.type == UdpRelayMsg::FrameReport) {
    // Reports can arrive out of order: 38 after 40 leaves 40.
    client->last_frame = std::max(client->last_frame, msg->frame.frame);
    return;
  }
  // Sent before the duplicate check, so a repeat whose first acknowledgement was lost is
  // acknowledged again, though not handled again.
  UdpRelayMsg ack(UdpRelayMsg::MsgAck);
  ack.msg_ack.message_id = msg->hdr.message_id;
  SendRaw(from, ack);
  if (!client->seen.insert(msg->hdr.message_id).second) return;
  switch (msg->hdr.type) {
    case UdpRelayMsg::StartGameRequest:
      if (_started) break;
      _started = true;
      for (auto& other : _clients) {
        if (!other->active) continue;
        UdpRelayMsg start(UdpRelayMsg::StartGame);
        start.start_game.peers = msg->start_game.peers;
        start.start_game.sequence = other->prefs_sequence++;
        SendReliable(*other, start);
      }
      if (print) print("started peers " + std::to_string(msg->start_game.peers));
      break;
    case UdpRelayMsg::ChatMsg:
      for (auto& other : _clients) {
        // Chat skips its sender. A negative dest reaches every other active client, while dest 2
        // reaches seat 2 alone.
        if (!other->active || other.get() == client) continue;
        if (msg->chat_msg.dest >= 0 && other->seat != msg->chat_msg.dest) continue;
        // Each recipient gets its own copy, since the sequence and the message id differ per
        // client.
        UdpRelayMsg chat = *msg;
        chat.chat_msg.src = client->seat;
        chat.chat_msg.sequence = other->chat_sequence++;
        SendReliable(*other, chat);
      }
      break;
    case UdpRelayMsg::PlayerPrefs:
      // Unlike chat, preferences also go back to the player who sent them.
      for (auto& other : _clients) {
        if (!other->active) continue;
        UdpRelayMsg prefs = *msg;
        prefs.player_prefs.player = client->seat;
        prefs.player_prefs.sequence = other->prefs_sequence++;
        SendReliable(*other, prefs);
      }
      break;
    case UdpRelayMsg::ChecksumReport:
      // A second report from the same seat for the same frame replaces the first.
      _checksums[msg->checksum_report.frame][client->seat] = msg->checksum_report.checksum;
      break;
    case UdpRelayMsg::StateResponse:
      OnStateSlice(*msg);
      break;
    case UdpRelayMsg::PlayerDropped:
      if (print) print("dropped " + std::to_string(msg->drop_player.player));
      break;
    default:
      break;
  }
}

// An address that already has a seat changes nothing here; its room information is already being
// resent if unacknowledged.
void TestRelay::OnRequestInfo(const sockaddr_in& from) {
  if (Find(from) != nullptr) return;
  std::set<int> taken;
  for (const auto& client : _clients) taken.insert(client->seat);
  int seat = -1;
  // Seats of the first start before late ones.
  for (int pass = 0; pass < 2 && seat < 0; ++pass) {
    // With four seats and late_seats 0b0010, pass 0 hands out 0, 2 and 3, and pass 1 hands out 1.
    for (int s = 0; s < _config.room_size && seat < 0; ++s) {
      const bool late = (_config.late_seats & (1u << s)) != 0;
      if (taken.count(s) == 0 && late == (pass == 1)) seat = s;
    }
  }
  if (seat < 0) {
    UdpRelayMsg rejected(UdpRelayMsg::ConnectionRejected);
    rejected.connection_rejected.reason = 1;  // full
    // The pending entry dies with this temporary client, so a rejection is sent once per request
    // and not resent.
    Client stranger;
    stranger.addr = from;
    SendReliable(stranger, rejected);
    return;
  }
  auto client = std::make_unique<Client>();
  client->addr = from;
  client->seat = seat;
  if ((_config.late_seats & (1u << seat)) != 0) {
    client->waiting = true;
  } else {
    client->active = true;
    UdpRelayMsg info(UdpRelayMsg::ResponseInfo);
    info.response_info.room_size = uint8_t(_config.room_size);
    info.response_info.you = uint8_t(seat);
    info.response_info.start_frame = -1;
    // Names every seat of the first start, taken or not: four seats with late_seats 0b0010 give
    // 0b1101.
    uint32_t first = 0;
    for (int s = 0; s < _config.room_size; ++s)
      if ((_config.late_seats & (1u << s)) == 0) first |= 1u << s;
    info.response_info.active_players = first;
    SendReliable(*client, info);
  }
  if (print) print("seat " + std::to_string(seat));
  _clients.push_back(std::move(client));
}

// The host is the first active client in order of arrival. With reports up to 612,
// join_after_frame 600 and join_lead 90, the join frame is 702.
void TestRelay::AdmitLateJoiner(Client& joiner) {
  int newest = -1;
  Client* host = nullptr;
  for (auto& client : _clients) {
    if (!client->active) continue;
    newest = std::max(newest, client->last_frame);
    if (host == nullptr) host = client.get();
  }
  // The joiner stays waiting, so the next Poll tries again.
  if (!_started || host == nullptr || newest < _config.join_after_frame) return;
  joiner.waiting = false;
  _join_frame = newest + _config.join_lead;
  // The joiner is not active yet, so its bit is added by hand.
  const uint32_t mask = ActiveMask() | (1u << joiner.seat);
  for (auto& client : _clients) {
    if (!client->active) continue;
    UdpRelayMsg join(UdpRelayMsg::JoinPlayer);
    join.join_player.player = uint8_t(joiner.seat);
    join.join_player.frame = _join_frame;
    SendReliable(*client, join);
  }
  UdpRelayMsg request(UdpRelayMsg::StateRequested);
  request.frame.frame = _join_frame;
  SendReliable(*host, request);
  UdpRelayMsg info(UdpRelayMsg::ResponseInfo);
  info.response_info.room_size = uint8_t(_config.room_size);
  info.response_info.you = uint8_t(joiner.seat);
  info.response_info.start_frame = _join_frame;
  info.response_info.active_players = mask;
  SendReliable(joiner, info);
  // Set last, so the loop above does not send the joiner its own join message. From here on it
  // receives peer datagrams and chat.
  joiner.active = true;
  if (print) print("join " + std::to_string(joiner.seat) + " at " + std::to_string(_join_frame));
}

// The first slice fixes the frame and the count; slices of another frame are ignored. Nothing is
// forwarded until the set is complete.
void TestRelay::OnStateSlice(const UdpRelayMsg& msg) {
  const auto& slice = msg.state_response;
  if (_state_forwarded || slice.slice_count == 0 || slice.slice_index >= slice.slice_count) return;
  if (_slices.empty()) {
    _slice_count = slice.slice_count;
    _state_frame = slice.frame;
    _state_generation = slice.generation;
    _state_compressed = slice.is_compressed;
  }
  if (slice.frame != _state_frame) return;
  _slices[slice.slice_index].assign(slice.data, slice.data + slice.DataLength());
  // Keyed by index, so repeats do not count: slices 2, 0, 0, 1 of three give sizes 1, 2, 2, 3.
  if (int(_slices.size()) != _slice_count) return;
  Client* joiner = BySeat(-1);
  for (auto& client : _clients)
    if ((_config.late_seats & (1u << client->seat)) != 0 && client->active) joiner = client.get();
  if (joiner == nullptr) return;
  for (const auto& [index, data] : _slices) {
    UdpRelayMsg out(UdpRelayMsg::StateResponse);
    // The last slice supplies the fields all slices share; index, length and data are then
    // replaced for each one.
    out.state_response = slice;
    out.state_response.slice_index = uint8_t(index);
    out.state_response.length = uint32_t(data.size());
    std::memcpy(out.state_response.data, data.data(), data.size());
    SendReliable(*joiner, out);
  }
  _state_forwarded = true;
  if (print) print("state " + std::to_string(_state_frame) + " forwarded");
}

void TestRelay::OnPeerDatagram(const sockaddr_in& from, uint8_t* data, int len) {
  Client* sender = Find(from);
  if (sender == nullptr || !sender->active || len < rollback_session::UdpMsg::kHeaderSize) return;
  // Rebuilds the upper three bytes of the session id: 56 34 12 (hex) gives 0x12345600, which
  // matches session 0x12345678. The lowest byte takes no part.
  const uint32_t session = uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  if (session != (_config.session_id & 0xFFFFFF00u)) return;
  Client* to = BySeat(data[4]);
  if (to == nullptr || to == sender || !to->active) return;
  // The receiver learns the sender from this byte. The datagram is then passed on once, without
  // acknowledgement or resend.
  data[0] = uint8_t(sender->seat);
  _socket->Send(reinterpret_cast<const char*>(data), len, 0, reinterpret_cast<const sockaddr*>(&to->addr),
                sizeof to->addr);
  ++_forwarded;
}

// Only notifies the other clients; the dropped client keeps its seat and stays active in the
// relay.
void TestRelay::DropPlayer(int seat) {
  for (auto& client : _clients) {
    if (!client->active || client->seat == seat) continue;
    UdpRelayMsg drop(UdpRelayMsg::DropPlayer);
    drop.drop_player.player = seat;
    SendReliable(*client, drop);
  }
}

// A text longer than the message field is cut to fit, with its terminator.
void TestRelay::EndGame(const char* text) {
  for (auto& client : _clients) {
    if (!client->active) continue;
    UdpRelayMsg end(UdpRelayMsg::EndGame);
    std::snprintf(end.end_game.message, sizeof end.end_game.message, "%s", text);
    SendReliable(*client, end);
  }
}

// A distinct count of 1 means all reporting seats agree: checksums 7 and 7 print "reports 2
// distinct 1", 7 and 9 print "distinct 2".
void TestRelay::Report() {
  if (!print) return;
  for (const auto& [frame, seats] : _checksums) {
    std::set<uint32_t> distinct;
    for (const auto& [seat, checksum] : seats) distinct.insert(checksum);
    print("frame " + std::to_string(frame) + " reports " + std::to_string(seats.size()) + " distinct " +
          std::to_string(distinct.size()));
  }
}

}  // namespace rollback_test
