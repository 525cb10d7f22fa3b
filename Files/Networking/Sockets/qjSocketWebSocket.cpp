// WebSocket frames on a connection a WebSocket server accepted (RFC 6455):
// cutting received frames into messages, answering pings, and sending.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/WebSocketUtil.h"

namespace {

// A frame's head: payload size and where the payload starts.
struct FrameHead {
  // UnpackWS takes the final-fragment bit and the opcode from this byte.
  uint8_t byte0 = 0;
  bool masked = false;
  uint64_t payload = 0;
  // Includes the four key bytes of a masked frame, so the key ends where the payload starts.
  size_t headSize = 0;
};

// False when the head is not all there yet.
bool ReadFrameHead(const uint8_t* bytes, size_t present, FrameHead& head) {
  // Every length form is checked for presence before its bytes are read. After a false return the
  // head may be half filled, so its fields mean nothing yet.
  if (present < 2) return false;
  head.byte0 = bytes[0];
  head.masked = (bytes[1] & WebSocketUtil::kMaskBit) != 0;
  // 126 and 127 announce a longer length field instead of a size. A second byte of 0xFE means
  // masked with marker 126, and following bytes 0x01 0x00 then give a payload of 256.
  const uint8_t short_length = bytes[1] & 0x7F;
  size_t at = 2;
  if (short_length == 126) {
    if (present < 4) return false;
    head.payload = uint64_t(bytes[2]) << 8 | bytes[3];
    at = 4;
  } else if (short_length == 127) {
    if (present < 10) return false;
    head.payload = 0;
    for (size_t i = 2; i < 10; ++i) head.payload = head.payload << 8 | bytes[i];
    at = 10;
  } else {
    head.payload = short_length;
  }
  head.headSize = at + (head.masked ? 4 : 0);
  return present >= head.headSize;
}

}  // namespace

// The first encoding call has capacity 0, so it writes nothing and only reports the frame size;
// the second fills a buffer of exactly that size. A close with a two-byte code takes 4 bytes. The
// frame goes out unmasked, as RFC 6455 demands of a server.
void qjSocket::SendControlFrame(uint8_t opcode, const uint8_t* payload, size_t size) {
  size_t frameSize = 0;
  WebSocketUtil::EncodeWSFrame(nullptr, frameSize, payload, size, false, opcode);
  std::vector<uint8_t> frame(frameSize);
  WebSocketUtil::EncodeWSFrame(frame.data(), frameSize, payload, size, false, opcode);
  Write(frame.data(), static_cast<int>(frameSize));
}

// Hands out one message per call and leaves cursor behind it, so the caller repeats the call until
// it returns false. Cursor and end may come back pointing into the accumulator instead of the
// caller's buffer. The message pointer refers to the socket's own memory and must be used before
// the next call or read. Control frames are dealt with here and never returned.
bool qjSocket::UnpackWS(const uint8_t*& cursor, const uint8_t*& end, const uint8_t*& message, int& length,
                        bool& text) {
  text = false;
  // In state 4, which AcceptConnection sets, the bytes are not frames yet and pass through as one
  // block.
  if (m_State == 4) {
    if (cursor >= end) return false;
    message = cursor;
    length = static_cast<int>(end - cursor);
    cursor = end;
    return true;
  }
  // The last call returned a pointer into m_WSMessage, so it could not be emptied until now.
  if (m_WSMessageHandedOut) {
    m_WSMessage.clear();
    m_WSMessageHandedOut = false;
  }
  const auto overLimit = [&](uint64_t bytes) {
    dbg_csol->Output(
        "Socket(%d): WebSocket message of %llu bytes is over the limit, dropping the connection\n", m_id,
        static_cast<unsigned long long>(bytes));
    // Only a mark: ProcessTCP drops the connection once the read has returned, so the socket is
    // not deleted while its own method runs.
    m_bDropRequested = true;
    m_WSMessage.clear();
    m_WebSocketAcc.length = 0;
    cursor = end;
    return false;
  };
  if (m_WebSocketAcc.length > 0 && cursor < end) {
    // 14 is the largest head: 2 bytes, 8 of extended length and 4 of key.
    if (!m_WebSocketAcc.append(cursor, static_cast<int32_t>(end - cursor), kMaxNetworkMessageBytes + 14)) {
      return overLimit(uint64_t(m_WebSocketAcc.length) + uint64_t(end - cursor));
    }
    cursor = m_WebSocketAcc.m_pBuffer;
    end = cursor + m_WebSocketAcc.length;
    m_WebSocketAcc.length = 0;
  }
  for (;;) {
    FrameHead head;
    const size_t present = static_cast<size_t>(end - cursor);
    if (!ReadFrameHead(cursor, present, head)) break;
    // A ping, pong or close of more than 125 bytes breaks the protocol and is
    // never answered: a peer could make the answers as large as it likes.
    if ((head.byte0 & 0x08) != 0 && head.payload > WebSocketUtil::kMaxControlPayload) {
      dbg_csol->Output("Socket(%d): WebSocket control frame of %llu bytes (at most 125); closing.\n", m_id,
                       static_cast<unsigned long long>(head.payload));
      const uint8_t code[2] = {WebSocketUtil::kCloseProtocolError >> 8,
                               WebSocketUtil::kCloseProtocolError & 0xFF};
      SendControlFrame(WebSocketUtil::kOpcodeClose, code, sizeof code);
      m_bDropRequested = true;
      m_WSMessage.clear();
      cursor = end;
      return false;
    }
    // Tested before the payload has arrived, so an oversized frame is not collected first. It also
    // keeps the later casts to int in range.
    if (head.payload > uint64_t(kMaxNetworkMessageBytes)) return overLimit(head.payload);
    // The subtraction cannot wrap, because ReadFrameHead succeeds only when the whole head is
    // present. An incomplete frame leaves the loop still masked with cursor at its head, so it is
    // unmasked just once, when complete.
    if (present - head.headSize < head.payload) break;
    // The bytes are the socket's own (its receive buffer or accumulator).
    uint8_t* payload = const_cast<uint8_t*>(cursor) + head.headSize;
    const size_t size = static_cast<size_t>(head.payload);
    if (head.masked) WebSocketUtil::ApplyMask(payload, size, payload - 4);
    const uint8_t opcode = head.byte0 & 0x0F;
    const bool final = (head.byte0 & WebSocketUtil::kFinalFragment) != 0;
    const size_t bytesLeft = present;
    cursor += head.headSize + size;
    switch (opcode) {
      case WebSocketUtil::kOpcodeContinuation:
      case WebSocketUtil::kOpcodeText:
      case WebSocketUtil::kOpcodeBinary:
        // A continuation carries no kind of its own and keeps that of the first fragment.
        if (opcode != WebSocketUtil::kOpcodeContinuation)
          m_WSMessageText = opcode == WebSocketUtil::kOpcodeText;
        // An unfragmented message is handed out in place, without a copy.
        if (final && opcode != WebSocketUtil::kOpcodeContinuation) {
          message = payload;
          length = static_cast<int>(size);
          text = m_WSMessageText;
          return true;
        }
        if (opcode != WebSocketUtil::kOpcodeContinuation) m_WSMessage.clear();
        // The limit covers the sum of the fragments, since each one alone may pass the check
        // above.
        if (m_WSMessage.size() + size > size_t(kMaxNetworkMessageBytes)) {
          return overLimit(m_WSMessage.size() + size);
        }
        m_WSMessage.insert(m_WSMessage.end(), payload, payload + size);
        // Control frames may arrive between fragments; they leave m_WSMessage alone.
        if (!final) continue;
        m_WSMessageHandedOut = true;
        message = m_WSMessage.data();
        length = static_cast<int>(m_WSMessage.size());
        text = m_WSMessageText;
        return true;
      case WebSocketUtil::kOpcodeClose:
        if (size >= 2) {
          dbg_csol->Output("Socket(%d): Connection closed, error code %d.\n", m_id,
                           payload[0] << 8 | payload[1]);
        } else {
          dbg_csol->Output("Socket(%d): Connection closed, no error.\n", m_id);
        }
        // RFC 6455 asks for the close to be answered; then the connection
        // goes, as if the peer had left.
        SendControlFrame(WebSocketUtil::kOpcodeClose, payload, std::min<size_t>(size, 2));
        m_bDropRequested = true;
        cursor = end;
        return false;
      case WebSocketUtil::kOpcodePing:
        // The pong returns the ping's payload, already unmasked and at most 125 bytes by the check
        // above.
        SendControlFrame(WebSocketUtil::kOpcodePong, payload, size);
        continue;
      case WebSocketUtil::kOpcodePong:
        continue;
      default:
        dbg_csol->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", m_id,
                         opcode, head.byte0, static_cast<int>(bytesLeft));
        cursor = end;
        return false;
    }
  }
  // The unfinished frame waits here until the next received bytes are appended to it.
  m_WebSocketAcc.store(cursor, static_cast<int32_t>(end - cursor));
  cursor = end;
  return false;
}

// Returns the caller's length on success, without the header or frame bytes, and -1 on failure.
// Accepted connections, which have an owner, encode into m_pSendBuffer; others pass the payload to
// m_wsClient.
int qjSocket::SendWSPacket(const void* data, int length, bool framed, bool text) {
  if (m_pOwner == nullptr && m_wsClient == nullptr) return -1;
  if (length < 0) return -1;
  std::vector<uint8_t> whole;
  const uint8_t* payload = static_cast<const uint8_t*>(data);
  size_t payloadSize = static_cast<size_t>(length);
  if (framed) {
    whole.resize(kFramedHeaderSize + payloadSize);
    WriteWordLE(whole.data(), kFramedPacketMagic);
    WriteWordLE(whole.data() + 4, kFramedHeaderSize);
    WriteWordLE(whole.data() + 8, static_cast<uint32_t>(length));
    if (payloadSize > 0) std::memcpy(whole.data() + kFramedHeaderSize, data, payloadSize);
    payload = whole.data();
    payloadSize = whole.size();
  }
  if (m_pOwner == nullptr)
    return m_wsClient->SendWSPacket(payload, static_cast<int>(payloadSize), text) ? length : -1;
  size_t size = static_cast<size_t>(m_SendBufferSize);
  // On entry size is the capacity; on failure it holds the size needed, which the realloc uses.
  if (!WebSocketUtil::EncodeWSPacket(m_pSendBuffer, size, payload, payloadSize, false, text)) {
    auto* bigger = static_cast<uint8_t*>(std::realloc(m_pSendBuffer, size));
    // A failed realloc leaves the old block valid and still held by m_pSendBuffer.
    if (bigger == nullptr) return -1;
    m_pSendBuffer = bigger;
    m_SendBufferSize = static_cast<int32_t>(size);
    if (!WebSocketUtil::EncodeWSPacket(m_pSendBuffer, size, payload, payloadSize, false, text)) return -1;
  }
  return Write(m_pSendBuffer, static_cast<int>(size)) == static_cast<int>(size) ? length : -1;
}
