// The message between a session and the relay server, one per UDP datagram.
// It starts with the 8 magic bytes "pmlrelay" (which tell it from a peer
// message), the header bytes 1, 8, 0, a type byte 1 to 18 and a u32
// message id, then the fields of its type, little-endian, one after another.
// Unlike the peer message it is written and read field by field through a
// plain Buffer, so a short datagram simply leaves the fields it lacks unread.
#pragma once

#include <cstdint>

#include "Files/Support/PlainBuffer.h"

namespace rollback_session {

struct UdpRelayMsg {
  enum Type : uint8_t {
    Invalid = 0,
    RequestInfo = 1,
    ConnectionRejected = 2,
    ResponseInfo = 3,
    Ping = 4,
    Pong = 5,
    MsgAck = 6,
    StartGameRequest = 7,
    StartGame = 8,
    EndGame = 9,
    ChecksumReport = 10,
    ChatMsg = 11,
    PlayerPrefs = 12,
    DropPlayer = 13,
    PlayerDropped = 14,
    JoinPlayer = 15,
    FrameReport = 16,
    StateRequested = 17,
    StateResponse = 18,
  };

  static constexpr int kMagicSize = 8;
  static constexpr uint8_t kMagic[kMagicSize] = {'p', 'm', 'l', 'r', 'e', 'l', 'a', 'y'};
  static constexpr int kHeaderSize = 16;
  static constexpr int kDatagramCapacity = 1200;  // send and receive buffers
  static constexpr int kMaxGameStateSliceSize = 1000;
  static constexpr int kMaxSlices = 256;
  static constexpr int kMaxPlayerPrefsSize = 800;
  static constexpr int kChatContentSize = 128;
  static constexpr int kTextSize = 256;  // rejection and end-game texts
  static constexpr int kPlayerTokenSize = 16;

  struct Header {
    uint8_t magic[kMagicSize] = {};
    uint8_t header_bytes[3] = {};
    uint8_t type = Invalid;
    uint32_t message_id = 0;
  };

  // Text areas hold one byte more than they carry, always 0, so a text
  // that fills its area on the wire still ends in memory.
  struct RequestInfoPayload {
    uint32_t relay_session_id = 0;
    int64_t client_data = 0;
    uint8_t player_token[kPlayerTokenSize] = {};
    uint8_t use_player_prefs = 0;
    int32_t ping = 0;
  };
  struct ConnectionRejectedPayload {
    uint8_t reason = 0;
    char message[kTextSize + 1] = {};
  };
  struct ResponseInfoPayload {
    uint8_t room_size = 0;
    uint8_t you = 0;
    int32_t start_frame = 0;
    uint32_t active_players = 0;
  };
  struct PingPayload {  // Ping and Pong
    uint64_t time = 0;
  };
  struct MsgAckPayload {
    uint32_t message_id = 0;
  };
  struct StartGamePayload {  // StartGameRequest and StartGame
    uint32_t peers = 0;
    uint32_t sequence = 0;
  };
  struct EndGamePayload {
    char message[kTextSize + 1] = {};
  };
  struct ChecksumReportPayload {
    int32_t frame = 0;
    uint32_t checksum = 0;
  };
  struct ChatMsgPayload {
    int32_t src = 0;
    int32_t dest = 0;
    uint32_t sequence = 0;
    char content[kChatContentSize + 1] = {};
  };
  // `length` is the value on the wire and may claim more than the 800 bytes
  // held; DataLength() is what `data` holds.
  struct PlayerPrefsPayload {
    int32_t player = 0;
    uint32_t sequence = 0;
    uint32_t length = 0;
    uint8_t data[kMaxPlayerPrefsSize] = {};
    uint32_t DataLength() const {
      return length < kMaxPlayerPrefsSize ? length : uint32_t{kMaxPlayerPrefsSize};
    }
  };
  struct PlayerPayload {  // DropPlayer and PlayerDropped
    int32_t player = 0;
  };
  struct JoinPlayerPayload {
    uint8_t player = 0;
    int32_t frame = 0;
  };
  struct FramePayload {  // FrameReport and StateRequested
    int32_t frame = 0;
  };
  // As with the preferences, `length` may claim more than the 1000 bytes held.
  struct StateResponsePayload {
    uint8_t is_compressed = 0;
    uint8_t slice_count = 0;
    uint8_t slice_index = 0;
    uint32_t length = 0;
    int32_t frame = 0;
    int32_t generation = 0;
    uint8_t data[kMaxGameStateSliceSize] = {};
    uint32_t DataLength() const {
      return length < kMaxGameStateSliceSize ? length : uint32_t{kMaxGameStateSliceSize};
    }
  };

  Header hdr;
  RequestInfoPayload request_info;
  ConnectionRejectedPayload connection_rejected;
  ResponseInfoPayload response_info;
  PingPayload ping;  // Ping and Pong
  MsgAckPayload msg_ack;
  StartGamePayload start_game;  // StartGameRequest and StartGame
  EndGamePayload end_game;
  ChecksumReportPayload checksum_report;
  ChatMsgPayload chat_msg;
  PlayerPrefsPayload player_prefs;
  PlayerPayload drop_player;  // DropPlayer and PlayerDropped
  JoinPlayerPayload join_player;
  FramePayload frame;  // FrameReport and StateRequested
  StateResponsePayload state_response;

  // Zero-filled with the magic, the header bytes 1, 8, 0 and `type`.
  explicit UdpRelayMsg(Type type = Invalid);

  // Appends the header and the type's fields at the buffer's position.
  // Writing stops at the first field that does not fit (a 1200-byte buffer
  // holds every message). The preferences and state data write DataLength()
  // bytes. A type outside 1 to 18 writes the header only.
  void Write(Buffer& buf) const;

  // Parses a received datagram (buffer size = its length, position 0):
  // header, then the type's fields. Reading stops at the first field the
  // remaining bytes do not hold whole, leaving it and every later field as
  // they were; it never reads past the buffer's size. The preferences and
  // state data read DataLength() bytes, and only when all are there. A type
  // outside 1 to 18 reads no payload. The magic is the caller's to check.
  void Read(Buffer& buf);

  // Whether the datagram starts with the magic (false below 8 bytes).
  static bool HasMagic(const uint8_t* data, int len);
};

// The relay log's name of a type ("request-info", ...), or null for a type
// it has no name for.
const char* UdpRelayMsgTypeName(int type);

}  // namespace rollback_session
