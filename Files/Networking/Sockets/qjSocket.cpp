/*
 * Creates, configures and drives one non-blocking platform socket, and holds the growable buffer
 * used for unfinished messages. CreateSocket comes first, then Bind and Listen or a connect; Close
 * or the destructor ends it. Stream writes go through a queue: whatever the system does not take
 * at once waits there and is sent ahead of newer bytes, while datagrams go straight out. Reads and
 * writes both add the socket's own call flags to each system call.
 */
#include "Files/Networking/Sockets/qjSocket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/IO/SystemInfo.h"
#include "Files/Networking/RawWebSocketClient.h"
#include "Files/Networking/WebSocketURL.h"

bool g_DebugNetworkOutput = false;
int32_t g_network_connect_timeout = kDefaultNetworkConnectTimeoutMs;
bool g_network_async_connect = false;
int32_t qjSocket::m_LastError = 0;

namespace {

constexpr int kAcceptedReceiveBufferSize = 4096;

struct SocketKindTraits {
  int type;
  int protocol;
};

// Kinds that get a platform socket; the rest answer false.
bool TraitsOfKind(eSocketType kind, SocketKindTraits& traits) {
  switch (kind) {
    case eSocketType_tcp:
    case eSocketType_ws:
    case eSocketType_wss:
      traits = {SOCK_STREAM, 0};
      return true;
    case eSocketType_udp:
      traits = {SOCK_DGRAM, IPPROTO_UDP};
      return true;
    default:
      return false;
  }
}

timeval SecondsToTimeval(int seconds) {
  timeval value{};
  value.tv_sec = seconds;
  return value;
}

}  // namespace

namespace {
bool s_loopbackBindForTest = false;
}  // namespace

sockaddr_in6 qjSocket::BindAddress(int port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(static_cast<uint16_t>(port));
  address.sin6_addr = in6addr_any;
  // The test switch replaces the whole address, not just the host part; the port is kept.
  if (s_loopbackBindForTest) return LoopbackAddress(port);
  return address;
}

sockaddr_in6 qjSocket::LoopbackAddress(int port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(static_cast<uint16_t>(port));
  // ::ffff:127.0.0.1, which a dual-stack socket accepts for IPv4 peers.
  address.sin6_addr.s6_addr[10] = address.sin6_addr.s6_addr[11] = 0xFF;
  // Bytes 13 and 14 stay zero from the initialisation, which completes 127.0.0.1.
  address.sin6_addr.s6_addr[12] = 127;
  address.sin6_addr.s6_addr[15] = 1;
  return address;
}

void qjSocket::SetLoopbackBindForTest(bool on) { s_loopbackBindForTest = on; }

qjSocketAcc::~qjSocketAcc() { std::free(m_pBuffer); }

void qjSocketAcc::store(const uint8_t* data, int32_t size) {
  if (size <= 0) {
    length = 0;
    return;
  }
  // Only the start pointer is tested, so data that begins inside the buffer must also end inside
  // it. Such data may overlap its destination, hence memmove; in the other branch the old buffer
  // can be freed before copying because the source is not part of it.
  const bool inside = m_pBuffer != nullptr && data >= m_pBuffer && data < m_pBuffer + m_maxSize;
  if (inside) {
    std::memmove(m_pBuffer, data, static_cast<size_t>(size));
  } else {
    if (m_maxSize < size) {
      std::free(m_pBuffer);
      m_pBuffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
      m_maxSize = size;
    }
    std::memcpy(m_pBuffer, data, static_cast<size_t>(size));
  }
  length = size;
}

bool qjSocketAcc::append(const uint8_t* data, int32_t size, int64_t limit) {
  if (size <= 0) return true;
  const int64_t total = int64_t{length} + size;
  if (total > limit) return false;
  if (total > m_maxSize) {
    // Capacity at least doubles, to keep repeated small appends cheap, but never passes the limit.
    // With 100 bytes kept, room for 128 and 50 more arriving, the total is 150 and the buffer
    // grows to 256, or to 200 if that is the limit.
    const int64_t grown = std::min<int64_t>(limit, std::max<int64_t>(total, int64_t{m_maxSize} * 2));
    auto* bigger = static_cast<uint8_t*>(std::realloc(m_pBuffer, static_cast<size_t>(grown)));
    // A failed realloc leaves the old block valid, so the bytes kept so far survive.
    if (bigger == nullptr) return false;
    m_pBuffer = bigger;
    m_maxSize = static_cast<int32_t>(grown);
  }
  std::memcpy(m_pBuffer + length, data, static_cast<size_t>(size));
  length = static_cast<int32_t>(total);
  return true;
}

qjSocket::qjSocket(eSocketType type) { InitSocket(type); }

qjSocket::qjSocket(int acceptedSocket, eSocketType type, bool allocate) {
  // Must run before the descriptor is stored, since it resets sock to -1.
  InitSocket(type);
  sock = acceptedSocket;
  if (allocate) AllocateBuffer(kAcceptedReceiveBufferSize);
}

qjSocket::~qjSocket() {
  CommonDestructor();
  if (sock >= 0) Close();
}

// Pointers and sizes are cleared along with the memory, so a second call frees nothing twice.
void qjSocket::CommonDestructor() {
  m_wsClient.reset();
  std::free(m_pReceiveBuffer);
  m_pReceiveBuffer = nullptr;
  m_ReceiveSize = 0;
  std::free(m_pSendBuffer);
  m_pSendBuffer = nullptr;
  m_SendBufferSize = 0;
}

int qjSocket::Startup() {
  ProbeMulticastScopes();
  return 0;
}

// Neither closes a descriptor nor frees a buffer, so it belongs on an object that holds no open
// socket.
void qjSocket::InitSocket(eSocketType type) {
  sock = -1;
  m_Type = type;
  m_CallFlags = 0;
  m_State = 0;
  m_bDebugger = m_bSocketConnecting = m_bWSConnecting = false;
  m_bHandshakeRequested = m_bHandshakeWanted = m_bHandshakePending = false;
  m_bReliable = m_bRaw = m_bMulticast = m_bBroadcastEnabled = false;
  m_HandshakeState = 0;
  m_HandshakeStartTime = m_ConnectStartTime = 0;
  m_ReadTimeout = m_WriteTimeout = 120;
  m_LastError = 0;
}

void qjSocket::AllocateBuffer(int32_t size) {
  std::free(m_pReceiveBuffer);
  m_pReceiveBuffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
  m_ReceiveSize = size;
}

int qjSocket::CreateSocket() {
  SocketKindTraits traits{};
  if (!TraitsOfKind(m_Type, traits)) return -1;
  // A descriptor that is already there is kept and only gets the options below. When an option
  // fails, the descriptor stays in sock and is closed later by Close or the destructor.
  if (sock < 0) {
    sock = socket(AF_INET6, traits.type, traits.protocol);
    if (sock < 0) {
      dbg_csol->Output("Error: Can't create socket\n");
      return -1;
    }
  }
  int result = 0;
  if (m_Type != eSocketType_udp) {
    const int on = 1;
    result = setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (result != 0) return result;
    // Linux has no per-socket SIGPIPE switch: every send passes MSG_NOSIGNAL.
    const linger lingerOption{m_bDebugger ? 1 : 0, 0};
    // For a debugger socket, linger is on with zero seconds, so closing it resets the connection
    // and discards unsent data. m_bDebugger therefore has to be set before this call.
    result = setsockopt(sock, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption);
    if (result != 0) return result;
  }
  const int off = 0;
  // Turned off before any bind, because Linux refuses to change this option on a bound socket.
  result = setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  if (result != 0) return result;
  const int flags = fcntl(sock, F_GETFL, 0);
  if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0) {
    dbg_csol->Output("Error: Can't put socket into ASYNC mode\n");
  }
  return SetTimeout(m_ReadTimeout, m_WriteTimeout);
}

int qjSocket::Bind(const sockaddr* address, socklen_t length) {
  const int result = bind(sock, address, length);
  if (result != 0) dbg_csol->Output("Error: Socket %d Can't bind port %d -- %d\n", sock, result, errno);
  return result;
}

int qjSocket::Listen(int backlog) {
  const int result = listen(sock, backlog);
  if (result != 0) dbg_csol->Output("Error: Can't listen to socket\n");
  return result;
}

int qjSocket::Accept() {
  // accept reads this as the room available and overwrites it with the address's real length, so
  // it is set again before each call. The peer's address lands in the listener and lasts until the
  // next accept.
  m_PeerAddressLength = sizeof m_PeerAddress;
  const int accepted = accept(sock, reinterpret_cast<sockaddr*>(&m_PeerAddress), &m_PeerAddressLength);
  if (accepted < 0) {
    dbg_csol->Output("Socket(%d): connection from client failed: %s\n", m_id, std::strerror(errno));
    return -1;
  }
  return accepted;
}

// Passes on recv's result: 0 on a stream means the peer has finished sending, and a negative value
// can also mean that nothing is pending on a non-blocking socket.
int qjSocket::Read(void* buffer, int size, int flags) {
  return static_cast<int>(recv(sock, buffer, static_cast<size_t>(size), flags | m_CallFlags));
}

namespace {

// Bytes a send took, 0 when the system's buffer is full for now, -1 when the
// connection failed.
ssize_t SendSome(int sock, const void* data, size_t length, int flags) {
  for (;;) {
    const ssize_t sent = send(sock, data, length, flags | MSG_NOSIGNAL);
    if (sent >= 0) return sent;
    // A signal interrupted the call before any byte was taken, so the same send is simply
    // repeated.
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

}  // namespace

// Stops at the first send that takes nothing and still answers true: a full system buffer is no
// failure, and the rest waits for the next call. A partial send consumes just what was taken, then
// tries again.
bool qjSocket::FlushUnsent() {
  while (!m_unsent.Empty()) {
    const ssize_t sent = SendSome(sock, m_unsent.Data(), m_unsent.Size(), m_CallFlags);
    if (sent < 0) {
      m_unsent.Clear();
      return false;
    }
    if (sent == 0) return true;
    m_unsent.Consume(static_cast<size_t>(sent));
  }
  return true;
}

int qjSocket::Write(const void* data, int length) {
  if (m_Type == eSocketType_udp || length <= 0)
    return static_cast<int>(send(sock, data, static_cast<size_t>(length), m_CallFlags | MSG_NOSIGNAL));
  // Counts what waits before the flush below. The limit is 67108864 bytes: with 67108000 waiting,
  // a write of 1000 is refused and one of 864 is accepted. Refusing the whole message up front
  // keeps part of it from reaching the stream.
  if (m_unsent.Size() + static_cast<size_t>(length) > kMaxUnsentBytes) {
    dbg_csol->Output("Socket(%d): send of %d bytes refused: more than %zu bytes would wait to be sent\n",
                     m_id, length, kMaxUnsentBytes);
    return -1;
  }
  if (!FlushUnsent()) return -1;
  size_t sent = 0;
  // New bytes go directly to the system only when nothing older is left; otherwise sent stays 0
  // and all of them join the queue, which keeps the stream in order.
  if (m_unsent.Empty()) {
    const ssize_t taken = SendSome(sock, data, static_cast<size_t>(length), m_CallFlags);
    if (taken < 0) return -1;
    sent = static_cast<size_t>(taken);
  }
  m_unsent.Append(static_cast<const uint8_t*>(data) + sent, static_cast<size_t>(length) - sent);
  return length;
}

// The sender's text lives in one static buffer shared by all sockets, so a caller must copy it
// before the next call. On a failed receive neither output is written; either pointer may be null.
int qjSocket::ReadFrom(void* buffer, int size, int flags, const char** senderText, int* senderPort) {
  static char s_senderText[256];
  sockaddr_storage sender{};
  socklen_t senderLength = sizeof sender;
  const int result = static_cast<int>(recvfrom(sock, buffer, static_cast<size_t>(size), flags | m_CallFlags,
                                               reinterpret_cast<sockaddr*>(&sender), &senderLength));
  if (result < 0) return result;
  SockaddrGetIP(reinterpret_cast<const sockaddr*>(&sender), s_senderText, sizeof s_senderText);
  int port = 0;
  if (sender.ss_family == AF_INET6) port = ntohs(reinterpret_cast<const sockaddr_in6*>(&sender)->sin6_port);
  if (sender.ss_family == AF_INET) port = ntohs(reinterpret_cast<const sockaddr_in*>(&sender)->sin_port);
  if (senderText != nullptr) *senderText = s_senderText;
  if (senderPort != nullptr) *senderPort = port;
  return result;
}

int qjSocket::Peek() {
  int pending = 0;
  if (ioctl(sock, FIONREAD, &pending) != 0) return 0;
  return pending;
}

// A zero time-out makes this a check that does not wait. Only POLLRDHUP has to be requested, as
// poll reports the other three conditions unasked. A failed poll call counts as not hung up.
bool qjSocket::HungUp() {
  if (sock < 0) return true;
  pollfd entry{sock, POLLRDHUP, 0};
  if (::poll(&entry, 1, 0) <= 0) return false;
  return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The shutdown ends both directions even if another descriptor shares the connection. Setting sock
// to -1 makes a repeated call do nothing, so the destructor may follow an explicit Close.
void qjSocket::Close() {
  if (sock < 0) return;
  shutdown(sock, SHUT_RDWR);
  close(sock);
  sock = -1;
}

// The values are stored before the options are set, so they are kept even when a call fails; a
// failed read time-out leaves the write one unset on the platform socket.
int qjSocket::SetTimeout(int read, int write) {
  m_ReadTimeout = read;
  m_WriteTimeout = write;
  const timeval readTime = SecondsToTimeval(read);
  int result = setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &readTime, sizeof readTime);
  if (result != 0) return result;
  const timeval writeTime = SecondsToTimeval(write);
  result = setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &writeTime, sizeof writeTime);
  return result;
}

int qjSocket::AvoidTimeWait() {
  const linger lingerOption{0, 0};
  return setsockopt(sock, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof lingerOption);
}

// Answers 2 when connected and 0 when not. Both request functions below just report this state and
// start nothing.
int qjSocket::GetNetworkConnectionState() { return GetIsNetworkConnected() ? 2 : 0; }
int qjSocket::RequestNetworkConnection(bool) { return GetNetworkConnectionState(); }
int qjSocket::RequestNetworkConnectionSync() { return GetNetworkConnectionState(); }
