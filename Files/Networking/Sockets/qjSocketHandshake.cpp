// The client side of the handshake with a server of the runner: read the
// greeting, send the login block, check the reply. Each step is bounded by
// the connect time-out, measured from the step's start.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Platform/Timing.h"

namespace {

// ProcessKZSHandshake() returns these values as plain ints, and the connect code compares them
// with 0 and 2, so the numbers must stay as they are.
enum HandshakeResult { kHandshakeFailed = 0, kHandshakeRunning = 1, kHandshakeDone = 2 };
enum StepResult { kStepMismatch = 0, kStepNotYet = 1, kStepDone = 2 };

}  // namespace

// Fetches exactly `size` bytes or takes none from a stream, so a step can be repeated on a later
// pass until its data is complete.
int qjSocket::ReadKZSHandshakeData(uint8_t* target, int size) {
  if (IsWebSocketKind(m_Type)) {
    if (m_wsClient == nullptr) return kStepMismatch;
    const uint8_t* data = nullptr;
    int length = 0;
    bool text = false;
    if (!m_wsClient->ReceiveMessage(&data, &length, &text)) {
      return m_wsClient->ConnectionClosed() ? kStepMismatch : kStepNotYet;
    }
    // A WebSocket message is consumed whole, so one of another length cannot be completed by a
    // later one and fails the step.
    if (length != size) return kStepMismatch;
    std::memcpy(target, data, static_cast<size_t>(size));
    return kStepDone;
  }
  // Peeking first leaves a partial greeting in the socket. If the peer has hung up, the missing
  // bytes can no longer come and the step fails.
  if (Peek() < size) return HungUp() ? kStepMismatch : kStepNotYet;
  return Read(target, size, 0) == size ? kStepDone : kStepMismatch;
}

// Checks the server's greeting and answers it with the login block. Nothing is sent until the
// greeting has arrived in full and matched.
int qjSocket::ProcessKZSHandshakeData1() {
  uint8_t greeting[kKZSGreetingSize];
  const int read = ReadKZSHandshakeData(greeting, sizeof greeting);
  if (read != kStepDone) return read;
  if (std::memcmp(greeting, kKZSGreeting, sizeof greeting) != 0) return kStepMismatch;
  // The block starts zeroed, so the bytes after its three words go out as zeros. The third word
  // carries the size of the block itself.
  uint8_t login[kKZSLoginSize] = {};
  WriteWordLE(login, kKZSLoginWord1);
  WriteWordLE(login + 4, kKZSLoginWord2);
  WriteWordLE(login + 8, kKZSLoginSize);
  if (IsWebSocketKind(m_Type)) {
    if (SendWSPacket(login, sizeof login, false, false) < 0) return kStepMismatch;
  } else if (Write(login, sizeof login) != static_cast<int>(sizeof login)) {
    return kStepMismatch;
  }
  return kStepDone;
}

int qjSocket::ProcessKZSHandshakeData2() {
  uint8_t reply[kKZSReplySize];
  const int read = ReadKZSHandshakeData(reply, sizeof reply);
  if (read != kStepDone) return read;
  const uint32_t word1 = ReadWordLE(reply);
  const uint32_t word2 = ReadWordLE(reply + 4);
  const uint32_t size = ReadWordLE(reply + 8);
  // Both signature words and the size must match; the reply is exactly one block of kKZSReplySize
  // bytes.
  if (word1 == kKZSReplyWord1 && word2 == kKZSReplyWord2 && size == static_cast<uint32_t>(kKZSReplySize)) {
    dbg_csol->Output("ProcessKZSHandshakeData2 returning true %d\n", m_id);
    return kStepDone;
  }
  dbg_csol->Output("ProcessKZSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", static_cast<int>(word1),
                   static_cast<int>(word2), static_cast<int>(size));
  return kStepMismatch;
}

// Takes at most one step per call and does not wait for data. State 0 starts the clock, 1 awaits
// the greeting and 3 awaits the reply.
int qjSocket::ProcessKZSHandshake() {
  const int64_t now = Timing_Time();
  if (m_HandshakeState == 0) {
    m_HandshakeStartTime = now;
    if (!m_bHandshakeWanted) {
      dbg_csol->Output("ProcessKZSHandshake shouldn't happen %d\n", m_id);
      return kHandshakeDone;
    }
    dbg_csol->Output("Starting KZS handshake for socket(%d) at t=%lld\n", m_id, static_cast<long long>(now));
    m_HandshakeState = 1;
    return kHandshakeRunning;
  }
  const bool first = m_HandshakeState == 1;
  const int step = first ? ProcessKZSHandshakeData1() : ProcessKZSHandshakeData2();
  if (step == kStepMismatch) {
    dbg_csol->Output("Socket(%d): Handshake step %d failed (format mismatch).\n", m_id, first ? 1 : 2);
    return kHandshakeFailed;
  }
  if (step == kStepDone) {
    if (!first) {
      dbg_csol->Output("Socket(%d): Handshake completed.\n", m_id);
      return kHandshakeDone;
    }
    dbg_csol->Output("Socket(%d): Handshake step 1 completed.\n", m_id);
    // The second step gets the full time-out again, counted from here.
    m_HandshakeStartTime = now;
    m_HandshakeState = 3;
    return kHandshakeRunning;
  }
  // Tested only when no data was ready, so data that arrives late but before this check is still
  // accepted. The division drops fractions: with a time-out of 5000, a difference of 5000999 gives
  // 5000 and goes on, and 5001000 gives 5001 and fails.
  if ((now - m_HandshakeStartTime) / 1000 > g_network_connect_timeout) {
    dbg_csol->Output("Socket(%d): Handshake step %d timed out (start=%lld, now=%lld).\n", m_id, first ? 1 : 2,
                     static_cast<long long>(m_HandshakeStartTime), static_cast<long long>(now));
    return kHandshakeFailed;
  }
  return kHandshakeRunning;
}
