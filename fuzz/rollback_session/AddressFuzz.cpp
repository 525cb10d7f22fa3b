// Address texts with and without a port, against the patterns they stand
// for: for texts short enough for the standard library's regular
// expressions (which recurse per character), the hand-written matching must
// accept exactly what the pattern accepts and find the same port. Host
// names resolve through a stand-in that never asks a name server: dotted
// quads resolve, everything else does not. The first byte picks the form.
#include <arpa/inet.h>
#include <netdb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "Files/Multiplayer/Session/Address.h"

namespace {

using namespace rollback_session;

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

constexpr size_t kOracleLength = 200;

int DottedOnly(const char* host, uint32_t* addr) {
  in_addr parsed = {};
  if (inet_pton(AF_INET, host, &parsed) != 1) return EAI_NONAME;
  *addr = parsed.s_addr;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  SetAddressResolver(DottedOnly);
  const bool withPort = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  uint32_t addr = 0;
  uint16_t port = 0;
  const bool ok = withPort ? ParseAddress(text, addr, port) : ParseAddress(text, addr);
  if (text.size() > kOracleLength) return 0;

  static const std::regex withPortPattern(R"(^(\d{1,3}(?:\.\d{1,3}){3}|[^:]+):(\d+)$)",
                                          std::regex::ECMAScript);
  static const std::regex hostPattern(R"(^(\d{1,3}(?:\.\d{1,3}){3}|.+)$)", std::regex::ECMAScript);
  std::smatch match;
  if (withPort) {
    const bool matched = std::regex_search(text, match, withPortPattern);
    uint32_t expected = 0;
    const std::string host = matched ? match[1].str() : "";
    const bool resolves =
        matched && host.find('\0') == std::string::npos && DottedOnly(host.c_str(), &expected) == 0;
    // A port that does not fit in 64 bits is refused.
    const std::string digits = matched ? match[2].str() : "";
    const size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
    const bool fits =
        significant.size() < 20 || (significant.size() == 20 && significant <= "18446744073709551615");
    FUZZ_CHECK(ok == (matched && resolves && fits));
    if (ok) {
      FUZZ_CHECK(addr == expected);
      FUZZ_CHECK(port == uint16_t(std::stoull(significant)));
    }
  } else {
    const bool matched = std::regex_search(text, match, hostPattern);
    uint32_t expected = 0;
    const bool resolves =
        matched && text.find('\0') == std::string::npos && DottedOnly(text.c_str(), &expected) == 0;
    FUZZ_CHECK(ok == resolves);
    if (ok) FUZZ_CHECK(addr == expected);
  }
  return 0;
}
