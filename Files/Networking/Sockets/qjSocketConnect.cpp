// Blocking and started connects. A blocking connect still runs the socket
// non-blocking and waits for write readiness, so the wait is bounded by the
// connect time-out rather than the system's.
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/CFD_Sets.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Platform/Timing.h"

namespace {

void LogConnectFailure(int id, const char* host, int error) {
  dbg_csol->Output("Socket(%d): Connection to %s failed: %s\n", id, host, std::strerror(error));
}

}  // namespace

// Returns 0 once connected, or once a started connect is under way; a failure returns the
// resolver's code, -1 or one of the kSocketConnect codes.
int qjSocket::Connect(const char* host, int port) {
  m_port = port;
  const std::unique_ptr<sockaddr_in6> address = Resolve(host);
  if (address == nullptr) return m_LastError;
  address->sin6_port = htons(static_cast<uint16_t>(port));
  inet_ntop(AF_INET6, &address->sin6_addr, m_ip, sizeof m_ip);
  std::printf("Client address is %s\n", m_ip);
  if (sock < 0 && CreateSocket() < 0 && sock < 0) {
    LogConnectFailure(m_id, host, EBADF);
    m_LastError = -1;
    return m_LastError;
  }
  // The original flags are kept so that a successful blocking connect can put them back below.
  const int statusFlags = fcntl(sock, F_GETFL, 0);
  fcntl(sock, F_SETFL, statusFlags | O_NONBLOCK);
  m_LastError = connect(sock, reinterpret_cast<const sockaddr*>(address.get()), sizeof(sockaddr_in6));
  if (m_LastError != 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect and counts as success so far.
    // Other errors end the attempt at once.
    const int error = errno;
    if (error != EINPROGRESS) {
      LogConnectFailure(m_id, host, error);
      Close();
      return m_LastError;
    }
    m_LastError = 0;
  }
  // The started connect returns with O_NONBLOCK still set; ProcessWrap() finishes it and measures
  // its time-out from this start time.
  if (g_network_async_connect) {
    m_bSocketConnecting = true;
    m_ConnectStartTime = Timing_Time();
    return 0;
  }
  CFD_Sets waiting;
  waiting.add(this, false, true, false);
  const int ready = waiting.poll(g_network_connect_timeout);
  if (ready == 0) {
    dbg_csol->Output("Socket timeout connecting\n");
    Close();
    m_LastError = kSocketConnectTimedOut;
  } else if (ready == 1) {
    // Write readiness alone does not mean connected: a refused connect becomes ready too. SO_ERROR
    // tells them apart, with 0 for success.
    int pendingError = 0;
    socklen_t length = sizeof pendingError;
    getsockopt(sock, SOL_SOCKET, SO_ERROR, &pendingError, &length);
    if (pendingError != 0) {
      LogConnectFailure(m_id, host, pendingError);
      Close();
      m_LastError = -1;
    } else {
      // Later calls on the socket get the blocking mode it had before the connect.
      fcntl(sock, F_SETFL, statusFlags);
    }
  } else {
    dbg_csol->Output("Socket error selecting %d\n", errno);
    Close();
    m_LastError = kSocketConnectPollFailed;
  }
  return m_LastError;
}
