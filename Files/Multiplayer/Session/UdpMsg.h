// The peer message: one per UDP datagram between two endpoints, a 12-byte
// header and a payload laid out by type. Every multi-byte field is
// little-endian with nothing between fields; a message is built zero-filled,
// so every byte the sender does not set goes out as 0.
//
// Header: [0] u32 relay_session_id, [4] u8 queue, [5] u16 magic,
// [7] u16 sequence, [9] u8 type, [10] u8 marker (1), [11] u8 reserved (0).
// The relay session id and the queue are stamped at transmission
// (StampTransmission), the magic and sequence when the message is queued.
#pragma once

#include <cstdint>

#include "Files/Multiplayer/Session/ConnectStatus.h"

namespace rollback_session {

struct UdpMsg {
  enum MsgType : uint8_t {
    Invalid = 0,
    SyncRequest = 1,
    SyncReply = 2,
    Input = 3,
    QualityReport = 4,
    QualityReply = 5,
    KeepAlive = 6,
    InputAck = 7,
  };

  static constexpr int kHeaderSize = 12;
  static constexpr int kMaxPlayers = 4;            // connect-status entries of every input message
  static constexpr int kMaxCompressedBits = 4096;  // an input message carries fewer bits
  static constexpr int kInputFixedPayload = 51;    // input payload before its bits
  static constexpr int kConnectStatusSize = 8;
  static constexpr int kBitsCapacity = 4096;  // bytes reserved for the bits in memory
  // The largest datagram: an input message of 4095 bits.
  static constexpr int kMaxDatagramSize = kHeaderSize + kInputFixedPayload + (kMaxCompressedBits - 1 + 7) / 8;

  struct Header {
    uint32_t relay_session_id = 0;
    uint8_t queue = 0;
    uint16_t magic = 0;
    uint16_t sequence = 0;
    uint8_t type = Invalid;
    uint8_t marker = 0;
    uint8_t reserved = 0;
  };

  struct SyncRequestPayload {
    uint32_t random_request = 0;  // 0 to 65535
  };
  struct SyncReplyPayload {
    uint32_t random_reply = 0;  // the request's value, echoed
  };
  struct QualityReportPayload {
    int8_t frame_rate = 0;
    int8_t frame_delay = 0;
    uint32_t send_time = 0;
  };
  struct QualityReplyPayload {
    uint32_t pong = 0;  // the report's send_time, echoed
  };
  struct InputPayload {
    ConnectStatus peer_connect_status[kMaxPlayers];
    int32_t generation = 0;
    int32_t start_frame = 0;
    int32_t ack_generation = 0;
    bool disconnect_requested = false;
    int32_t ack_frame = 0;  // travels as a signed 31-bit number
    uint16_t num_bits = 0;
    uint8_t input_size = 0;
    uint8_t bits[kBitsCapacity] = {};
  };
  struct InputAckPayload {
    int32_t ack_generation = 0;
    int32_t ack_frame = 0;  // travels as a signed 31-bit number
  };

  Header hdr;
  SyncRequestPayload sync_request;
  SyncReplyPayload sync_reply;
  QualityReportPayload quality_report;
  QualityReplyPayload quality_reply;
  InputPayload input;
  InputAckPayload input_ack;

  // A zero-filled message of `type` with marker 1.
  explicit UdpMsg(MsgType type = Invalid);

  // Payload bytes that follow the header for the type. Only types 1 to 7 are
  // ever built for sending; another type is a caller's bug (assertion).
  int PayloadSize() const;
  // 12 + PayloadSize(): the datagram's length.
  int Size() const { return kHeaderSize + PayloadSize(); }

  // Writes the datagram (Size() bytes) into `out`, which holds
  // kMaxDatagramSize bytes or more; answers its length. num_bits must be
  // below kMaxCompressedBits (assertion).
  int Write(uint8_t* out) const;

  // Reads a received datagram. False, leaving `out` unspecified, when it is
  // malformed: shorter than the header, or than the header plus the payload
  // its type (1 to 7) needs, or an input message whose num_bits is
  // kMaxCompressedBits or more, needs more bytes than arrived, or carries
  // bits with an input size outside 1 to 30. Another type (0, or above 7)
  // reads the header only; the protocol decides what to do with it.
  static bool Read(const uint8_t* data, int len, UdpMsg& out);

  // The header bytes that depend on the route, written into a datagram just
  // before it leaves: the relay session id, and the low 8 bits of the queue
  // number (a spectator's 1000 + i becomes 232 + i).
  static void StampTransmission(uint8_t* datagram, uint32_t relay_session_id, int queue);
};

// The name of a type in the log ("sync-request", ...), or null for another.
const char* UdpMsgTypeName(int type);

}  // namespace rollback_session
