/*
 * Walks the system's interface list and stops at the first IPv4 or IPv6 entry that is up, running
 * and not loopback.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "Files/IO/SystemInfo.h"

bool GetIsNetworkConnected(bool) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr) continue;
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = entry->ifa_flags;
    connected = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
  }
  // The loop ends by its condition, not by a return, so the list is freed here whatever was found.
  freeifaddrs(list);
  return connected;
}
