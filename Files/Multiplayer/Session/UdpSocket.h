// The session's socket: one non-blocking IPv4 UDP socket per backend. Its
// virtual Send and Receive are the seam an in-memory network replaces.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace rollback_session {

// Opens a non-blocking IPv4 datagram socket with address reuse on, bound to
// any local address and `port` (0: the system picks one), and logs
// "UDP bound to port %d." with the bound port. On failure logs why and
// answers -1; no other port is tried.
int CreateSocket(uint16_t port);

// The last socket error number (errno), which is reset to 0.
int GetSocketError();

class UdpSocket {
 public:
  // The descriptor is CreateSocket(port); -1 when that failed, and then every
  // send fails (logged) and every receive answers -1 at once.
  explicit UdpSocket(uint16_t port);
  virtual ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // sendto with the arguments; a failure is logged, and every send logs its
  // length, destination and result.
  virtual void Send(const char* data, int len, int flags, const sockaddr* to, socklen_t to_len);
  // One datagram into `buf` (at most `size` bytes; a longer one is cut),
  // its sender in `from`: the length, or -1 when none is waiting (or on an
  // error, which is logged unless it is would-block).
  virtual int Receive(uint8_t* buf, sockaddr_in& from, int size);

  int Descriptor() const { return _socket; }

 protected:
  // For a replacement that opens no socket.
  struct NoSocket {};
  explicit UdpSocket(NoSocket) {}

 private:
  int _socket = -1;
};

}  // namespace rollback_session
