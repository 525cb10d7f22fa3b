// Host texts to IPv4 addresses, with and without a port, and what each
// case logs. Real resolution: dotted quads and "localhost" resolve without a
// name server; 10.0.0.300 is no address and no known name.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <string>

#include "Files/Multiplayer/Session/Address.h"
#include "tests/Files/Multiplayer/Session/LogCapture.h"

namespace {

using namespace rollback_session;

TEST(Address, Parsing) {
  struct Row {
    const char* text;
    bool withPort;
    bool ok;
    const char* address;  // dotted, when ok
    int port;             // when ok and withPort
    const char* log;      // the start of the only line logged, or "" for none
  };
  const Row rows[] = {
      {"192.168.1.2:7000", true, true, "192.168.1.2", 7000, "ParseAddress r - addr: 33663168, port: 7000\n"},
      {"10.1.2.3:99999", true, true, "10.1.2.3", 34463, "ParseAddress r - addr: 50462986, port: 34463\n"},
      {"localhost:5", true, true, "127.0.0.1", 5, "ParseAddress r - addr: 16777343, port: 5\n"},
      {"1.2.3.4:18446744073709551615", true, true, "1.2.3.4", 65535, "ParseAddress r"},
      {"1.2.3.4:18446744073709551616", true, false, nullptr, 0, ""},  // does not fit in 64 bits
      {"1.2.3.4:99999999999999999999999", true, false, nullptr, 0, ""},
      {"::1:5", true, false, nullptr, 0, ""},
      {":5", true, false, nullptr, 0, ""},
      {"1.2.3.4:", true, false, nullptr, 0, ""},
      {"1.2.3.4:5x", true, false, nullptr, 0, ""},
      {"1.2.3.4", true, false, nullptr, 0, ""},
      {"10.0.0.300:80", true, false, nullptr, 0, "Failed getting address info for: 10.0.0.300. Error code: "},
      {"", false, false, nullptr, 0, "Error parsing address: \n"},
      {"10.0.0.300", false, false, nullptr, 0, "Failed getting address info for: 10.0.0.300. Error code: "},
      {"localhost", false, true, "127.0.0.1", -1, "ParseAddress r - addr: 16777343, port: -1\n"},
      {"192.168.1.2", false, true, "192.168.1.2", -1, "ParseAddress r - addr: 33663168, port: -1\n"},
      {"1.2.3.4\n", false, false, nullptr, 0, "Error parsing address: 1.2.3.4\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    rollback_test::LogCapture log;
    uint32_t addr = 0;
    uint16_t port = 0;
    const bool ok = row.withPort ? ParseAddress(row.text, addr, port) : ParseAddress(row.text, addr);
    ASSERT_EQ(ok, row.ok);
    if (row.ok) {
      char dotted[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &addr, dotted, sizeof dotted);
      EXPECT_STREQ(dotted, row.address);
      if (row.withPort) {
        EXPECT_EQ(port, row.port);
      }
    }
    if (row.log[0] == '\0') {
      EXPECT_TRUE(log.Lines().empty()) << log.All();
    } else {
      ASSERT_EQ(log.Lines().size(), 1u) << log.All();
      EXPECT_EQ(log.Lines()[0].rfind(row.log, 0), 0u) << log.All();
    }
  }
}

// A text with a NUL inside would name a shorter host to the resolver.
TEST(Address, ANulInsideTheHostIsRefused) {
  rollback_test::LogCapture log;
  uint32_t addr = 0;
  EXPECT_FALSE(ParseAddress(std::string("127.0.0.1\0evil", 14), addr));
  EXPECT_EQ(log.All().rfind("Failed getting address info for: 127.0.0.1. Error code: ", 0), 0u) << log.All();
}

int FakeResolver(const char* host, uint32_t* addr) {
  if (std::string(host) != "relay.test") return EAI_NONAME;
  *addr = htonl(0x0A000001);
  return 0;
}

TEST(Address, AReplacedResolverAnswers) {
  SetAddressResolver(FakeResolver);
  uint32_t addr = 0;
  uint16_t port = 0;
  EXPECT_TRUE(ParseAddress("relay.test:9000", addr, port));
  EXPECT_EQ(ntohl(addr), 0x0A000001u);
  EXPECT_EQ(port, 9000);
  EXPECT_FALSE(ParseAddress("localhost", addr));
  SetAddressResolver(nullptr);
  EXPECT_TRUE(ParseAddress("localhost", addr));
}

}  // namespace
