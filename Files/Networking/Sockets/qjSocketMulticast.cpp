// Membership of the link-local all-nodes group (FF02::1) on every interface
// that can carry it, so that datagram sockets hear IPv6 peers of the link.
// The interfaces are probed again every 5 seconds while the networking pass
// runs.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Files/Base/Console.h"
#include "Files/Networking/Sockets/qjSocket.h"

namespace {

constexpr time_t kMulticastRefreshSeconds = 5;

// Interface indexes found by the last successful probe, shared by all sockets.
std::set<unsigned> s_multicastScopes;
time_t s_nextMulticastRefresh = 0;

// The group address is the same on every link, so the interface index in the request is what
// selects the membership.
ipv6_mreq AllNodesOn(unsigned scope) {
  ipv6_mreq request{};
  inet_pton(AF_INET6, "ff02::1", &request.ipv6mr_multiaddr);
  request.ipv6mr_interface = scope;
  return request;
}

}  // namespace

// Collects the interfaces that have an IPv6 address and the multicast flag. If the list cannot be
// read, an empty set is returned but the shared set keeps its earlier content.
std::set<unsigned> qjSocket::ProbeMulticastScopes() {
  std::set<unsigned> scopes;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    dbg_csol->Output("getifaddrs: %s\n", std::strerror(errno));
    return scopes;
  }
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs() may list an interface without an address, so the pointer is tested before the
    // family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6) continue;
    if ((entry->ifa_flags & IFF_MULTICAST) == 0) continue;
    // An interface has one entry per address, and the set merges them. Index 0 means the name no
    // longer resolves to an interface.
    const unsigned index = if_nametoindex(entry->ifa_name);
    if (index != 0) scopes.insert(index);
  }
  freeifaddrs(list);
  s_multicastScopes = scopes;
  return scopes;
}

// Returns true when a probe was made, whether or not the interfaces changed. The first call always
// probes; after a probe at second 100, the next one comes at 105 or later.
bool qjSocket::CheckMulticastScopes() {
  const time_t now = std::time(nullptr);
  if (now < s_nextMulticastRefresh) return false;
  ProbeMulticastScopes();
  s_nextMulticastRefresh = now + kMulticastRefreshSeconds;
  return true;
}

const std::set<unsigned>& qjSocket::GetMulticastScopes() { return s_multicastScopes; }

// Brings the socket's memberships in line with `wanted`, leaving groups first and then joining.
// With {2, 3} joined and {3, 4} wanted, it leaves 2, keeps 3 and joins 4.
void qjSocket::UpdateMulticastGroups(const std::set<unsigned>& wanted) {
  for (auto joined = m_JoinedGroups.begin(); joined != m_JoinedGroups.end();) {
    if (wanted.count(*joined) != 0) {
      ++joined;
      continue;
    }
    const ipv6_mreq request = AllNodesOn(*joined);
    if (setsockopt(sock, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &request, sizeof request) != 0) {
      dbg_csol->Output("[Socket %d] Failed to leave multicast group FF02::1%%%u: %s\n", m_id, *joined,
                       std::strerror(errno));
    }
    // The scope is forgotten even if leaving failed, so it is not tried again. erase() returns the
    // next element, which keeps the loop valid.
    joined = m_JoinedGroups.erase(joined);
  }
  for (const unsigned scope : wanted) {
    if (m_JoinedGroups.count(scope) != 0) continue;
    const ipv6_mreq request = AllNodesOn(scope);
    if (setsockopt(sock, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof request) != 0) {
      dbg_csol->Output("[Socket %d] Failed to join multicast group FF02::1%%%u: %s\n", m_id, scope,
                       std::strerror(errno));
      // A failed join is not recorded, so the next update tries it again.
      continue;
    }
    m_JoinedGroups.insert(scope);
  }
}

// The wish is stored for every socket type, but only a UDP socket changes its memberships here.
// Switching off asks for an empty set, which leaves every joined group.
void qjSocket::SetMulticast(bool on) {
  m_bMulticast = on;
  if (m_Type != eSocketType_udp) return;
  UpdateMulticastGroups(on ? GetMulticastScopes() : std::set<unsigned>{});
}
