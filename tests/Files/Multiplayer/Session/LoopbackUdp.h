// Plain UDP sockets on 127.0.0.1 for the cases that talk to the session's
// socket or to the impairment proxy from outside.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rollback_test {

// Gives a test its own UDP socket on the loopback interface, for exchanging raw datagrams with the
// code under test. The constructor binds the socket to a free port, callers pass that port to the
// other side, and the destructor closes it. Ports are in host byte order for callers and converted
// here, and the text methods wrap the byte ones.
inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

class LoopbackUdp {
 public:
  LoopbackUdp() {
    _fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose; getsockname then reads the choice back into the same
    // variable. If any step fails, the port stays 0.
    sockaddr_in local = Loopback(0);
    socklen_t length = sizeof local;
    if (_fd >= 0 && bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
      _port = ntohs(local.sin_port);
    }
  }
  ~LoopbackUdp() {
    if (_fd >= 0) close(_fd);
  }
  // A copy would close the same descriptor twice.
  LoopbackUdp(const LoopbackUdp&) = delete;
  LoopbackUdp& operator=(const LoopbackUdp&) = delete;

  uint16_t Port() const { return _port; }
  int Fd() const { return _fd; }

  bool SendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
    const sockaddr_in to = Loopback(port);
    return sendto(_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           ssize_t(bytes.size());
  }
  bool SendText(uint16_t port, const std::string& text) const {
    return SendTo(port, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // One datagram within `timeout_ms`: true with its bytes and the sender's port.
  bool Receive(std::vector<uint8_t>& bytes, int timeout_ms, uint16_t* from_port = nullptr) const {
    pollfd waiting = {_fd, POLLIN, 0};
    // Covers both a timeout (0) and an error (negative); the caller's bytes are untouched.
    if (poll(&waiting, 1, timeout_ms) <= 0) return false;
    // Larger than any UDP payload, so nothing is truncated. If recvfrom fails, the vector keeps
    // this size, so its contents count only when true is returned.
    bytes.resize(65536);
    sockaddr_in from = {};
    socklen_t length = sizeof from;
    const ssize_t got =
        recvfrom(_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) return false;
    bytes.resize(size_t(got));
    if (from_port != nullptr) *from_port = ntohs(from.sin_port);
    return true;
  }
  std::string ReceiveText(int timeout_ms) const {
    std::vector<uint8_t> bytes;
    // A timeout and an empty datagram look the same to the caller.
    if (!Receive(bytes, timeout_ms)) return "";
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  int _fd = -1;
  uint16_t _port = 0;
};

}  // namespace rollback_test
