/*
 * Converts a peer message between its struct in memory and the bytes of a datagram. Write takes
 * the length from the type, zeroes that many bytes and puts each field at a fixed offset; Read
 * checks the arrived length against the same per-type sizes before it takes a payload field. Both
 * use one set of offsets and go through the byte helpers instead of copying structs, so memory
 * padding never reaches the wire. StampTransmission works later, on the finished bytes.
 */
#include "Files/Multiplayer/Session/UdpMsg.h"

#include <cstring>

#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/WireBytes.h"

namespace rollback_session {
namespace {

using namespace wire;

constexpr int kSyncRequestPayload = 7;
constexpr int kSyncReplyPayload = 4;
constexpr int kQualityReportPayload = 6;
constexpr int kQualityReplyPayload = 4;
constexpr int kKeepAlivePayload = 0;
constexpr int kInputAckPayload = 8;

// Offsets from the start of the datagram.
constexpr int kQueueAt = 4;
// The two-byte fields at 5 and 7 are unaligned, so they have to be read and written through the
// byte helpers.
constexpr int kMagicAt = 5;
constexpr int kSequenceAt = 7;
constexpr int kTypeAt = 9;
constexpr int kMarkerAt = 10;
constexpr int kReservedAt = 11;
constexpr int kPayloadAt = UdpMsg::kHeaderSize;
// Four connect statuses of 8 bytes fill 12 to 43; then come the generation at 44, start frame at
// 48, ack generation at 52, ack frame at 56, bit count at 60, input size at 62 and the bits from
// 63.
constexpr int kInputGenerationAt = kPayloadAt + UdpMsg::kMaxPlayers * UdpMsg::kConnectStatusSize;  // 44
constexpr int kInputStartFrameAt = kInputGenerationAt + 4;
constexpr int kInputAckGenerationAt = kInputStartFrameAt + 4;
constexpr int kInputAckFrameAt = kInputAckGenerationAt + 4;
constexpr int kInputNumBitsAt = kInputAckFrameAt + 4;
constexpr int kInputSizeAt = kInputNumBitsAt + 2;
constexpr int kInputBitsAt = kInputSizeAt + 1;  // 63
// Ties the offsets to the declared payload size, 12 + 51 = 63, so a field added to only one of
// them stops the build.
static_assert(kInputBitsAt == kPayloadAt + UdpMsg::kInputFixedPayload);

// Rounds up to whole bytes: 0 bits need 0 bytes, 8 need 1 and 9 need 2.
int InputBitsBytes(unsigned num_bits) { return int((num_bits + 7) >> 3); }

// Payload size of a type on receipt, before the input message's bit count is
// known; -1 for a type outside 1 to 7.
int FixedPayloadSize(int type) {
  switch (type) {
    case UdpMsg::SyncRequest:
      return kSyncRequestPayload;
    case UdpMsg::SyncReply:
      return kSyncReplyPayload;
    case UdpMsg::Input:
      return UdpMsg::kInputFixedPayload;
    case UdpMsg::QualityReport:
      return kQualityReportPayload;
    case UdpMsg::QualityReply:
      return kQualityReplyPayload;
    case UdpMsg::KeepAlive:
      return kKeepAlivePayload;
    case UdpMsg::InputAck:
      return kInputAckPayload;
    default:
      return -1;
  }
}

}  // namespace

UdpMsg::UdpMsg(MsgType type) {
  hdr.type = type;
  hdr.marker = 1;
  hdr.reserved = 0;
}

int UdpMsg::PayloadSize() const {
  const int fixed = FixedPayloadSize(hdr.type);
  // Only types 1 to 7 are ever built for sending.
  if (fixed < 0) AssertionReport("false", __FILE__, __LINE__);
  // At the limit of 4095 bits this is 51 + 512 = 563 bytes.
  if (hdr.type == Input) return fixed + InputBitsBytes(input.num_bits);
  return fixed;
}

int UdpMsg::Write(uint8_t* out) const {
  const int size = Size();
  // Only Size() bytes are cleared; the rest of a larger buffer keeps its old content.
  std::memset(out, 0, size_t(size));
  PutU32(out, hdr.relay_session_id);
  PutU8(out + kQueueAt, hdr.queue);
  PutU16(out + kMagicAt, hdr.magic);
  PutU16(out + kSequenceAt, hdr.sequence);
  PutU8(out + kTypeAt, hdr.type);
  PutU8(out + kMarkerAt, hdr.marker);
  PutU8(out + kReservedAt, hdr.reserved);
  uint8_t* payload = out + kPayloadAt;
  switch (hdr.type) {
    case SyncRequest:
      PutU32(payload, sync_request.random_request);
      break;
    case SyncReply:
      PutU32(payload, sync_reply.random_reply);
      break;
    case QualityReport:
      PutU8(payload, uint8_t(quality_report.frame_rate));
      PutU8(payload + 1, uint8_t(quality_report.frame_delay));
      PutU32(payload + 2, quality_report.send_time);
      break;
    case QualityReply:
      PutU32(payload, quality_reply.pong);
      break;
    case InputAck:
      PutU32(payload, uint32_t(input_ack.ack_generation));
      // This frame is packed with PackLow31, but the input message's ack frame with PackHigh31,
      // which leaves the lowest bit for a flag. Read has to undo each with its own counterpart.
      PutU32(payload + 4, PackLow31(input_ack.ack_frame));
      break;
    case Input: {
      // Read refuses the same counts, so a message beyond this limit would be lost at the peer.
      ROLLBACK_ASSERT(input.num_bits < kMaxCompressedBits);
      for (int i = 0; i < kMaxPlayers; ++i) {
        const ConnectStatus& status = input.peer_connect_status[i];
        uint8_t* entry = payload + i * kConnectStatusSize;
        // One word holds both: the flag in bit 0, the generation in the 31 bits above it.
        PutU32(entry, PackHigh31(status.generation, status.disconnected));
        PutU32(entry + 4, uint32_t(status.last_frame));
      }
      PutU32(out + kInputGenerationAt, uint32_t(input.generation));
      PutU32(out + kInputStartFrameAt, uint32_t(input.start_frame));
      PutU32(out + kInputAckGenerationAt, uint32_t(input.ack_generation));
      PutU32(out + kInputAckFrameAt, PackHigh31(input.ack_frame, input.disconnect_requested));
      PutU16(out + kInputNumBitsAt, input.num_bits);
      PutU8(out + kInputSizeAt, input.input_size);
      // For 13 bits, two bytes are copied and the last is masked with 0x1F, as 13 & 7 is 5. For 16
      // bits the remainder is 0 and the mask is skipped, because it would wipe the last byte.
      const int bytes = InputBitsBytes(input.num_bits);
      std::memcpy(out + kInputBitsAt, input.bits, size_t(bytes));
      // The bits after the last meaningful one go out as 0.
      if ((input.num_bits & 7u) != 0)
        out[kInputBitsAt + bytes - 1] &= uint8_t((1u << (input.num_bits & 7u)) - 1u);
      break;
    }
    default:
      break;  // keep-alive: no payload
  }
  return size;
}

// Payload fields of other types are not touched, so a reused `out` keeps their old values.
bool UdpMsg::Read(const uint8_t* data, int len, UdpMsg& out) {
  if (data == nullptr || len < kHeaderSize) return false;
  out.hdr.relay_session_id = GetU32(data);
  out.hdr.queue = data[kQueueAt];
  out.hdr.magic = GetU16(data + kMagicAt);
  out.hdr.sequence = GetU16(data + kSequenceAt);
  out.hdr.type = data[kTypeAt];
  out.hdr.marker = data[kMarkerAt];
  out.hdr.reserved = data[kReservedAt];
  const int fixed = FixedPayloadSize(out.hdr.type);
  if (fixed < 0) return true;  // an unknown type carries nothing we read
  // Only a shortage is refused; extra bytes at the end are ignored.
  if (len < kHeaderSize + fixed) return false;
  const uint8_t* payload = data + kPayloadAt;
  switch (out.hdr.type) {
    case SyncRequest:
      out.sync_request.random_request = GetU32(payload);
      return true;
    case SyncReply:
      out.sync_reply.random_reply = GetU32(payload);
      return true;
    case QualityReport:
      out.quality_report.frame_rate = int8_t(payload[0]);
      out.quality_report.frame_delay = int8_t(payload[1]);
      out.quality_report.send_time = GetU32(payload + 2);
      return true;
    case QualityReply:
      out.quality_reply.pong = GetU32(payload);
      return true;
    case InputAck:
      out.input_ack.ack_generation = int32_t(GetU32(payload));
      out.input_ack.ack_frame = UnpackLow31(GetU32(payload + 4));
      return true;
    case KeepAlive:
      return true;
    default:
      break;
  }
  // The input message: its bit count and size are checked before any of
  // its fields is taken.
  const uint16_t num_bits = GetU16(data + kInputNumBitsAt);
  const uint8_t input_size = data[kInputSizeAt];
  // The count can be up to 65535 on the wire. This limit keeps the copy below to 512 bytes, well
  // inside the array, and the next check keeps it inside the received data.
  if (num_bits >= kMaxCompressedBits) return false;
  const int bytes = InputBitsBytes(num_bits);
  if (len < kInputBitsAt + bytes) return false;
  // A message without bits may carry any input size, since there is nothing to divide into inputs.
  if (num_bits != 0 && (input_size < 1 || input_size > kGameInputMaxBytes)) return false;
  InputPayload& input = out.input;
  for (int i = 0; i < kMaxPlayers; ++i) {
    const uint8_t* entry = payload + i * kConnectStatusSize;
    const uint32_t word = GetU32(entry);
    input.peer_connect_status[i].disconnected = (word & 1u) != 0;
    input.peer_connect_status[i].generation = UnpackHigh31(word);
    input.peer_connect_status[i].last_frame = int32_t(GetU32(entry + 4));
  }
  input.generation = int32_t(GetU32(data + kInputGenerationAt));
  input.start_frame = int32_t(GetU32(data + kInputStartFrameAt));
  input.ack_generation = int32_t(GetU32(data + kInputAckGenerationAt));
  const uint32_t ack_word = GetU32(data + kInputAckFrameAt);
  input.disconnect_requested = (ack_word & 1u) != 0;
  input.ack_frame = UnpackHigh31(ack_word);
  input.num_bits = num_bits;
  input.input_size = input_size;
  std::memcpy(input.bits, data + kInputBitsAt, size_t(bytes));
  return true;
}

// Overwrites bytes 0 to 4 of what Write produced, so the message itself can stay const until it
// leaves.
void UdpMsg::StampTransmission(uint8_t* datagram, uint32_t relay_session_id, int queue) {
  PutU32(datagram, relay_session_id);
  PutU8(datagram + kQueueAt, uint8_t(queue & 0xFF));
}

// The null answer has to be handled before the name goes to a %s.
const char* UdpMsgTypeName(int type) {
  switch (type) {
    case UdpMsg::SyncRequest:
      return "sync-request";
    case UdpMsg::SyncReply:
      return "sync-reply";
    case UdpMsg::Input:
      return "game-compressed-input";
    case UdpMsg::QualityReport:
      return "quality report";
    case UdpMsg::QualityReply:
      return "quality reply";
    case UdpMsg::KeepAlive:
      return "keep alive";
    case UdpMsg::InputAck:
      return "input ack";
    default:
      return nullptr;
  }
}

}  // namespace rollback_session
