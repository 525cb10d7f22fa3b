/*
 * Opens, uses and closes the session's UDP descriptor. The constructor keeps whatever CreateSocket
 * answers, and Send, Receive and the destructor test it for -1, so a failed open leaves an object
 * that can still be called. Where errno is logged it is read through GetSocketError, which clears
 * it in the same step.
 */
#include "Files/Multiplayer/Session/UdpSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {

// A second call for the same failure answers 0, so a caller that needs the number twice has to
// keep it.
int GetSocketError() {
  const int error = errno;
  errno = 0;
  return error;
}

int CreateSocket(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    Log("UDP could not open a socket for port %d (error %d).\n", port, GetSocketError());
    return -1;
  }
  const int reuse = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const linger off = {0, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  // Receive depends on this: with no datagram waiting, recvfrom must return at once instead of
  // stalling the caller.
  int nonBlocking = 1;
  ioctl(fd, FIONBIO, &nonBlocking);

  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    close(fd);
    Log("UDP could not bind to port %d.\n", port);
    return -1;
  }
  // With port 0 the system has picked the port during bind, so the real one is read back for the
  // log.
  sockaddr_in bound = {};
  socklen_t boundLength = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0) {
    close(fd);
    Log("UDP failed to get sockname\n");
    return -1;
  }
  Log("UDP bound to port %d.\n", ntohs(bound.sin_port));
  return fd;
}

UdpSocket::UdpSocket(uint16_t port) : _socket(CreateSocket(port)) {}

UdpSocket::~UdpSocket() {
  if (_socket != -1) close(_socket);
}

void UdpSocket::Send(const char* data, int len, int flags, const sockaddr* to, socklen_t to_len) {
  // EBADF gives the log line below an error number when no call to sendto was made.
  const ssize_t sent =
      _socket == -1 ? (errno = EBADF, -1) : sendto(_socket, data, size_t(len), flags, to, to_len);
  if (sent == -1) Log("unknown error in sendto (erro: %d  wsaerr: %d).\n", -1, GetSocketError());
  // Decoded only if family and length show an IPv4 address; otherwise the log reads "?:0".
  char dotted[INET_ADDRSTRLEN] = "?";
  int port = 0;
  if (to != nullptr && to->sa_family == AF_INET && to_len >= socklen_t(sizeof(sockaddr_in))) {
    const auto* destination = reinterpret_cast<const sockaddr_in*>(to);
    inet_ntop(AF_INET, &destination->sin_addr, dotted, sizeof dotted);
    port = ntohs(destination->sin_port);
  }
  Log("sent packet length %d to %s:%d (ret:%d).\n", len, dotted, port, int(sent));
}

int UdpSocket::Receive(uint8_t* buf, sockaddr_in& from, int size) {
  if (_socket == -1) return -1;
  socklen_t fromLength = sizeof from;
  const ssize_t received =
      recvfrom(_socket, buf, size_t(size), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
  // An empty datagram is a valid result of 0, so callers must test for -1.
  if (received >= 0) {
    char dotted[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
    Log("recvfrom returned (len:%d  from:%s:%d).\n", int(received), dotted, ntohs(from.sin_port));
    return int(received);
  }
  // Kept in a local because it is compared and logged after errno has been cleared.
  const int error = GetSocketError();
  if (error != EWOULDBLOCK && error != EAGAIN)
    Log("recvfrom WSAGetLastError returned %d (%x).\n", error, error);
  return -1;
}

}  // namespace rollback_session
