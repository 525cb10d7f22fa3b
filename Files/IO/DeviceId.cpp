// The device identifier: a digest that stays the same across runs on one
// machine and says nothing readable about it.
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "Files/IO/SystemInfo.h"
#include "Files/Support/SHA1.h"

namespace {

// Guards the path below, which may be replaced while another thread asks for the identifier.
std::mutex g_machineIdLock;
std::string g_machineIdPath;

std::string MachineId() {
  std::string path;
  {
    std::lock_guard<std::mutex> hold(g_machineIdLock);
    // The path is copied under the lock, so the file is read without holding it.
    path = g_machineIdPath.empty() ? "/etc/machine-id" : g_machineIdPath;
  }
  std::ifstream file(path);
  std::string id;
  // Only the first line counts. A file that cannot be opened leaves id empty, which sends GetUDID
  // on to the hardware address.
  std::getline(file, id);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\r')) id.pop_back();
  return id;
}

// The first non-loopback interface's hardware address, "" when none has one.
std::string FirstHardwareAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string text;
  for (const ifaddrs* entry = list; entry != nullptr && text.empty(); entry = entry->ifa_next) {
    // An interface may be listed without an address, so null is tested before the family is read.
    // Only AF_PACKET entries can be read as the sockaddr_ll used below.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen != 6) continue;
    // Six pairs of digits, five colons and the terminating zero make exactly 18.
    char buffer[18];
    std::snprintf(buffer, sizeof buffer, "%02X:%02X:%02X:%02X:%02X:%02X", link->sll_addr[0],
                  link->sll_addr[1], link->sll_addr[2], link->sll_addr[3], link->sll_addr[4],
                  link->sll_addr[5]);
    text = buffer;
  }
  // The entries belong to the list, so it is freed only after the address has been formatted into
  // text.
  freeifaddrs(list);
  return text;
}

}  // namespace

std::string GetUDID() {
  std::string source = MachineId();
  // The digest depends on which source answered: a machine that gains or loses its id file gets a
  // different identifier.
  if (source.empty()) source = FirstHardwareAddress();
  return SHA1_Hex(reinterpret_cast<const unsigned char*>(source.data()), source.size());
}

void SystemInfo_SetMachineIdPath(const std::string& path) {
  std::lock_guard<std::mutex> hold(g_machineIdLock);
  // An empty path brings back /etc/machine-id.
  g_machineIdPath = path;
}
