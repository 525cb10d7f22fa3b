/*
 * Speaks the client side of WebSocket over a Stream. ProcessConnection is polled until the stream
 * is connected, the upgrade request is written and the answer is checked; after that
 * ReceiveMessage unpacks frames from m_receive into m_message and answers pings and closes on the
 * way. Outgoing frames, automatic answers included, pass through m_send, so a stream that takes
 * part of a write can't break their order. Once m_closed is set, ReceiveMessage delivers nothing
 * more.
 */
#include "Files/Networking/RawWebSocketClient.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/WebSocketHandshake.h"
#include "Files/Networking/WebSocketURL.h"
#include "Files/Networking/WebSocketUtil.h"
#include "Platform/Timing.h"

const char* const WebSocketClient::DEFAULT_USER_AGENT = "Kazmer";

namespace {

using namespace WebSocketUtil;

constexpr int kReadChunk = 65536;
constexpr int64_t kBlockingStepMicros = 50000;
constexpr size_t kKeyBytes = 16;
// A refusal's body is only logged; past this much the rest is not awaited.
constexpr size_t kMaxRefusalBodyBytes = 65536;

constexpr char kStatusSwitching[] = "HTTP/1.1 101";

// Shared by all clients of the process, for single frames and for whole messages put together from
// fragments.
size_t s_messageLimit = RawWebSocketClient::kMaxMessageBytes;

// Network byte order: the bytes 0x01 0x00 with a count of 2 give 256. A count of 8 fills the
// result exactly.
uint64_t ReadBigEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Offset just past the first "\r\n\r\n", or 0 when there is none.
size_t FindHeaderEnd(const uint8_t* bytes, size_t size) {
  static const char kEnd[] = "\r\n\r\n";
  // kEnd + 4 stops before the literal's NUL, which is not part of the sequence looked for.
  const uint8_t* found = std::search(bytes, bytes + size, kEnd, kEnd + 4);
  return found == bytes + size ? 0 : static_cast<size_t>(found - bytes) + 4;
}

}  // namespace

RawWebSocketClient::RawWebSocketClient(int socketId, const WebSocketURL& url, std::unique_ptr<Stream> stream,
                                       const char* subprotocol)
    : m_socketId(socketId),
      m_host(url.host),
      m_port(url.port),
      m_path(url.path),
      m_stream(std::move(stream)),
      m_subprotocol(subprotocol != nullptr ? subprotocol : "") {}

RawWebSocketClient::~RawWebSocketClient() = default;

void RawWebSocketClient::SetMessageLimitForTest(size_t bytes) {
  s_messageLimit = bytes == 0 ? kMaxMessageBytes : bytes;
}

// Port 8080 adds ":8080" to the Host line; 80, the default of plain HTTP, adds nothing.
std::string RawWebSocketClient::BuildUpgradeRequest() const {
  std::string request = "GET " + m_path + " HTTP/1.1\r\n";
  request += "Host: " + m_host;
  if (m_port != 80) {
    request += ':';
    request += std::to_string(m_port);
  }
  request += "\r\n";
  request += std::string("User-Agent: ") + DEFAULT_USER_AGENT + "\r\n";
  request += "Upgrade: websocket\r\n";
  request += "Connection: Upgrade\r\n";
  request += "Sec-WebSocket-Key: " + m_key + "\r\n";
  request += "Sec-WebSocket-Version: 13\r\n";
  if (!m_subprotocol.empty()) request += "Sec-WebSocket-Protocol: " + m_subprotocol + "\r\n";
  request += "\r\n";
  return request;
}

// Each call goes as far as the stream allows and resumes where the last one stopped. Stop calling
// it once it answers kWSConnected: a further call would look for another HTTP response among the
// frames.
int RawWebSocketClient::ProcessConnection() {
  if (!m_streamConnected) {
    const int result = m_stream->ProcessConnection();
    if (result != kWSConnected) return result;
    m_streamConnected = true;
  }
  if (!m_requestSent) {
    // Built once and kept: the rest of a partly written request must match its start, and
    // FinishUpgrade checks the answer against this same m_key.
    if (m_request.empty()) {
      uint8_t key[kKeyBytes];
      RandomBytes(key, sizeof key);
      m_key = WebSocketKey_Encode(key, sizeof key);
      m_request = BuildUpgradeRequest();
    }
    // A stream that takes part of the request gets the rest at later calls.
    const int taken = m_stream->Write(m_request.data() + m_requestWritten,
                                      static_cast<int>(m_request.size() - m_requestWritten));
    if (taken > 0) m_requestWritten += static_cast<size_t>(taken);
    if (m_requestWritten < m_request.size()) return kWSConnecting;
    m_requestSent = true;
  }
  return ReadResponse();
}

// PrepareAppend may move the buffer, so pointers taken from m_receive before this call are stale
// afterwards. A result of 0 or less has added nothing.
int RawWebSocketClient::ReadIntoReceiveBuffer() {
  const int read = m_stream->Read(m_receive.PrepareAppend(kReadChunk), kReadChunk);
  if (read > 0) m_receive.Commit(static_cast<size_t>(read));
  return read;
}

// Makes at most one read per call and gathers the response over several calls until its blank line
// is there. A 101 status then leads to FinishUpgrade, anything else to ReportRefusal.
int RawWebSocketClient::ReadResponse() {
  if (!m_stream->ReadWaiting()) return kWSConnecting;
  // The stream said that something waits, so a read without bytes is taken as the end of the
  // connection. Bytes from earlier calls are still examined.
  const bool readEmpty = ReadIntoReceiveBuffer() <= 0;
  // Only the header block is held to the limit; a body or first frames that came in the same read
  // may lie beyond it.
  const size_t searched = std::min(m_receive.Size(), kMaxHeaderBlockBytes);
  const size_t headerEnd = FindHeaderEnd(m_receive.Data(), searched);
  if (headerEnd == 0) {
    if (m_receive.Size() >= kMaxHeaderBlockBytes) {
      dbg_csol->Output("Socket(%d): WebSocket upgrade response headers pass the limit of %zu bytes.\n",
                       m_socketId, kMaxHeaderBlockBytes);
      return kWSFailed;
    }
    return readEmpty ? kWSFailed : kWSConnecting;
  }
  if (headerEnd >= std::strlen(kStatusSwitching) &&
      std::memcmp(m_receive.Data(), kStatusSwitching, std::strlen(kStatusSwitching)) == 0) {
    return FinishUpgrade(headerEnd);
  }
  return ReportRefusal(headerEnd, readEmpty);
}

int RawWebSocketClient::FinishUpgrade(size_t headerEnd) {
  const std::string header(reinterpret_cast<const char*>(m_receive.Data()), headerEnd);
  std::string accept;
  // The expected value is computed from the random key of this request, so a canned or cached
  // answer doesn't pass.
  if (!HttpHeaderValue(header, "Sec-WebSocket-Accept", accept) || accept != WebSocketKey_Accept(m_key)) {
    dbg_csol->Output("Socket(%d): WebSocket upgrade refused: Sec-WebSocket-Accept does not answer the key.\n",
                     m_socketId);
    return kWSFailed;
  }
  m_handshakeCompleted = true;
  // Only the header goes. Frames that arrived behind it stay in m_receive, where ReceiveMessage
  // looks before it asks the stream.
  m_receive.Consume(headerEnd);
  return kWSConnected;
}

// Waits for enough of the body to log it, then fails in any case. With a Content-Length of 100 and
// 40 bytes here it answers kWSConnecting, or kWSFailed without logging if the last read was empty.
// A length of 70000 is awaited and logged only up to 65536; without a usable length the body runs
// until the peer closes or that same cap is reached.
int RawWebSocketClient::ReportRefusal(size_t headerEnd, bool readEmpty) {
  const std::string header(reinterpret_cast<const char*>(m_receive.Data()), headerEnd);
  std::string lengthText;
  size_t bodyLength = m_receive.Size() - headerEnd;
  if (HttpHeaderValue(header, "Content-Length", lengthText) && HttpContentLength(lengthText, bodyLength)) {
    bodyLength = std::min(bodyLength, kMaxRefusalBodyBytes);
    if (m_receive.Size() - headerEnd < bodyLength) return readEmpty ? kWSFailed : kWSConnecting;
  } else if (!readEmpty && bodyLength < kMaxRefusalBodyBytes) {
    return kWSConnecting;  // the body ends when the peer closes
  }
  bodyLength = std::min(bodyLength, kMaxRefusalBodyBytes);
  const std::string status = header.substr(0, header.find("\r\n"));
  dbg_csol->Output("Socket(%d): %s\n", m_socketId, status.c_str());
  const std::string body(reinterpret_cast<const char*>(m_receive.Data()) + headerEnd, bodyLength);
  for (size_t start = 0; start < body.size();) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    dbg_csol->Output("Socket(%d): %s\n", m_socketId, body.substr(start, end - start).c_str());
    // Steps over the newline, so a body that ends in one logs no extra empty line.
    start = end + 1;
  }
  return kWSFailed;
}

// Polls in steps of 50 ms and sleeps after the last attempt too. The time is checked only between
// attempts: a timeout of 120 ms ends after about 150. It then answers kWSConnecting, so the caller
// can tell a timeout from a failure; a negative timeout waits without limit.
int RawWebSocketClient::BlockUntilConnectionCompletes(int timeoutMs) {
  const int64_t start = Timing_Time();
  int result = ProcessConnection();
  Timing_Sleep(kBlockingStepMicros, false);
  while (result == kWSConnecting) {
    if (timeoutMs >= 0 && Timing_Time() - start >= int64_t{timeoutMs} * 1000) return kWSConnecting;
    result = ProcessConnection();
    Timing_Sleep(kBlockingStepMicros, false);
  }
  return result;
}

// Frames from a client must be masked (RFC 6455), hence the `true` in both calls. The payload must
// not lie in m_send, whose storage PrepareAppend may move or replace.
void RawWebSocketClient::QueueFrame(uint8_t opcode, const uint8_t* payload, size_t length) {
  size_t size = FrameHeaderSize(length, true) + length;
  EncodeWSFrame(m_send.PrepareAppend(size), size, payload, length, true, opcode);
  m_send.Commit(size);
}

// Stops at the first write that takes nothing; the rest keeps its order and goes out with a later
// flush. The chunk is capped because Write counts in int.
void RawWebSocketClient::FlushSendQueue() {
  while (!m_send.Empty()) {
    const int chunk = static_cast<int>(std::min<size_t>(m_send.Size(), INT_MAX));
    const int written = m_stream->Write(m_send.Data(), chunk);
    if (written <= 0) return;
    m_send.Consume(static_cast<size_t>(written));
  }
}

// Counts the frame with its header as if the stream took none of it. Data and pongs are held to
// this limit; close frames are queued without asking.
bool RawWebSocketClient::RoomToQueue(size_t payloadLength) const {
  return m_send.Size() + FrameHeaderSize(payloadLength, true) + payloadLength <= kMaxUnsentBytes;
}

// Flushes first so that only bytes the stream really refused count against the limit. True means
// the frame is queued, not that it has left: a remainder goes out with the next send or
// ReceiveMessage. A negative length sends an empty message.
bool RawWebSocketClient::SendWSPacket(const void* data, int length, bool text) {
  const size_t size = static_cast<size_t>(std::max(length, 0));
  FlushSendQueue();
  if (!RoomToQueue(size)) {
    dbg_csol->Output("Socket(%d): send of %zu bytes refused: more than %zu bytes would wait to be sent\n",
                     m_socketId, size, kMaxUnsentBytes);
    return false;
  }
  QueueFrame(text ? kOpcodeText : kOpcodeBinary, static_cast<const uint8_t*>(data), size);
  FlushSendQueue();
  return true;
}

// The code travels high byte first: 1009 becomes 0x03 0xF1. The peer's own close is not awaited.
void RawWebSocketClient::CloseWithCode(uint16_t code) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code & 0xFF)};
  QueueFrame(kOpcodeClose, bytes, sizeof bytes);
  FlushSendQueue();
  m_closed = true;
}

// Gets the announced size, so an oversized frame ends the connection before its payload is awaited
// or stored.
void RawWebSocketClient::FailOverLimit(const char* what, uint64_t bytes) {
  dbg_csol->Output("Socket(%d): WebSocket %s of %llu bytes passes the limit of %zu bytes; closing.\n",
                   m_socketId, what, static_cast<unsigned long long>(bytes), s_messageLimit);
  CloseWithCode(kCloseMessageTooBig);
}

// Works through the whole frames at the front of m_receive. NeedMore leaves an incomplete frame
// untouched, to be parsed again from its first byte; Message means m_message is complete; Failed
// means m_closed has been set.
RawWebSocketClient::Unpacked RawWebSocketClient::UnpackMessage() {
  while (m_receive.Size() >= 2) {
    uint8_t* frame = m_receive.Data();
    const size_t available = m_receive.Size();
    const uint8_t lengthCode = frame[1] & 0x7F;
    const bool masked = (frame[1] & kMaskBit) != 0;
    size_t header = 2;
    uint64_t payloadLength = lengthCode;
    // Codes up to 125 are the length itself. 126 puts it in the next two bytes and 127 in the next
    // eight, so the header grows to 4 or 10 bytes before any mask key.
    if (lengthCode == 126) {
      if (available < 4) return Unpacked::NeedMore;
      payloadLength = ReadBigEndian(frame + 2, 2);
      header = 4;
    } else if (lengthCode == 127) {
      if (available < 10) return Unpacked::NeedMore;
      payloadLength = ReadBigEndian(frame + 2, 8);
      header = 10;
    }
    const uint8_t opcode = frame[0] & 0x0F;
    // A ping, pong or close of more than 125 bytes breaks the protocol: it is
    // never answered (a peer could make the answers as large as it likes).
    if ((opcode & 0x8) != 0 && payloadLength > kMaxControlPayload) {
      dbg_csol->Output("Socket(%d): WebSocket control frame of %llu bytes (at most 125); closing.\n",
                       m_socketId, static_cast<unsigned long long>(payloadLength));
      CloseWithCode(kCloseProtocolError);
      return Unpacked::Failed;
    }
    // RFC 6455: the most significant bit of a 64-bit length must be 0.
    if (payloadLength > s_messageLimit || (payloadLength >> 63) != 0) {
      FailOverLimit("frame", payloadLength);
      return Unpacked::Failed;
    }
    // The test above bounds each frame alone, this one the sum: under a limit of 100, fragments of
    // 60 and 50 bytes fail at 110.
    if (opcode == kOpcodeContinuation && m_message.Size() + payloadLength > s_messageLimit) {
      FailOverLimit("message", m_message.Size() + payloadLength);
      return Unpacked::Failed;
    }
    if (masked) header += 4;
    // The length has passed the limits by now, so the sum can't wrap and a peer can't make the
    // client gather an endless frame.
    if (available < header + payloadLength) return Unpacked::NeedMore;
    // Points into m_receive, so nothing may be appended there until this frame is consumed.
    uint8_t* payload = frame + header;
    const size_t length = static_cast<size_t>(payloadLength);
    // Unmasking works in place and must happen once per frame. Before the completeness test it
    // would be repeated at the next parse and undo itself.
    if (masked) ApplyMask(payload, length, frame + header - 4);
    const bool final = (frame[0] & kFinalFragment) != 0;
    // Stays false for control frames and unknown opcodes: they are consumed and the loop goes on,
    // so a ping between two fragments leaves the gathered message alone.
    bool complete = false;
    switch (opcode) {
      case kOpcodeText:
      case kOpcodeBinary:
        // Remembered here because continuation frames carry no type of their own.
        m_messageIsText = opcode == kOpcodeText;
        m_message.Clear();
        m_message.Append(payload, length);
        complete = final;
        break;
      case kOpcodeContinuation:
        m_message.Append(payload, length);
        complete = final;
        break;
      case kOpcodeClose: {
        if (length < 2) {
          dbg_csol->Output("WebSocket connection closed, no error.\n");
        } else {
          dbg_csol->Output("WebSocket connection closed, error code %d.\n",
                           static_cast<int>(ReadBigEndian(payload, 2)));
        }
        // The close is answered with the same code (RFC 6455 5.5.1).
        QueueFrame(kOpcodeClose, payload, std::min<size_t>(length, 2));
        FlushSendQueue();
        m_receive.Consume(header + length);
        m_closed = true;
        return Unpacked::Failed;
      }
      case kOpcodePing:
        FlushSendQueue();
        // A peer that pings and never reads would grow the answers without
        // end.
        if (!RoomToQueue(length)) {
          dbg_csol->Output("Socket(%d): WebSocket answers pile up unread past %zu bytes; closing.\n",
                           m_socketId, kMaxUnsentBytes);
          m_receive.Consume(header + length);
          CloseWithCode(kClosePolicyViolation);
          return Unpacked::Failed;
        }
        QueueFrame(kOpcodePong, payload, length);
        FlushSendQueue();
        break;
      case kOpcodePong:
        break;
      default:
        dbg_csol->Output("Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", opcode, frame[0],
                         static_cast<int>(length));
        break;
    }
    m_receive.Consume(header + length);
    // One message per call; frames behind it wait in m_receive.
    if (complete) return Unpacked::Message;
  }
  return Unpacked::NeedMore;
}

// Call it until it answers false to drain what has arrived. `*data` points to storage of this
// client that the next call may clear or overwrite, so the bytes must be used or copied before
// then.
bool RawWebSocketClient::ReceiveMessage(const uint8_t** data, int* length, bool* text) {
  if (!m_handshakeCompleted) {
    dbg_csol->Output("WARNING: RawWebSocketClient::ReceiveMessage() called before handshake completed\n");
    return false;
  }
  // Cleared only after a message was handed out. A message still missing fragments has to survive
  // from one call to the next.
  if (m_messageReturned) {
    m_message.Clear();
    m_messageReturned = false;
  }
  FlushSendQueue();
  while (!m_closed) {
    const Unpacked unpacked = UnpackMessage();
    if (unpacked == Unpacked::Message) {
      m_messageReturned = true;
      // m_message may never have allocated storage, so an empty message points at this byte and
      // the caller gets a non-null pointer with length 0.
      static const uint8_t kNoBytes = 0;
      *data = m_message.Empty() ? &kNoBytes : m_message.Data();
      *length = static_cast<int>(m_message.Size());
      *text = m_messageIsText;
      return true;
    }
    // The stream is asked only when the buffered bytes hold no whole message, and read only when
    // it reports something waiting.
    if (unpacked == Unpacked::Failed || !m_stream->ReadWaiting()) return false;
    if (ReadIntoReceiveBuffer() <= 0) {
      m_closed = true;
      return false;
    }
  }
  return false;
}
