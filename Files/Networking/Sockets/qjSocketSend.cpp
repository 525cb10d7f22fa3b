// Framed stream writes, datagrams, the broadcast and the debug dump of
// outgoing bytes.
#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace {

constexpr int kDumpRowBytes = 16;

// While an override flag is set, the address stored beside it replaces the default destination.
bool s_broadcastOverridden = false;
sockaddr_in6 s_broadcastDestination{};
bool s_multicastOverridden = false;
in6_addr s_multicastGroup{};

// The 12-byte header of a framed message.
void WriteFramedHeader(uint8_t* out, int length) {
  // The length word counts the payload only, without the header; UnpackKZS() relies on this when
  // it cuts the message out again.
  WriteU32LE(out, kFramedPacketMagic);
  WriteU32LE(out + 4, kFramedHeaderSize);
  WriteU32LE(out + 8, static_cast<uint32_t>(length));
}

// The send buffer grows to hold `size` bytes; never shrinks.
void ReserveSendBuffer(uint8_t*& buffer, int32_t& capacity, int size) {
  if (capacity >= size) return;
  // The old content is not copied over, since every sender writes its message from the start.
  // Pointers into the old buffer are invalid afterwards.
  std::free(buffer);
  buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
  capacity = size;
}

sockaddr_in6 BroadcastDestination(int port) {
  sockaddr_in6 to{};
  if (s_broadcastOverridden) {
    to = s_broadcastDestination;
  } else {
    to.sin6_family = AF_INET6;
    // The IPv4 broadcast address is written in mapped form because datagrams leave through an IPv6
    // socket address.
    inet_pton(AF_INET6, "::ffff:255.255.255.255", &to.sin6_addr);
  }
  // Applied last, so the port given by the caller also replaces the one in an overridden
  // destination.
  to.sin6_port = htons(static_cast<uint16_t>(port));
  return to;
}

in6_addr AllNodesGroup() {
  in6_addr group{};
  if (s_multicastOverridden) return s_multicastGroup;
  inet_pton(AF_INET6, "ff02::1", &group);
  return group;
}

}  // namespace

// Prints 16 bytes a row: offset, hex values, then the characters, with a dot for anything outside
// printable ASCII. The bytes 41 00 7f show as A, dot, dot.
void debug_display_buffer(tagIConsole* console, const void* data, int length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (int row = 0; row < length; row += kDumpRowBytes) {
    const int count = length - row < kDumpRowBytes ? length - row : kDumpRowBytes;
    // A full row needs 12 characters for the offset, 48 for the hex, 1 for the tab, 32 for the
    // text and the final zero, 94 in all, and the array has 99.
    char line[16 + kDumpRowBytes * 3 + 1 + kDumpRowBytes * 2 + 2];
    int used = std::snprintf(line, sizeof line, "%08x :: ", static_cast<unsigned>(row));
    for (int i = 0; i < count; ++i)
      used += std::snprintf(line + used, sizeof line - used, " %02x", bytes[row + i]);
    used += std::snprintf(line + used, sizeof line - used, "\t");
    for (int i = 0; i < count; ++i) {
      const uint8_t byte = bytes[row + i];
      used += std::snprintf(line + used, sizeof line - used, " %c", byte >= 0x20 && byte < 0x7F ? byte : '.');
    }
    console->Output("%s\n", line);
  }
}

// Header and payload are joined in the send buffer and go out in a single Write(), whose result is
// returned, so a count includes the header. The data must not lie in the send buffer itself, which
// is overwritten here.
int qjSocket::SendPacket(const void* data, int length) {
  if (g_DebugNetworkOutput) {
    dbg_csol->Output("WRI : ");
    debug_display_buffer(dbg_csol, data, length);
  }
  const int total = length + kFramedHeaderSize;
  ReserveSendBuffer(m_pSendBuffer, m_SendBufferSize, total);
  WriteFramedHeader(m_pSendBuffer, length);
  if (length > 0) std::memcpy(m_pSendBuffer + kFramedHeaderSize, data, static_cast<size_t>(length));
  return Write(m_pSendBuffer, total);
}

// Returns the bytes sent including the header, or SendTo()'s negative error. Five bytes sent
// framed give 17, because of the 12-byte header, and 5 when unframed.
int qjSocket::SendUDPPacket(const char* host, int port, const void* data, int length, bool framed) {
  const int header = framed ? kFramedHeaderSize : 0;
  const int total = length + header;
  ReserveSendBuffer(m_pSendBuffer, m_SendBufferSize, total);
  if (framed) WriteFramedHeader(m_pSendBuffer, length);
  if (length > 0) std::memcpy(m_pSendBuffer + header, data, static_cast<size_t>(length));
  const int result = SendTo(host, port, m_pSendBuffer, total);
  return result < 0 ? result : total;
}

int qjSocket::SendDatagram(const sockaddr_in6& to, const void* data, int length) {
  // MSG_NOSIGNAL makes a broken connection come back as an error instead of raising SIGPIPE.
  return static_cast<int>(sendto(sock, data, static_cast<size_t>(length), m_CallFlags | MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

// Returns 0 for a datagram sent whole, -2 for a send error and -3 for a short send. If the host
// does not resolve, the result is the resolver's error. The name is looked up again on every call.
int qjSocket::SendTo(const char* host, int port, const void* data, int length) {
  const std::unique_ptr<sockaddr_in6> to = Resolve(host);
  if (to == nullptr) return m_LastError;
  to->sin6_port = htons(static_cast<uint16_t>(port));
  const int sent = SendDatagram(*to, data, length);
  if (sent < 0) {
    dbg_csol->Output("Error sending UDP packet: %s\n", std::strerror(errno));
    return -2;
  }
  return sent < length ? -3 : 0;
}

// Sends to the IPv4 broadcast address and, with multicast on, to the all-nodes group of each known
// interface. One failure does not stop the remaining sends; the code of the last failure is
// returned, and 0 means that every send succeeded.
int qjSocket::Broadcast(int port, const void* data, int length) {
  int result = 0;
  // The system refuses broadcasts on a socket without SO_BROADCAST. It is set on first use and
  // remembered; after a failure the next call tries again.
  if (!m_bBroadcastEnabled) {
    const int on = 1;
    if (setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
      dbg_csol->Output("Error setting SO_BROADCAST option: %s\n", std::strerror(errno));
      result = -1;
    } else {
      m_bBroadcastEnabled = true;
    }
  }
  if (result == 0) {
    const int sent = SendDatagram(BroadcastDestination(port), data, length);
    if (sent < 0) {
      dbg_csol->Output("Error sending broadcast message to 255.255.255.255:%d: %s\n", port,
                       std::strerror(errno));
      result = -2;
    } else if (sent < length) {
      result = -3;
    }
  }
  if (!m_bMulticast) return result;
  for (const unsigned scope : GetMulticastScopes()) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = AllNodesGroup();
    to.sin6_port = htons(static_cast<uint16_t>(port));
    // The group exists on every link, so the scope id decides which interface the datagram leaves
    // by.
    to.sin6_scope_id = scope;
    const int sent = SendDatagram(to, data, length);
    if (sent < 0) {
      dbg_csol->Output("Error sending multicast message to [FF02::1%%%u]:%d: %s\n", scope, port,
                       std::strerror(errno));
      result = -2;
    } else if (sent < length) {
      result = -3;
    }
  }
  return result;
}

// Each null pointer switches that override off and brings back the default destination. The
// addresses are copied, so the caller's need not outlive the call.
void qjSocket::SetBroadcastDestinationForTest(const sockaddr_in6* ipv4, const in6_addr* multicast) {
  s_broadcastOverridden = ipv4 != nullptr;
  if (ipv4 != nullptr) s_broadcastDestination = *ipv4;
  s_multicastOverridden = multicast != nullptr;
  if (multicast != nullptr) s_multicastGroup = *multicast;
}
