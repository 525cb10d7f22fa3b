/*
 * Turns a UdpRelayMsg into the bytes of one datagram and back. Write and Read wrap the caller's
 * Buffer in a FieldWriter or a FieldReader and send it through WalkHeader and then WalkPayload,
 * templates that name the fields once for both directions, so the order of their calls is the wire
 * layout. The header has to go first, since hdr.type selects the payload fields. Each wrapper
 * remembers the first field that failed and ignores the rest, and no error reaches the caller.
 */
#include "Files/Multiplayer/Session/UdpRelayMsg.h"

#include <cstring>

#include "Files/Multiplayer/Session/WireBytes.h"

namespace rollback_session {
namespace {

using namespace wire;

// Puts fields into the buffer until one does not fit.
class FieldWriter {
 public:
  explicit FieldWriter(Buffer& buf) : _buf(buf) {}
  void U8(uint8_t value) { Bytes(&value, 1); }
  void U32(uint32_t value) {
    uint8_t bytes[4];
    PutU32(bytes, value);
    Bytes(bytes, 4);
  }
  void S32(int32_t value) { U32(uint32_t(value)); }
  void U64(uint64_t value) {
    uint8_t bytes[8];
    PutU64(bytes, value);
    Bytes(bytes, 8);
  }
  void S64(int64_t value) { U64(uint64_t(value)); }
  void Bytes(const void* source, uint32_t count) {
    if (_stopped) return;
    const uint32_t before = _buf.m_Position;
    _buf.WriteByteArray(count, static_cast<const uint8_t*>(source));
    // A position that did not move by exactly `count` marks the field as failed. The flag then
    // sticks: with 2 bytes left a U32 fails, and a U8 after it could otherwise still fit and land
    // where the U32 belongs. A count of 0 passes, so empty data does not stop the walk.
    _stopped = _buf.m_Position != before + count;
  }

 private:
  Buffer& _buf;
  bool _stopped = false;
};

// Takes fields out of the buffer until one is not there whole; that field
// and the later ones keep their values.
class FieldReader {
 public:
  explicit FieldReader(Buffer& buf) : _buf(buf) {}
  void U8(uint8_t& value) { Bytes(&value, 1); }
  void U32(uint32_t& value) {
    uint8_t bytes[4];
    if (Bytes(bytes, 4)) value = GetU32(bytes);
  }
  void S32(int32_t& value) {
    // Starts from the current value, so when U32 fails the assignment below puts back what was
    // there.
    uint32_t word = uint32_t(value);
    U32(word);
    value = int32_t(word);
  }
  void U64(uint64_t& value) {
    uint8_t bytes[8];
    if (Bytes(bytes, 8)) value = GetU64(bytes);
  }
  void S64(int64_t& value) {
    uint64_t word = uint64_t(value);
    U64(word);
    value = int64_t(word);
  }
  bool Bytes(void* target, uint32_t count) {
    if (_stopped) return false;
    const uint32_t before = _buf.m_Position;
    _buf.ReadByteArray(count, static_cast<uint8_t*>(target));
    _stopped = _buf.m_Position != before + count;
    return !_stopped;
  }

 private:
  Buffer& _buf;
  bool _stopped = false;
};

// Writing and reading walk the same list of fields per type. `Msg` is
// const for writing.
template <class Msg, class Fields>
void WalkPayload(Msg& m, Fields& f) {
  switch (m.hdr.type) {
    case UdpRelayMsg::RequestInfo:
      f.U32(m.request_info.relay_session_id);
      f.S64(m.request_info.client_data);
      f.Bytes(m.request_info.player_token, UdpRelayMsg::kPlayerTokenSize);
      f.U8(m.request_info.use_player_prefs);
      f.S32(m.request_info.ping);
      break;
    case UdpRelayMsg::ConnectionRejected:
      f.U8(m.connection_rejected.reason);
      f.Bytes(m.connection_rejected.message, UdpRelayMsg::kTextSize);
      break;
    case UdpRelayMsg::ResponseInfo:
      f.U8(m.response_info.room_size);
      f.U8(m.response_info.you);
      f.S32(m.response_info.start_frame);
      f.U32(m.response_info.active_players);
      break;
    case UdpRelayMsg::Ping:
    case UdpRelayMsg::Pong:
      f.U64(m.ping.time);
      break;
    case UdpRelayMsg::MsgAck:
      f.U32(m.msg_ack.message_id);
      break;
    case UdpRelayMsg::StartGameRequest:
    case UdpRelayMsg::StartGame:
      f.U32(m.start_game.peers);
      f.U32(m.start_game.sequence);
      break;
    case UdpRelayMsg::EndGame:
      f.Bytes(m.end_game.message, UdpRelayMsg::kTextSize);
      break;
    case UdpRelayMsg::ChecksumReport:
      f.S32(m.checksum_report.frame);
      f.U32(m.checksum_report.checksum);
      break;
    case UdpRelayMsg::ChatMsg:
      f.S32(m.chat_msg.src);
      f.S32(m.chat_msg.dest);
      f.U32(m.chat_msg.sequence);
      f.Bytes(m.chat_msg.content, UdpRelayMsg::kChatContentSize);
      break;
    case UdpRelayMsg::PlayerPrefs:
      f.S32(m.player_prefs.player);
      f.U32(m.player_prefs.sequence);
      f.U32(m.player_prefs.length);
      // `length` must be walked before `data`: when reading, DataLength() works from the value
      // that has just arrived. A length of 900 is clamped to 800, so the read stays within the
      // array.
      f.Bytes(m.player_prefs.data, m.player_prefs.DataLength());
      break;
    case UdpRelayMsg::DropPlayer:
    case UdpRelayMsg::PlayerDropped:
      f.S32(m.drop_player.player);
      break;
    case UdpRelayMsg::JoinPlayer:
      f.U8(m.join_player.player);
      f.S32(m.join_player.frame);
      break;
    case UdpRelayMsg::FrameReport:
    case UdpRelayMsg::StateRequested:
      f.S32(m.frame.frame);
      break;
    case UdpRelayMsg::StateResponse:
      // The largest message: 3 + 4 + 4 + 4 bytes of fields and up to 1000 of data, 1015 in all, or
      // 1031 with the header.
      f.U8(m.state_response.is_compressed);
      f.U8(m.state_response.slice_count);
      f.U8(m.state_response.slice_index);
      f.U32(m.state_response.length);
      f.S32(m.state_response.frame);
      f.S32(m.state_response.generation);
      f.Bytes(m.state_response.data, m.state_response.DataLength());
      break;
    default:
      break;  // no payload
  }
}

// The bytes add up to kHeaderSize: 8 + 3 + 1 + 4 = 16.
template <class Msg, class Fields>
void WalkHeader(Msg& m, Fields& f) {
  f.Bytes(m.hdr.magic, UdpRelayMsg::kMagicSize);
  f.Bytes(m.hdr.header_bytes, 3);
  f.U8(m.hdr.type);
  f.U32(m.hdr.message_id);
}

}  // namespace

// The payloads are zeroed by their member initializers, and message_id stays 0 until
// UdpRelayProtocol::SendReliableMsg numbers the message. Read replaces the values set here with
// those that arrive.
UdpRelayMsg::UdpRelayMsg(Type type) {
  std::memcpy(hdr.magic, kMagic, kMagicSize);
  hdr.header_bytes[0] = 1;
  hdr.header_bytes[1] = 8;
  hdr.header_bytes[2] = 0;
  hdr.type = type;
}

void UdpRelayMsg::Write(Buffer& buf) const {
  FieldWriter writer(buf);
  WalkHeader(*this, writer);
  WalkPayload(*this, writer);
}

void UdpRelayMsg::Read(Buffer& buf) {
  FieldReader reader(buf);
  // Fills hdr.type, which the next call switches on. If the datagram ends before the type byte,
  // the type given at construction remains, but the stopped reader then takes no payload field.
  WalkHeader(*this, reader);
  WalkPayload(*this, reader);
  // The terminators past the text areas stay 0 whatever arrived.
  connection_rejected.message[kTextSize] = '\0';
  end_game.message[kTextSize] = '\0';
  chat_msg.content[kChatContentSize] = '\0';
}

bool UdpRelayMsg::HasMagic(const uint8_t* data, int len) {
  // The length test comes first so that memcmp never looks past a datagram shorter than 8 bytes; a
  // negative `len` fails it too.
  return data != nullptr && len >= kMagicSize && std::memcmp(data, kMagic, kMagicSize) == 0;
}

const char* UdpRelayMsgTypeName(int type) {
  switch (type) {
    case UdpRelayMsg::RequestInfo:
      return "request-info";
    case UdpRelayMsg::ConnectionRejected:
      return "connection-rejected";
    case UdpRelayMsg::ResponseInfo:
      return "response-info";
    case UdpRelayMsg::Ping:
      return "ping";
    case UdpRelayMsg::Pong:
      return "pong";
    case UdpRelayMsg::MsgAck:
      return "msg-ack";
    case UdpRelayMsg::StartGameRequest:
      return "start-game-request";
    case UdpRelayMsg::StartGame:
      return "start-game";
    case UdpRelayMsg::EndGame:
      return "end-game";
    case UdpRelayMsg::ChatMsg:
      return "chat-msg";
    case UdpRelayMsg::PlayerPrefs:
      return "player-prefs";
    case UdpRelayMsg::DropPlayer:
      return "drop-player";
    case UdpRelayMsg::PlayerDropped:
      return "player-dropped";
    case UdpRelayMsg::JoinPlayer:
      return "join-player";
    case UdpRelayMsg::FrameReport:
      return "frame-report";
    case UdpRelayMsg::StateRequested:
      return "state-requested";
    case UdpRelayMsg::StateResponse:
      return "state-response";
    default:
      return nullptr;  // ChecksumReport too: the relay log calls it unknown
  }
}

}  // namespace rollback_session
