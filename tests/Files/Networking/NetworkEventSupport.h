// The networking pass under test: servers made in the pool, raw loopback
// clients that send crafted bytes, and the Other 68 events read back from
// async_load as a script reads them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Files/Networking/Sockets/qjSocket.h"
#include "tests/common/ConsoleCapture.h"

namespace nettest {

// One delivered networking event.
struct NetEvent {
  std::map<std::string, double> numbers;
  std::map<std::string, int> kinds;  // every key of the map and its value's kind
  std::string ip;
  std::string bytes;         // the "buffer" content, "size" bytes
  bool bufferFreed = false;  // the buffer was gone once the event was delivered
  bool Has(const char* key) const { return numbers.count(key) != 0; }
  double operator[](const char* key) const { return numbers.count(key) ? numbers.at(key) : -999; }
};

// A blocking IPv4 TCP connection to 127.0.0.1:port, or -1.
int RawConnect(int port);
// A UDP socket bound to 127.0.0.1 at a port the system picks.
int RawUdpSocket(int* port);
// The bytes of a framed message.
std::string Framed(const std::string& payload);
// The login block a client sends, with the given words.
std::string LoginBlock(uint32_t word1, uint32_t word2);
// A masked client frame.
std::string ClientFrame(uint8_t byte0, const std::string& payload, uint64_t claimedLength = ~uint64_t{0});
// Waits until the peer ends the connection (true) or the time ends.
bool PeerClosed(int fd, int timeoutMs = 5000);

// Exactly `keys` in the event's map: "ip" a string, "buffer" a reference,
// every other a real.
void ExpectKeys(const NetEvent& event, const std::set<std::string>& keys);

// Runs inside the delivery of each networking event (as a script's Other 68
// event does, under "HttpMutex"); cleared by every test's set-up.
std::function<void(const NetEvent&)>& OnDelivery();
// Makes the delivery echo each data event to its connection as one framed,
// binary WebSocket message, as a script's network_send_packet does.
void EchoDataAsWebSocketMessages();

class NetworkPassTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A server in the pool on a system-picked loopback port; its id.
  int MakeServer(int kind, bool raw, int maxClients = 16);
  // A client socket in the pool, not yet connected; its id.
  int MakeClient(eSocketType kind);
  int PortOf(int serverId) const;
  // Runs passes and deliveries until `count` events arrived in all or
  // `until` holds, or the time ends; the events so far.
  const std::vector<NetEvent>& Pump(size_t count, int timeoutMs = 5000);
  bool PumpUntil(const std::function<bool()>& until, int timeoutMs = 5000);
  // Passes for a short while, to show nothing more arrives.
  void Settle(int milliseconds = 100);

  runner_test::ConsoleCapture m_console;
  std::vector<NetEvent>& m_events;

 public:
  NetworkPassTest();
};

}  // namespace nettest
