/*
 * Moves datagrams between a backend and its socket: a send passes straight through, while
 * receiving happens only when the poll loop calls in, and then empties the socket in one go. The
 * socket may be installed after registration, since sending and polling both check for a missing
 * one.
 */
#include "Files/Multiplayer/Session/Udp.h"

namespace rollback_session {

Udp::~Udp() = default;

void Udp::InitSocket(uint16_t port, Poll* poll, Callbacks* callbacks) {
  _socket = std::make_unique<UdpSocket>(port);
  Init(poll, callbacks);
}

void Udp::Init(Poll* poll, Callbacks* callbacks) {
  _callbacks = callbacks;
  if (poll != nullptr) poll->RegisterLoop(this);
}

void Udp::SetSocket(std::unique_ptr<UdpSocket> socket) { _socket = std::move(socket); }

void Udp::SendTo(const char* data, int len, int flags, const sockaddr* to, socklen_t to_len) {
  packets_sent += 1;
  bytes_sent += len;
  if (_socket != nullptr) _socket->Send(data, len, flags, to, to_len);
}

bool Udp::OnLoopPoll() {
  if (_socket == nullptr) return true;
  sockaddr_in from = {};
  for (;;) {
    const int len = _socket->Receive(_receiveBuffer, from, kReceiveBufferSize);
    // Only a negative length ends the drain.
    if (len < 0) break;
    packets_received += 1;
    bytes_received += len;
    // Without callbacks, datagrams are still taken off the socket and counted, then dropped.
    if (_callbacks == nullptr) continue;
    if (UdpRelayMsg::HasMagic(_receiveBuffer, len)) {
      auto msg = std::make_unique<UdpRelayMsg>(UdpRelayMsg::Invalid);
      Buffer buf;
      buf.m_pData = _receiveBuffer;
      buf.m_Size = uint32_t(len);
      msg->Read(buf);
      _callbacks->OnRelayMsg(from, msg.get(), len);
    } else {
      _callbacks->OnMsg(from, _receiveBuffer, len);
    }
  }
  return true;
}

}  // namespace rollback_session
