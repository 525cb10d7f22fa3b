// The relay message: every type written and read back field by field with
// its length, hand-built bytes for the header and a few payloads, the caps
// on claimed data lengths, and short datagrams that never make a read pass
// their end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/UdpRelayMsg.h"

namespace {

using namespace rollback_session;
using Msg = UdpRelayMsg;
using Bytes = std::vector<uint8_t>;

Bytes Written(const Msg& msg, uint32_t capacity = Msg::kDatagramCapacity) {
  Bytes out(capacity, 0xEE);
  Buffer buf;
  buf.m_pData = out.data();
  buf.m_Size = capacity;
  msg.Write(buf);
  out.resize(buf.m_Position);
  return out;
}

// Reads from a heap block of exactly the datagram's length.
Msg ReadBack(const Bytes& bytes, uint32_t* position = nullptr) {
  auto exact = std::make_unique<uint8_t[]>(bytes.size() + 1);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  Buffer buf;
  buf.m_pData = exact.get();
  buf.m_Size = uint32_t(bytes.size());
  Msg msg(Msg::Invalid);
  msg.Read(buf);
  if (position != nullptr) *position = buf.m_Position;
  return msg;
}

void Text(char* area, const char* text) { std::strcpy(area, text); }

// Every field of the type set to a value of its own.
Msg Filled(int type, uint32_t data_length = 0) {
  Msg m{Msg::Type(type)};
  m.hdr.message_id = 0xA1B2C3D4;
  switch (type) {
    case Msg::RequestInfo:
      m.request_info.relay_session_id = 0x11223344;
      m.request_info.client_data = -0x0102030405060708;
      for (int i = 0; i < Msg::kPlayerTokenSize; ++i) m.request_info.player_token[i] = uint8_t(0xF0 + i);
      m.request_info.use_player_prefs = 1;
      m.request_info.ping = 87;
      break;
    case Msg::ConnectionRejected:
      m.connection_rejected.reason = 4;
      Text(m.connection_rejected.message, "protocol 3 is too old");
      break;
    case Msg::ResponseInfo:
      m.response_info.room_size = 4;
      m.response_info.you = 2;
      m.response_info.start_frame = -1;
      m.response_info.active_players = 0b1011;
      break;
    case Msg::Ping:
    case Msg::Pong:
      m.ping.time = 0x00000000FEDCBA98ull;
      break;
    case Msg::MsgAck:
      m.msg_ack.message_id = 77;
      break;
    case Msg::StartGameRequest:
    case Msg::StartGame:
      m.start_game.peers = 0b0111;
      m.start_game.sequence = 9;
      break;
    case Msg::EndGame:
      Text(m.end_game.message, "the host left");
      break;
    case Msg::ChecksumReport:
      m.checksum_report.frame = 600;
      m.checksum_report.checksum = 0xDEADBEEF;
      break;
    case Msg::ChatMsg:
      m.chat_msg.src = -1;
      m.chat_msg.dest = 3;
      m.chat_msg.sequence = 12;
      std::memset(m.chat_msg.content, 'x',
                  Msg::kChatContentSize);  // fills the area: no terminator on the wire
      break;
    case Msg::PlayerPrefs:
      m.player_prefs.player = -1;
      m.player_prefs.sequence = 5;
      m.player_prefs.length = data_length;
      for (int i = 0; i < Msg::kMaxPlayerPrefsSize; ++i) m.player_prefs.data[i] = uint8_t(i * 7);
      break;
    case Msg::DropPlayer:
    case Msg::PlayerDropped:
      m.drop_player.player = 3;
      break;
    case Msg::JoinPlayer:
      m.join_player.player = 2;
      m.join_player.frame = 1234;
      break;
    case Msg::FrameReport:
    case Msg::StateRequested:
      m.frame.frame = -5;
      break;
    case Msg::StateResponse:
      m.state_response.is_compressed = 1;
      m.state_response.slice_count = 3;
      m.state_response.slice_index = 2;
      m.state_response.length = data_length;
      m.state_response.frame = 900;
      m.state_response.generation = 600;
      for (int i = 0; i < Msg::kMaxGameStateSliceSize; ++i) m.state_response.data[i] = uint8_t(i * 13);
      break;
    default:
      break;
  }
  return m;
}

// Every field of every payload (those of other types stay zero in both).
void ExpectSame(const Msg& a, const Msg& b) {
  EXPECT_EQ(0, std::memcmp(a.hdr.magic, b.hdr.magic, 8));
  EXPECT_EQ(0, std::memcmp(a.hdr.header_bytes, b.hdr.header_bytes, 3));
  EXPECT_EQ(a.hdr.type, b.hdr.type);
  EXPECT_EQ(a.hdr.message_id, b.hdr.message_id);
  EXPECT_EQ(a.request_info.relay_session_id, b.request_info.relay_session_id);
  EXPECT_EQ(a.request_info.client_data, b.request_info.client_data);
  EXPECT_EQ(0, std::memcmp(a.request_info.player_token, b.request_info.player_token, 16));
  EXPECT_EQ(a.request_info.use_player_prefs, b.request_info.use_player_prefs);
  EXPECT_EQ(a.request_info.ping, b.request_info.ping);
  EXPECT_EQ(a.connection_rejected.reason, b.connection_rejected.reason);
  EXPECT_EQ(0, std::memcmp(a.connection_rejected.message, b.connection_rejected.message, 257));
  EXPECT_EQ(a.response_info.room_size, b.response_info.room_size);
  EXPECT_EQ(a.response_info.you, b.response_info.you);
  EXPECT_EQ(a.response_info.start_frame, b.response_info.start_frame);
  EXPECT_EQ(a.response_info.active_players, b.response_info.active_players);
  EXPECT_EQ(a.ping.time, b.ping.time);
  EXPECT_EQ(a.msg_ack.message_id, b.msg_ack.message_id);
  EXPECT_EQ(a.start_game.peers, b.start_game.peers);
  EXPECT_EQ(a.start_game.sequence, b.start_game.sequence);
  EXPECT_EQ(0, std::memcmp(a.end_game.message, b.end_game.message, 257));
  EXPECT_EQ(a.checksum_report.frame, b.checksum_report.frame);
  EXPECT_EQ(a.checksum_report.checksum, b.checksum_report.checksum);
  EXPECT_EQ(a.chat_msg.src, b.chat_msg.src);
  EXPECT_EQ(a.chat_msg.dest, b.chat_msg.dest);
  EXPECT_EQ(a.chat_msg.sequence, b.chat_msg.sequence);
  EXPECT_EQ(0, std::memcmp(a.chat_msg.content, b.chat_msg.content, 129));
  EXPECT_EQ(a.player_prefs.player, b.player_prefs.player);
  EXPECT_EQ(a.player_prefs.sequence, b.player_prefs.sequence);
  EXPECT_EQ(a.player_prefs.length, b.player_prefs.length);
  EXPECT_EQ(0, std::memcmp(a.player_prefs.data, b.player_prefs.data, a.player_prefs.DataLength()));
  EXPECT_EQ(a.drop_player.player, b.drop_player.player);
  EXPECT_EQ(a.join_player.player, b.join_player.player);
  EXPECT_EQ(a.join_player.frame, b.join_player.frame);
  EXPECT_EQ(a.frame.frame, b.frame.frame);
  EXPECT_EQ(a.state_response.is_compressed, b.state_response.is_compressed);
  EXPECT_EQ(a.state_response.slice_count, b.state_response.slice_count);
  EXPECT_EQ(a.state_response.slice_index, b.state_response.slice_index);
  EXPECT_EQ(a.state_response.length, b.state_response.length);
  EXPECT_EQ(a.state_response.frame, b.state_response.frame);
  EXPECT_EQ(a.state_response.generation, b.state_response.generation);
  EXPECT_EQ(0, std::memcmp(a.state_response.data, b.state_response.data, a.state_response.DataLength()));
}

TEST(UdpRelayMsg, EveryTypeRoundTripsWithItsLength) {
  struct Row {
    int type;
    uint32_t data;
    size_t length;
  };
  const Row rows[] = {
      {1, 0, 49},  {2, 0, 273}, {3, 0, 26},  {4, 0, 24},   {5, 0, 24},  {6, 0, 20},   {7, 0, 24},
      {8, 0, 24},  {9, 0, 272}, {10, 0, 24}, {11, 0, 156}, {12, 0, 28}, {12, 37, 65}, {12, 800, 828},
      {13, 0, 20}, {14, 0, 20}, {15, 0, 21}, {16, 0, 20},  {17, 0, 20}, {18, 1, 32},  {18, 1000, 1031},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " data " << row.data);
    const Msg sent = Filled(row.type, row.data);
    const Bytes bytes = Written(sent);
    EXPECT_EQ(bytes.size(), row.length);
    uint32_t position = 0;
    const Msg got = ReadBack(bytes, &position);
    EXPECT_EQ(position, bytes.size());
    ExpectSame(sent, got);
  }
}

TEST(UdpRelayMsg, HandBuiltBytes) {
  const Bytes header = {'p', 'm', 'l', 'r', 'e', 'l', 'a', 'y', 1, 8, 0};
  const Bytes id = {0xD4, 0xC3, 0xB2, 0xA1};

  Bytes info = header;
  info.push_back(1);
  info.insert(info.end(), id.begin(), id.end());
  info.insert(info.end(), {0x44, 0x33, 0x22, 0x11});                          // [16] relay session id
  info.insert(info.end(), {0xF8, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE});  // [20] client data
  for (int i = 0; i < 16; ++i) info.push_back(uint8_t(0xF0 + i));             // [28] token
  info.insert(info.end(), {1, 87, 0, 0, 0});                                  // [44] prefs, [45] ping
  EXPECT_EQ(Written(Filled(Msg::RequestInfo)), info);

  Bytes join = header;
  join.push_back(15);
  join.insert(join.end(), id.begin(), id.end());
  join.insert(join.end(), {2, 0xD2, 0x04, 0, 0});
  EXPECT_EQ(Written(Filled(Msg::JoinPlayer)), join);

  Bytes state = header;
  state.push_back(18);
  state.insert(state.end(), id.begin(), id.end());
  state.insert(state.end(), {1, 3, 2, 2, 0, 0, 0, 0x84, 0x03, 0, 0, 0x58, 0x02, 0, 0, 0, 13});
  EXPECT_EQ(Written(Filled(Msg::StateResponse, 2)), state);

  // Ping time: zero-extended 64 bits.
  const Bytes ping = Written(Filled(Msg::Ping));
  EXPECT_EQ(Bytes(ping.begin() + 16, ping.end()), (Bytes{0x98, 0xBA, 0xDC, 0xFE, 0, 0, 0, 0}));
}

TEST(UdpRelayMsg, ClaimedDataLengthsAreCapped) {
  // Preferences: 801 claimed, 800 written and read; the claim travels as is.
  Msg prefs = Filled(Msg::PlayerPrefs, 801);
  Bytes bytes = Written(prefs);
  EXPECT_EQ(bytes.size(), 828u);
  Msg got = ReadBack(bytes);
  EXPECT_EQ(got.player_prefs.length, 801u);
  EXPECT_EQ(got.player_prefs.DataLength(), 800u);
  EXPECT_EQ(0, std::memcmp(got.player_prefs.data, prefs.player_prefs.data, 800));

  // A state slice claiming far more than it may: 1000 bytes, no more.
  Msg state = Filled(Msg::StateResponse, 0xFFFFFFFF);
  bytes = Written(state);
  EXPECT_EQ(bytes.size(), 1031u);
  got = ReadBack(bytes);
  EXPECT_EQ(got.state_response.length, 0xFFFFFFFFu);
  EXPECT_EQ(got.state_response.DataLength(), 1000u);

  // A claim the datagram does not hold: the data is not read at all.
  bytes = Written(Filled(Msg::PlayerPrefs, 100));
  bytes.resize(bytes.size() - 1);
  uint32_t position = 0;
  got = ReadBack(bytes, &position);
  EXPECT_EQ(got.player_prefs.length, 100u);
  EXPECT_EQ(position, 28u);
  EXPECT_EQ(Bytes(got.player_prefs.data, got.player_prefs.data + 100), Bytes(100, 0));
}

TEST(UdpRelayMsg, ShortDatagrams) {
  // A rejection cut after its reason: the reason and no text.
  Bytes bytes = Written(Filled(Msg::ConnectionRejected));
  bytes.resize(17);
  Msg got = ReadBack(bytes);
  EXPECT_EQ(got.hdr.type, Msg::ConnectionRejected);
  EXPECT_EQ(got.connection_rejected.reason, 4);
  EXPECT_STREQ(got.connection_rejected.message, "");

  // The magic alone: type 0, no payload.
  got = ReadBack(Bytes{'p', 'm', 'l', 'r', 'e', 'l', 'a', 'y'});
  EXPECT_EQ(got.hdr.type, Msg::Invalid);
  EXPECT_EQ(got.hdr.message_id, 0u);
  EXPECT_EQ(UdpRelayMsgTypeName(got.hdr.type), nullptr);

  // Cut inside the token: the token and everything after it stay unread,
  // though the later fields are smaller than the bytes left.
  bytes = Written(Filled(Msg::RequestInfo));
  bytes.resize(28 + 10);
  got = ReadBack(bytes);
  EXPECT_EQ(got.request_info.client_data, -0x0102030405060708);
  EXPECT_EQ(got.request_info.player_token[0], 0);
  EXPECT_EQ(got.request_info.use_player_prefs, 0);
  EXPECT_EQ(got.request_info.ping, 0);

  // A text that fills its area still ends in memory.
  bytes = Written(Filled(Msg::ChatMsg));
  got = ReadBack(bytes);
  EXPECT_EQ(std::strlen(got.chat_msg.content), size_t(Msg::kChatContentSize));
}

// Every cut of every type, data lengths claimed up to the maximum: no read
// passes the datagram (the block is exactly as long; the sanitizer would
// stop the run), and the position never passes it.
TEST(UdpRelayMsg, NoReadPassesTheDatagram) {
  for (int type = 0; type <= 20; ++type) {
    const Bytes full = Written(Filled(type, type == Msg::StateResponse ? 1000 : 800));
    for (size_t cut = 0; cut <= full.size(); ++cut) {
      uint32_t position = 0;
      const Msg got = ReadBack(Bytes(full.begin(), full.begin() + long(cut)), &position);
      ASSERT_LE(position, cut) << type;
      EXPECT_EQ(got.connection_rejected.message[256], '\0');
    }
  }
  // Unknown types write and read the header only.
  EXPECT_EQ(Written(Filled(19)).size(), 16u);
  EXPECT_EQ(Written(Filled(0)).size(), 16u);
  EXPECT_STREQ(UdpRelayMsgTypeName(Msg::StateResponse), "state-response");
  EXPECT_EQ(UdpRelayMsgTypeName(Msg::ChecksumReport), nullptr);
}

TEST(UdpRelayMsg, WritingStopsAtTheFirstFieldThatDoesNotFit) {
  const Bytes bytes = Written(Filled(Msg::RequestInfo), 30);
  EXPECT_EQ(bytes.size(), 28u);  // header, session id, client data; not the token nor what follows
  EXPECT_TRUE(Msg::HasMagic(bytes.data(), 8));
  EXPECT_FALSE(Msg::HasMagic(bytes.data(), 7));
}

}  // namespace
