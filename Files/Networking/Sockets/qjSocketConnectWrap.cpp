// Script connects: the TCP connect, the WebSocket upgrade and the handshake
// strung together. A blocking connect waits here, serving the process's own
// servers meanwhile; a non-blocking one is advanced by the networking pass
// and ends with exactly one non-blocking-connect event.
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Networking/NetworkEvents.h"
#include "Files/Networking/NetworkingPass.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/RawWebSocketClientStreams.h"
#include "Files/Networking/Sockets/CFD_Sets.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/WebSocketURL.h"
#include "Platform/Timing.h"

namespace {

constexpr int kBlockingWaitMs = 50;
constexpr int64_t kHandshakePollMicros = 1000;

bool IsWebSocket(eSocketType type) { return type == eSocketType_ws || type == eSocketType_wss; }

}  // namespace

// Returns 0 on success and a negative number on failure. With g_network_async_connect set, 0 only
// says that the connect has started, and the outcome comes later from ProcessWrap().
int qjSocket::ConnectWrap(const char* host, int port, bool handshake) {
  std::string target = host != nullptr ? host : "";
  if (IsWebSocket(m_Type)) {
    try {
      m_wsURL = std::make_unique<WebSocketURL>(
          target, m_Type == eSocketType_wss ? WebSocketURL::WSS : WebSocketURL::WS);
    } catch (const std::exception&) {
      dbg_csol->Output("Unable to parse WebSocket URL '%s'\n", target.c_str());
      return -1;
    }
    // The socket type wins over the URL's scheme. Port 80 becomes 443 along with it, while another
    // port, such as 8080, is kept.
    if (m_Type == eSocketType_wss && m_wsURL->protocol == WebSocketURL::WS) {
      dbg_csol->Output("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n",
                       target.c_str());
      m_wsURL->protocol = WebSocketURL::WSS;
      if (m_wsURL->port == 80) m_wsURL->port = 443;
    }
    // A non-zero port argument overrides the port of the URL; 0 leaves the URL's port in force.
    if (port != 0) m_wsURL->port = static_cast<uint16_t>(port);
    // Connect() resolves a host name, so the URL is cut down to its host before the call.
    target = m_wsURL->host;
    port = m_wsURL->port;
  }
  m_bHandshakeRequested = m_bHandshakeWanted = handshake;
  m_ConnectStartTime = Timing_Time();
  const int result = Connect(target.c_str(), port);
  if (result != 0) {
    dbg_csol->Output("Socket ConnectWrap failed error:%d\n", result);
    // Callers test for a negative result, and a positive error code from Connect() would look like
    // success, so it is turned into -1.
    return result < 0 ? result : -1;
  }
  if (g_network_async_connect) {
    dbg_csol->Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                     handshake ? 1 : 0, m_id);
    return 0;
  }
  // The time-out setting is multiplied by 1000 to match the unit of Timing_Time(): a setting of
  // 5000 gives a limit of 5000000.
  const int64_t limit = int64_t{g_network_connect_timeout} * 1000;
  if (IsWebSocket(m_Type)) {
    if (!StartWSConnection()) {
      Close();
      return -1;
    }
    dbg_csol->Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n", m_id,
                     m_wsURL->host.c_str());
    int state = kWSConnecting;
    // The wait is cut into slices of kBlockingWaitMs, with the servers polled between them.
    // Without that, a connect to a server of this same process would wait for an answer that
    // nobody sends. The limit counts from before the TCP connect, so time spent there is no longer
    // available here.
    while (state == kWSConnecting) {
      if (Timing_Time() >= m_ConnectStartTime + limit) break;
      state = m_wsClient->BlockUntilConnectionCompletes(kBlockingWaitMs);
      if (state == kWSConnecting) PollServersOnly();
    }
    // A time-out leaves the state at kWSConnecting, so it is handled here together with a refused
    // upgrade.
    if (state != kWSConnected) {
      CloseWSConnection();
      Close();
      return -1;
    }
    m_bWSConnecting = false;
  }
  if (m_bHandshakeRequested) {
    // State 0 makes the first ProcessKZSHandshake() call start the clock of the first step.
    m_HandshakeState = 0;
    for (;;) {
      // The step is 2 when done, 0 when failed and 1 while still running; the time-out is applied
      // inside the call, so this loop needs none.
      const int step = ProcessKZSHandshake();
      if (step == 2) break;
      if (step == 0) {
        CloseWSConnection();
        Close();
        return -1;
      }
      PollServersOnly();
      Timing_Sleep(kHandshakePollMicros, false);
    }
  }
  dbg_csol->Output("Socket(%d): Synchronous connection completed\n", sock);
  return 0;
}

// Builds the WebSocket client over the connected socket and marks the upgrade as running. It
// refuses while the TCP connect is pending, while a client exists, or without a parsed URL, so an
// old client must first go through CloseWSConnection().
bool qjSocket::StartWSConnection() {
  if (m_bSocketConnecting || m_bWSConnecting || m_wsClient != nullptr || m_wsURL == nullptr) return false;
  std::unique_ptr<RawWebSocketClient::Stream> stream;
  if (m_wsURL->protocol == WebSocketURL::WSS) {
    stream = std::make_unique<RawWebSocketClientSSLStream>(this, m_wsURL->host);
  } else {
    stream = std::make_unique<RawWebSocketClientPlaintextStream>(this);
  }
  m_wsClient = std::make_unique<RawWebSocketClient>(
      m_id, *m_wsURL, std::move(stream), m_WebSocketProtocol.empty() ? nullptr : m_WebSocketProtocol.c_str());
  m_bWSConnecting = true;
  return true;
}

void qjSocket::CloseWSConnection() {
  m_wsClient.reset();
  m_bWSConnecting = false;
}

// Returns 1 when connected, 0 while still pending and -1 on failure. The poll has a zero time-out,
// so a networking pass never waits here.
int qjSocket::ProcessBackgroundConnect() {
  CFD_Sets waiting;
  waiting.add(this, false, true, false);
  // A failed connect reports an error along with (or instead of) write
  // readiness; either way the pending error tells.
  if (waiting.poll(0) <= 0) return 0;
  int pendingError = 0;
  socklen_t length = sizeof pendingError;
  getsockopt(sock, SOL_SOCKET, SO_ERROR, &pendingError, &length);
  if (pendingError == 0) return 1;
  dbg_csol->Output("Socket(%d): Connection failed: %s\n", m_id, std::strerror(pendingError));
  return -1;
}

// Advances a started connect by whatever is ready, from TCP connect to WebSocket upgrade to
// handshake. One pass can go through several stages, since each block below tests flags that the
// block above may just have set.
void qjSocket::ProcessWrap() {
  if (!m_bSocketConnecting && !m_bWSConnecting && !m_bHandshakePending) return;  // most sockets, every pass
  const int64_t now = Timing_Time();
  // The TCP connect and the WebSocket upgrade share this one limit, as the start time is not reset
  // between them. The handshake keeps its own clock.
  const int64_t elapsed = now - m_ConnectStartTime;
  const int64_t limit = int64_t{g_network_connect_timeout} * 1000;
  if (m_bSocketConnecting) {
    const int result = ProcessBackgroundConnect();
    if (result == 0) {
      if (elapsed <= limit) return;
      dbg_csol->Output("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", m_id,
                       static_cast<long long>(m_ConnectStartTime), static_cast<long long>(now));
    }
    // Must be cleared before StartWSConnection() below, which refuses to run while it is set.
    m_bSocketConnecting = false;
    // A result of 0 gets this far only after the time-out, so it fails like a refused connect.
    if (result != 1) {
      Close();
      ThrowNonBlockingConnectSocketNetworkEvent(m_id, false);
      return;
    }
    if (IsWebSocket(m_Type)) {
      StartWSConnection();
    } else if (m_bHandshakeRequested) {
      m_HandshakeState = 0;
      m_bHandshakePending = true;
    } else {
      ThrowNonBlockingConnectSocketNetworkEvent(m_id, true);
    }
  }
  if (m_bWSConnecting) {
    const int result = m_wsClient->ProcessConnection();
    if (result == kWSConnecting) {
      if (elapsed <= limit) return;
      dbg_csol->Output("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", m_id,
                       static_cast<long long>(m_ConnectStartTime), static_cast<long long>(now));
    }
    if (result != kWSConnected) {
      CloseWSConnection();
      ThrowNonBlockingConnectSocketNetworkEvent(m_id, false);
      return;
    }
    // Cleared before any event is thrown, so the upgrade is not processed again on the next pass.
    m_bWSConnecting = false;
    if (m_bHandshakeRequested) {
      m_HandshakeState = 0;
      m_bHandshakePending = true;
    } else {
      ThrowNonBlockingConnectSocketNetworkEvent(m_id, true);
    }
  }
  // A running step changes nothing here: the pending flag stays set and the next pass calls again.
  if (m_bHandshakePending) {
    const int step = ProcessKZSHandshake();
    if (step == 2) {
      m_bHandshakePending = false;
      ThrowNonBlockingConnectSocketNetworkEvent(m_id, true);
    } else if (step == 0) {
      CloseWSConnection();
      Close();
      m_bHandshakePending = false;
      ThrowNonBlockingConnectSocketNetworkEvent(m_id, false);
    }
  }
}
