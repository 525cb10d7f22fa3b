// The socket owner of a backend: it sends through its UdpSocket, counts
// traffic, and on every poll drains the socket, handing each datagram to the
// backend's callbacks: those that start with the relay magic as relay
// messages, all others as peer datagrams, each with its length.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>

#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/UdpRelayMsg.h"
#include "Files/Multiplayer/Session/UdpSocket.h"

namespace rollback_session {

class Udp : public IPollSink {
 public:
  static constexpr int kReceiveBufferSize = 1200;  // a longer datagram arrives cut

  class Callbacks {
   public:
    virtual ~Callbacks() = default;
    // A peer datagram, as received: `len` bytes, which may be fewer than any
    // message needs; UdpMsg::Read checks them. The bytes are reused for the
    // next datagram, so the callee handles or copies them before returning.
    virtual void OnMsg(sockaddr_in& from, const uint8_t* data, int len) = 0;
    // A relay datagram parsed into a zero-filled message (fields the
    // datagram lacks stay 0), with the datagram's length.
    virtual void OnRelayMsg(sockaddr_in& from, UdpRelayMsg* msg, int len) {
      (void)from;
      (void)msg;
      (void)len;
    }
  };

  Udp() = default;
  ~Udp() override;
  Udp(const Udp&) = delete;
  Udp& operator=(const Udp&) = delete;

  // Opens the socket on `port` (0: the system picks), stores the callbacks
  // (not owned) and registers with `poll`.
  void InitSocket(uint16_t port, Poll* poll, Callbacks* callbacks);
  // Stores the callbacks and registers without a socket of its own; one is
  // installed with SetSocket (an in-memory network's).
  void Init(Poll* poll, Callbacks* callbacks);
  // Replaces the socket (owned from now on).
  void SetSocket(std::unique_ptr<UdpSocket> socket);

  // Counts the datagram, then hands it to the socket.
  void SendTo(const char* data, int len, int flags, const sockaddr* to, socklen_t to_len);

  // Drains the socket into the callbacks; always true.
  bool OnLoopPoll() override;

  UdpSocket* Socket() const { return _socket.get(); }

  int packets_sent = 0;
  int packets_received = 0;
  int bytes_sent = 0;
  int bytes_received = 0;

 private:
  std::unique_ptr<UdpSocket> _socket;
  Callbacks* _callbacks = nullptr;
  // Not on the stack: the loop is re-entered once per poll.
  uint8_t _receiveBuffer[kReceiveBufferSize] = {};
};

}  // namespace rollback_session
