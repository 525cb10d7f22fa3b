// Reading a socket's bytes and cutting them into messages: framed messages,
// debugger packets, the login block and upgrade request of a server's
// connection, raw bytes and datagrams; each goes to the server's packet
// handler or to the data event.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/ReliableUDP.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/qjServer.h"

namespace {

// One read of a pass takes at most this much, so one busy peer cannot hold
// the pass for ever.
constexpr int kMaxBytesPerPass = 4 << 20;
// Spare room added on top of what is needed, so that slightly larger reads do not each cause
// another reallocation.
constexpr int kReceiveGrowth = 16384;
constexpr int kDatagramGrowth = 32768;

// Hands out everything that remains as one message. An empty range gives false, which ends the
// callers' loops.
bool TakeWhole(const uint8_t*& cursor, const uint8_t* end, const uint8_t*& message, int& length) {
  if (cursor >= end) return false;
  message = cursor;
  length = static_cast<int>(end - cursor);
  cursor = end;
  return true;
}

}  // namespace

// Cuts the next message from [cursor, end) and moves the cursor past it; false means that no
// further message can be cut for now. The message is not copied: it points into the input or the
// accumulator, so it must be used before either is refilled.
bool qjSocket::UnpackKZS(const uint8_t*& cursor, const uint8_t*& end, const uint8_t*& message, int& length) {
  const bool datagram = IsDatagramKind(m_Type);
  // Bytes left over from an earlier read go in front of the new ones. Both cursor and end then
  // point into the accumulator, which is why the caller's end is passed by reference.
  if (m_FramingAcc.length > 0 && cursor < end) {
    if (!m_FramingAcc.append(cursor, static_cast<int32_t>(end - cursor), kMaxNetworkMessageBytes + 64)) {
      dbg_csol->Output("Socket(%d): message larger than %lld bytes, dropping the connection\n", m_id,
                       static_cast<long long>(kMaxNetworkMessageBytes));
      m_FramingAcc.length = 0;
      m_bDropRequested = true;
      cursor = end;
      return false;
    }
    cursor = m_FramingAcc.m_pBuffer;
    end = cursor + m_FramingAcc.length;
    m_FramingAcc.length = 0;
  }
  const int64_t present = end - cursor;
  // A server's connection in state 1 expects the login block. It has a fixed size and is taken
  // without a look at its content; a shorter piece is kept until the rest arrives.
  if (m_pOwner != nullptr && m_State == 1) {
    if (present >= kKZSLoginSize) {
      message = cursor;
      length = kKZSLoginSize;
      cursor += kKZSLoginSize;
      return true;
    }
    m_FramingAcc.store(cursor, static_cast<int32_t>(present));
    cursor = end;
    return false;
  }
  // In state 4, and on raw streams, no framing is looked for, and what was read is passed on as it
  // came.
  if (m_pOwner != nullptr && m_State == 4) return TakeWhole(cursor, end, message, length);
  if (m_bRaw && !datagram) return TakeWhole(cursor, end, message, length);
  if (present <= 0) return false;
  if (present >= kFramedHeaderSize) {
    const uint32_t magic = ReadWordLE(cursor);
    const uint32_t headerSize = ReadWordLE(cursor + 4);
    // Held in 64 bits, so that a declared size of 0xFFFFFFFF stays positive and adding the header
    // cannot overflow.
    const int64_t declared = ReadWordLE(cursor + 8);
    const bool framed = magic == kFramedPacketMagic && headerSize == static_cast<uint32_t>(kFramedHeaderSize);
    const bool debugger = magic == kDebuggerPacketMagic && headerSize == kDebuggerHeaderSizeWord;
    if (framed || debugger) {
      // A packet size counts its head; a payload size does not.
      const int64_t whole = framed ? kFramedHeaderSize + declared : declared;
      // A debugger packet's size includes its head, so a size smaller than the head is impossible
      // and counts as malformed.
      const bool bad = framed ? declared > kMaxNetworkMessageBytes
                              : declared < kDebuggerPacketHead || declared > kMaxNetworkMessageBytes;
      if (bad && !datagram) {
        dbg_csol->Output("Socket(%d): malformed %s header (size %lld), dropping the connection\n", m_id,
                         framed ? "framed" : "debugger", static_cast<long long>(declared));
        m_bDropRequested = true;
        cursor = end;
        return false;
      }
      // With a 12-byte header and a declared payload of 100, the whole is 112 bytes. If 60 are
      // present, a stream keeps them for the next read. A framed message is handed on without its
      // header, a debugger packet with it.
      if (!bad && whole <= present) {
        message = framed ? cursor + kFramedHeaderSize : cursor;
        length = static_cast<int>(framed ? declared : whole);
        cursor += whole;
        return true;
      }
    } else if (!datagram) {
      dbg_csol->Output(
          "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
          m_id);
      cursor = end;
      return false;
    }
  }
  // A datagram has no continuation to wait for, so one without a complete known header and body is
  // delivered whole as plain data.
  if (datagram) return TakeWhole(cursor, end, message, length);
  m_FramingAcc.store(cursor, static_cast<int32_t>(present));
  cursor = end;
  return false;
}

int qjSocket::ReadDataStream(int limit) {
  if (m_pReceiveBuffer == nullptr) return 0;
  const int first = Peek();
  int pending = first;
  int total = 0;
  while (pending > 0 && total < kMaxBytesPerPass) {
    int room = m_ReceiveSize - total;
    if (pending > room) {
      // Room for the bytes already read, the pending ones and the spare. With a buffer of 65536,
      // nothing read and 70000 pending, it grows to 65536 + 4464 + 16384 = 86384.
      const int grown = m_ReceiveSize + (pending - room) + kReceiveGrowth;
      auto* bigger = static_cast<uint8_t*>(std::realloc(m_pReceiveBuffer, static_cast<size_t>(grown)));
      // The old buffer is still valid after a failed realloc(), so the bytes read so far are
      // returned.
      if (bigger == nullptr) break;
      m_pReceiveBuffer = bigger;
      m_ReceiveSize = grown;
      room = m_ReceiveSize - total;
    }
    const int wanted = std::min({room, first, limit});
    const int got = Read(m_pReceiveBuffer + total, wanted, MSG_DONTWAIT);
    if (got <= 0) break;
    total += got;
    // Everything seen at the start has been read. Bytes that arrived since then wait for the next
    // call, which keeps one sender from prolonging this loop.
    if (got == first) break;
    pending = Peek();
  }
  return total;
}

// With a server the message goes to its packet handler, otherwise to the data event. The type is 0
// for a plain stream, 1 for a binary WebSocket message and 2 for a text one.
void qjSocket::HandleMessage(qjServer* server, const uint8_t* data, int length, int messageType) {
  if (server != nullptr) {
    server->ProcessDataPacket(this, data, length, messageType);
  } else {
    SendDataToEvent(length, data, messageType);
  }
}

// Returns true if anything was received, even when no complete message came out of it. The loops
// test m_bDropRequested before each message, because unpacking or a handler may ask for the
// connection to be dropped.
bool qjSocket::ReadAndProcessDataStream(qjServer* server) {
  const uint8_t* message = nullptr;
  int length = 0;
  // A client's WebSocket data is read by its own client object, so the socket must not be read
  // directly here.
  if (IsWebSocketKind(m_Type) && m_pOwner == nullptr) {
    if (m_wsClient == nullptr) return false;
    const uint8_t* data = nullptr;
    int size = 0;
    bool text = false;
    bool any = false;
    while (!m_bDropRequested && m_wsClient->ReceiveMessage(&data, &size, &text)) {
      any = true;
      const uint8_t* cursor = data;
      const uint8_t* end = data + size;
      bool cut = false;
      while (!m_bDropRequested && UnpackKZS(cursor, end, message, length)) {
        cut = true;
        HandleMessage(server, message, length, text ? 2 : 1);
      }
      if (!cut) dbg_csol->Output("Got a WebSocket message, but UnpackKZS() didn't like it, dropping!\n");
    }
    return any;
  }
  const int read = ReadDataStream(INT_MAX);
  if (read <= 0) return false;
  const uint8_t* cursor = m_pReceiveBuffer;
  const uint8_t* end = cursor + read;
  // On a server's WebSocket connection two layers are peeled off: UnpackWS() yields the frames,
  // and UnpackKZS() the messages inside each, of which there may be several.
  if (m_Type == eSocketType_ws && m_pOwner != nullptr) {
    const uint8_t* frame = nullptr;
    int frameLength = 0;
    bool text = false;
    while (!m_bDropRequested && UnpackWS(cursor, end, frame, frameLength, text)) {
      const uint8_t* inner = frame;
      const uint8_t* innerEnd = frame + frameLength;
      while (!m_bDropRequested && UnpackKZS(inner, innerEnd, message, length)) {
        HandleMessage(server, message, length, text ? 2 : 1);
      }
    }
    return true;
  }
  while (!m_bDropRequested && UnpackKZS(cursor, end, message, length))
    HandleMessage(server, message, length, 0);
  return true;
}

void qjSocket::ProcessUDP() {
  if (m_pReceiveBuffer == nullptr) return;
  // Reading goes on until the socket would block: an empty datagram reports
  // no pending bytes yet must still be taken off the queue.
  for (;;) {
    const int pending = Peek();
    // A datagram read into a buffer that is too short loses its tail, so the buffer is enlarged
    // before the read.
    if (pending > m_ReceiveSize) AllocateBuffer(pending + kDatagramGrowth);
    const char* sender = nullptr;
    int senderPort = 0;
    const int received = ReadFrom(m_pReceiveBuffer, m_ReceiveSize, MSG_DONTWAIT, &sender, &senderPort);
    if (received < 0) return;
    if (received == 0) continue;
    // Long sender addresses are cut to fit m_ip, leaving one byte for the terminating zero. m_ip
    // and m_port thus describe the sender of the latest datagram that was not empty.
    const size_t senderLength = std::min(std::strlen(sender), sizeof m_ip - 1);
    std::memcpy(m_ip, sender, senderLength);
    m_ip[senderLength] = '\0';
    m_port = senderPort;
    const uint8_t* cursor = m_pReceiveBuffer;
    if (m_bReliable) {
      const int offset = RelyFilterIncomingPacket(m_id, m_pReceiveBuffer, received, sender, senderPort);
      // A negative offset means that the filter leaves nothing to deliver. Otherwise the offset
      // skips the bytes in front of the payload.
      if (offset < 0) continue;
      cursor += offset;
    }
    const uint8_t* end = m_pReceiveBuffer + received;
    const uint8_t* message = nullptr;
    int length = 0;
    // One call per datagram: at most one message is delivered, and bytes after a complete framed
    // message are not looked at.
    if (UnpackKZS(cursor, end, message, length)) {
      SendDataToEvent(length, message, 0);
    } else {
      dbg_csol->Output("Got a UDP packet, but UnpackKZS() didn't like it, dropping!\n");
    }
  }
}

void qjSocket::SendDataToEvent(int length, const uint8_t* data, int messageType) {
  // Null data stands for the start of the receive buffer.
  if (data == nullptr) data = m_pReceiveBuffer;
  if (g_DebugNetworkOutput) {
    dbg_csol->Output("RCV : ");
    debug_display_buffer(dbg_csol, data, length);
  }
  ThrowNetworkEvent(m_id, data, length, messageType);
}
