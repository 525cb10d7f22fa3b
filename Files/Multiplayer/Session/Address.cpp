#include "Files/Multiplayer/Session/Address.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>

#include "Files/Multiplayer/Session/RollbackLog.h"

namespace rollback_session {
namespace {

int ResolveWithGetAddrInfo(const char* host, uint32_t* addr) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  const int error = getaddrinfo(host, nullptr, &hints, &results);
  if (error != 0) return error;
  *addr = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(results);
  return 0;
}

std::atomic<AddressResolver> g_resolver{nullptr};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits into a value that must fit in 64 bits.
bool ParsePort(const std::string& digits, uint64_t& value) {
  value = 0;
  for (char c : digits) {
    const uint64_t digit = uint64_t(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

void LogParsed(uint32_t addr, int port) { Log("ParseAddress r - addr: %d, port: %d\n", int32_t(addr), port); }

}  // namespace

void SetAddressResolver(AddressResolver resolver) { g_resolver.store(resolver); }

bool GetAddress(const std::string& host, uint32_t& addr) {
  const AddressResolver installed = g_resolver.load();
  const AddressResolver resolver = installed != nullptr ? installed : ResolveWithGetAddrInfo;
  // A text with a NUL would name a shorter host than the one given.
  const int error = host.find('\0') != std::string::npos ? EAI_NONAME : resolver(host.c_str(), &addr);
  if (error != 0) {
    Log("Failed getting address info for: %s. Error code: %d\n", host.c_str(), error);
    return false;
  }
  return true;
}

// The accepted texts are those of the pattern
// ^(\d{1,3}(?:\.\d{1,3}){3}|[^:]+):(\d+)$ searched over the whole text: the
// dotted quad has no colon either, so the host is everything before the
// first colon (at least one character) and the port everything after it
// (digits only, at least one). Matched by hand: a regular-expression engine
// that recurses per character overflows the stack on a long text.
bool ParseAddress(const std::string& text, uint32_t& addr, uint16_t& port) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  const std::string host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  for (char c : digits) {
    if (!IsDigit(c)) return false;
  }
  uint64_t value = 0;
  if (!ParsePort(digits, value)) return false;
  if (!GetAddress(host, addr)) return false;
  port = uint16_t(value);
  LogParsed(addr, port);
  return true;
}

// The pattern ^(\d{1,3}(?:\.\d{1,3}){3}|.+)$: any non-empty text whose
// characters all match '.', that is none is a line end.
bool ParseAddress(const std::string& text, uint32_t& addr) {
  if (text.empty() || text.find_first_of("\r\n") != std::string::npos) {
    Log("Error parsing address: %s\n", text.c_str());
    return false;
  }
  if (!GetAddress(text, addr)) return false;
  LogParsed(addr, -1);
  return true;
}

}  // namespace rollback_session
