// Name resolution: every answer becomes a 28-byte IPv6 address, IPv4 hosts
// as IPv4-mapped addresses, so one dual-stack socket reaches both.
#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace {

// Mapped addresses have ten zero bytes and two 0xFF bytes in front, with the IPv4 address in the
// last four.
bool IsIpv4Mapped(const in6_addr& address) {
  static const uint8_t kPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return std::memcmp(address.s6_addr, kPrefix, sizeof kPrefix) == 0;
}

// Tests for fe80::/10, where only the top two bits of the second byte count: febf:: matches,
// fec0:: does not.
bool IsLinkLocal(const in6_addr& address) {
  return address.s6_addr[0] == 0xFE && (address.s6_addr[1] & 0xC0) == 0x80;
}

// The resolver's answers for the host; null after logging the failure.
addrinfo* LookUp(const char* host, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_flags = flags;
  addrinfo* answers = nullptr;
  const int code = getaddrinfo(host, nullptr, &hints, &answers);
  // Set on success too, so a lookup that works resets the shared error to 0.
  qjSocket::m_LastError = code;
  if (code != 0) {
    dbg_csol->Output("getaddrinfo(%s) - failed with error %d (%s)\n", host, code, gai_strerror(code));
    return nullptr;
  }
  return answers;
}

const addrinfo* FirstOfFamily(const addrinfo* answers, int family) {
  for (const addrinfo* answer = answers; answer != nullptr; answer = answer->ai_next) {
    if (answer->ai_family == family) return answer;
  }
  return nullptr;
}

}  // namespace

// Prefers the first IPv6 answer and otherwise maps the first IPv4 answer. The port is not filled
// in from the caller; Connect() and SendTo() set it themselves. Null means that no usable address
// was found.
std::unique_ptr<sockaddr_in6> qjSocket::Resolve(const char* host) {
  // Fixes the name to IPv4 loopback, so it does not depend on the resolver and ends up as
  // ::ffff:127.0.0.1.
  if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
  addrinfo* answers = LookUp(host, AI_ADDRCONFIG);
  if (answers == nullptr) return nullptr;
  auto result = std::make_unique<sockaddr_in6>();
  if (const addrinfo* v6 = FirstOfFamily(answers, AF_INET6); v6 != nullptr) {
    std::memcpy(result.get(), v6->ai_addr, sizeof(sockaddr_in6));
    freeaddrinfo(answers);
    return result;
  }
  const addrinfo* v4 = FirstOfFamily(answers, AF_INET);
  if (v4 == nullptr) {
    freeaddrinfo(answers);
    return nullptr;
  }
  // Read out before the list is freed, since v4 points into it.
  const uint32_t ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(v4->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(answers);
  char mapped[64];
  std::snprintf(mapped, sizeof mapped, "0000:0000:0000:0000:0000:FFFF:%04x:%04x", ipv4 >> 16, ipv4 & 0xFFFF);
  // AI_NUMERICHOST keeps this second lookup to parsing the text, without asking a name server.
  answers = LookUp(mapped, AI_NUMERICHOST);
  if (answers == nullptr) return nullptr;
  const addrinfo* chosen = FirstOfFamily(answers, AF_INET6);
  if (chosen != nullptr) std::memcpy(result.get(), chosen->ai_addr, sizeof(sockaddr_in6));
  freeaddrinfo(answers);
  if (chosen == nullptr) return nullptr;
  return result;
}

// Gives the resolved address as text in a buffer owned by the caller, or null if resolving or
// formatting fails. An IPv4 host comes back in dotted form.
std::unique_ptr<char[]> qjSocket::ResolveToString(const char* host) {
  const std::unique_ptr<sockaddr_in6> address = Resolve(host);
  if (address == nullptr) return nullptr;
  auto text = std::make_unique<char[]>(64);
  if (!SockaddrGetIP(reinterpret_cast<const sockaddr*>(address.get()), text.get(), 64)) return nullptr;
  return text;
}

// Writes the address as text and returns false with an empty string if the family is unknown or
// the buffer too short. With size 0 nothing is written at all.
bool qjSocket::SockaddrGetIP(const sockaddr* address, char* text, size_t size) {
  if (size == 0) return false;
  text[0] = '\0';
  if (address->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IsIpv4Mapped(v6->sin6_addr)) {
      if (inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, static_cast<socklen_t>(size)) != nullptr)
        return true;
      text[0] = '\0';
      return false;
    }
    if (inet_ntop(AF_INET6, &v6->sin6_addr, text, static_cast<socklen_t>(size)) == nullptr) {
      text[0] = '\0';
      return false;
    }
    if (IsLinkLocal(v6->sin6_addr)) {
      const size_t used = std::strlen(text);
      // A link-local address is only meaningful together with its interface, so the scope is
      // appended, as in fe80::1%2. snprintf() cuts the suffix off if the buffer has no room left.
      std::snprintf(text + used, size - used, "%%%u", static_cast<unsigned>(v6->sin6_scope_id));
    }
    return true;
  }
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    if (inet_ntop(AF_INET, &v4->sin_addr, text, static_cast<socklen_t>(size)) != nullptr) return true;
    text[0] = '\0';
  }
  return false;
}

// Fills the address text and port from the stored peer address. For a family other than IPv4 or
// IPv6 the text becomes empty and the port keeps its old value.
void qjSocket::ResolveIP() {
  SockaddrGetIP(reinterpret_cast<const sockaddr*>(&m_PeerAddress), m_ip, sizeof m_ip);
  if (m_PeerAddress.ss_family == AF_INET6) {
    m_otherPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&m_PeerAddress)->sin6_port);
  } else if (m_PeerAddress.ss_family == AF_INET) {
    m_otherPort = ntohs(reinterpret_cast<const sockaddr_in*>(&m_PeerAddress)->sin_port);
  }
}
