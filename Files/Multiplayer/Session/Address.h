// Host texts turned into IPv4 addresses for the session's socket: the relay
// server's and a spectator's host. Addresses are stored in network byte
// order, ready for a sockaddr_in. Host names are resolved synchronously.
#pragma once

#include <cstdint>
#include <string>

namespace rollback_session {

// Resolves `host` (IPv4, as for a stream socket) and stores the first
// result's address. On failure logs "Failed getting address info for: %s.
// Error code: %d" and answers false.
bool GetAddress(const std::string& host, uint32_t& addr);

// "host:port": the host is a dotted quad or any text without a colon, the
// port decimal digits (a value that does not fit in 64 bits fails; others
// keep their low 16 bits, so 99999 is 34463). No match answers false
// without a log; a host that does not resolve logs as GetAddress does.
bool ParseAddress(const std::string& text, uint32_t& addr, uint16_t& port);

// A host alone: any non-empty text on one line. The empty text logs
// "Error parsing address: %s" and answers false.
bool ParseAddress(const std::string& text, uint32_t& addr);

// Who resolves host names: getaddrinfo unless replaced (tests and fuzzing
// that must not reach a name server). Answers 0 and the address in network
// byte order, or the resolver's error code. Null restores getaddrinfo.
using AddressResolver = int (*)(const char* host, uint32_t* addr);
void SetAddressResolver(AddressResolver resolver);

}  // namespace rollback_session
