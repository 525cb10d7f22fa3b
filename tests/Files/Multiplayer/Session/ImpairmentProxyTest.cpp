// The impairment proxy itself, driven in this process: with no impairment
// it is a faithful forwarder with a mapping per client; with a seed its
// spoiling repeats exactly; a blackhole drops one client for a while; a
// delay holds datagrams back.
#include <gtest/gtest.h>
#include <time.h>

#include <map>
#include <vector>

#include "tests/Files/Multiplayer/Session/LoopbackUdp.h"
#include "tests/Files/Multiplayer/Session/proxy/ImpairmentProxy.h"

namespace {

using rollback_test::Loopback;
using rollback_test::LoopbackUdp;
using udpproxy::Counters;
using udpproxy::ImpairmentProxy;
using udpproxy::ProxySettings;
using Bytes = std::vector<uint8_t>;

// Drives an ImpairmentProxy over real loopback sockets: clients send to its listen port, the tests
// call Pump to move the traffic on, and a target socket receives it from one source port per
// client. A test therefore has to pump before it can expect a datagram or a control reply, and
// Collect is the shared loop that pumps and drains. Numbered puts a client and a sequence number
// into the bytes, so order and content can be judged on arrival, and the proxy's counters are
// checked against that.
uint64_t NowMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// The number is stored low byte first and the rest is filled with n * 3 cut to a byte: n = 300
// gives 0x2C, 0x01 and a filling of 0x84. The length must be at least 3 for the header to fit.
Bytes Numbered(int client, int n, size_t length = 40) {
  Bytes bytes(length, uint8_t(n * 3));
  bytes[0] = uint8_t(client);
  bytes[1] = uint8_t(n);
  bytes[2] = uint8_t(n >> 8);
  return bytes;
}

// Pumps the proxy and drains `target` until `count` datagrams arrived (or
// a quiet second passed); each arrival with the port it came from.
std::vector<std::pair<uint16_t, Bytes>> Collect(ImpairmentProxy& proxy, const LoopbackUdp& target,
                                                size_t count, int quiet_ms = 1000) {
  std::vector<std::pair<uint16_t, Bytes>> got;
  uint64_t last = NowMs();
  while (got.size() < count && NowMs() - last < uint64_t(quiet_ms)) {
    proxy.Pump(5);
    Bytes bytes;
    uint16_t from = 0;
    // This drain does not stop at the count, so the result can be larger than asked for; callers
    // compare the exact size to notice extra datagrams.
    while (target.Receive(bytes, 0, &from)) {
      got.emplace_back(from, bytes);
      // Each arrival restarts the quiet period, so quiet_ms limits the silence and not the whole
      // call.
      last = NowMs();
    }
  }
  return got;
}

TEST(ImpairmentProxy, WithoutImpairmentEveryDatagramArrivesOnceInOrder) {
  LoopbackUdp target;
  ProxySettings settings;
  settings.target = Loopback(target.Port());
  ImpairmentProxy proxy(settings);
  ASSERT_TRUE(proxy.Ok());
  LoopbackUdp clientA;
  LoopbackUdp clientB;
  // Nothing is pumped in this loop, so all 150 + 60 = 210 datagrams wait in socket buffers until
  // Collect runs.
  for (int n = 0; n < 150; ++n) {
    ASSERT_TRUE(clientA.SendTo(proxy.ListenPort(), Numbered(1, n)));
    if (n < 60) {
      ASSERT_TRUE(clientB.SendTo(proxy.ListenPort(), Numbered(2, n)));
    }
  }
  const auto got = Collect(proxy, target, 210);
  ASSERT_EQ(got.size(), 210u);
  EXPECT_EQ(proxy.ClientCount(), 2u);
  // Each client is one source port at the target, and its datagrams come in order.
  std::map<int, uint16_t> portOf;
  std::map<int, int> next;
  for (const auto& [port, bytes] : got) {
    const int client = bytes[0];
    if (!portOf.count(client)) portOf[client] = port;
    EXPECT_EQ(port, portOf[client]);
    // A missing map entry starts at 0, so each client is expected to begin with number 0; a lost,
    // repeated or swapped datagram shifts the count and fails here.
    EXPECT_EQ(bytes, Numbered(client, next[client]));
    ++next[client];
  }
  EXPECT_NE(portOf[1], portOf[2]);

  // Answers go back to the client they are for, in order.
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(target.SendTo(portOf[n % 2 + 1], Numbered(9, n)));
  // Even numbers were sent to the port of client 1, which is clientA, and odd ones to clientB, so
  // a reply delivered to the wrong client shows up as a missing or unequal one.
  for (int n = 0; n < 100; ++n) {
    const LoopbackUdp& client = n % 2 == 0 ? clientA : clientB;
    Bytes bytes;
    bool arrived = false;
    for (int tries = 0; tries < 200 && !arrived; ++tries) {
      proxy.Pump(5);
      arrived = client.Receive(bytes, 0);
    }
    ASSERT_TRUE(arrived) << n;
    EXPECT_EQ(bytes, Numbered(9, n));
  }
  const Counters& up = proxy.Upstream();
  const Counters& down = proxy.Downstream();
  EXPECT_EQ(up.received, 210u);
  EXPECT_EQ(up.forwarded, 210u);
  EXPECT_EQ(up.forwarded_bytes, 210u * 40u);
  EXPECT_EQ(down.received, 100u);
  EXPECT_EQ(down.forwarded, 100u);
  // The counters are summed because a total of zero needs no separate check for each kind of
  // spoiling.
  EXPECT_EQ(up.lost + up.duplicated + up.reordered + up.truncated + up.blackholed, 0u);
}

struct SpoiledRun {
  Counters up;
  std::vector<Bytes> arrivals;
};

SpoiledRun RunSpoiled(uint64_t seed) {
  LoopbackUdp target;
  ProxySettings settings;
  settings.target = Loopback(target.Port());
  settings.seed = seed;
  settings.upstream.loss = 0.15;
  settings.upstream.duplicate = 0.15;
  settings.upstream.reorder = 0.15;
  settings.upstream.truncate = 0.15;
  ImpairmentProxy proxy(settings);
  LoopbackUdp client;
  SpoiledRun run;
  for (int n = 0; n < 300; ++n) {
    client.SendTo(proxy.ListenPort(), Numbered(1, n));
    // Collecting after every 20 sends keeps the socket buffers short, so that the losses counted
    // come from the proxy and not from a full buffer.
    if (n % 20 == 19) {
      // A batch of 20 comes nowhere near 1000 arrivals, so it is the 30 ms of silence that ends
      // this call.
      const auto got = Collect(proxy, target, 1000, 30);
      for (const auto& arrival : got) run.arrivals.push_back(arrival.second);
    }
  }
  // A longer last wait gathers stragglers before the counters are copied, since the arrivals are
  // later compared with the forwarded count.
  const auto got = Collect(proxy, target, 1000, 200);
  for (const auto& arrival : got) run.arrivals.push_back(arrival.second);
  run.up = proxy.Upstream();
  return run;
}

TEST(ImpairmentProxy, ASeedRepeatsItsSpoiling) {
  const SpoiledRun first = RunSpoiled(42);
  const SpoiledRun second = RunSpoiled(42);
  EXPECT_EQ(first.up.received, 300u);
  // Without these four checks, two runs that spoiled nothing would also count as equal. At a rate
  // of 0.15, about 45 of 300 datagrams are lost on average.
  EXPECT_GT(first.up.lost, 0u);
  EXPECT_GT(first.up.duplicated, 0u);
  EXPECT_GT(first.up.reordered, 0u);
  EXPECT_GT(first.up.truncated, 0u);
  EXPECT_EQ(first.up.lost, second.up.lost);
  EXPECT_EQ(first.up.duplicated, second.up.duplicated);
  EXPECT_EQ(first.up.reordered, second.up.reordered);
  EXPECT_EQ(first.up.truncated, second.up.truncated);
  EXPECT_EQ(first.arrivals.size(), first.up.forwarded);
  // Truncated and reordered datagrams still count as forwarded. With 45 lost and 40 duplicated,
  // for example, 300 - 45 + 40 = 295 are forwarded.
  EXPECT_EQ(first.up.forwarded, first.up.received - first.up.lost + first.up.duplicated);
  // The order seen at the target really changed somewhere.
  bool outOfOrder = false;
  int previous = -1;
  for (const Bytes& bytes : first.arrivals) {
    // A datagram cut below 3 bytes no longer holds its whole number.
    if (bytes.size() < 3) continue;
    const int n = bytes[1] | (bytes[2] << 8);
    // The comparison is strict, so a duplicate right behind its original does not pass for
    // reordering.
    outOfOrder |= n < previous;
    previous = n;
  }
  EXPECT_TRUE(outOfOrder);

  const SpoiledRun other = RunSpoiled(43);
  // One differing counter is enough, as two seeds may well agree on some of them.
  EXPECT_TRUE(other.up.lost != first.up.lost || other.up.duplicated != first.up.duplicated ||
              other.up.reordered != first.up.reordered || other.up.truncated != first.up.truncated);
}

TEST(ImpairmentProxy, AControlCommandBlackholesOneClientForAWhile) {
  LoopbackUdp target;
  ProxySettings settings;
  settings.target = Loopback(target.Port());
  ImpairmentProxy proxy(settings);
  LoopbackUdp client;
  LoopbackUdp other;
  LoopbackUdp control;
  // This first datagram makes the client known to the proxy; the command below names clients by
  // port, and is refused for a socket that has sent nothing.
  client.SendTo(proxy.ListenPort(), Numbered(1, 0));
  ASSERT_EQ(Collect(proxy, target, 1).size(), 1u);

  control.SendText(proxy.ControlPort(), "blackhole " + std::to_string(other.Port()) + " 300");
  proxy.Pump(50);
  EXPECT_EQ(control.ReceiveText(1000), "error no such client");
  control.SendText(proxy.ControlPort(), "blackhole " + std::to_string(client.Port()) + " 300");
  proxy.Pump(50);
  EXPECT_EQ(control.ReceiveText(1000), "ok");

  // Taken after the "ok", so the blackhole has already begun, and 320 ms from here outlasts its
  // 300 ms.
  const uint64_t start = NowMs();
  for (int n = 1; n <= 5; ++n) client.SendTo(proxy.ListenPort(), Numbered(1, n));
  EXPECT_TRUE(Collect(proxy, target, 1, 100).empty());
  // Past 300 ms the blackhole may have ended while datagrams were still waiting, so the counts
  // below would prove nothing.
  ASSERT_LT(NowMs() - start, 300u) << "the machine is too slow for this case";
  while (NowMs() - start < 320) proxy.Pump(10);
  client.SendTo(proxy.ListenPort(), Numbered(1, 6));
  const auto got = Collect(proxy, target, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].second, Numbered(1, 6));
  EXPECT_EQ(proxy.Upstream().blackholed, 5u);

  control.SendText(proxy.ControlPort(), "stats");
  proxy.Pump(50);
  Counters up;
  Counters down;
  ASSERT_TRUE(udpproxy::ParseStats(control.ReceiveText(1000), up, down));
  EXPECT_EQ(up.blackholed, 5u);
  // The two forwarded are number 0 before the blackhole and number 6 after it.
  EXPECT_EQ(up.forwarded, 2u);
  control.SendText(proxy.ControlPort(), "quit");
  // Pump answers false once it has taken the quit command, which is how a caller's loop learns to
  // stop.
  EXPECT_FALSE(proxy.Pump(50));
}

TEST(ImpairmentProxy, ADelayHoldsDatagramsBack) {
  LoopbackUdp target;
  ProxySettings settings;
  settings.target = Loopback(target.Port());
  settings.upstream.delay_ms = 40;
  settings.upstream.jitter_ms = 20;
  ImpairmentProxy proxy(settings);
  LoopbackUdp client;
  // Read before the first send, so the time measured can only be longer than the delay itself.
  const uint64_t start = NowMs();
  for (int n = 0; n < 5; ++n) client.SendTo(proxy.ListenPort(), Numbered(1, n));
  const auto got = Collect(proxy, target, 5);
  EXPECT_EQ(got.size(), 5u);
  // Only the lower bound is checked, so a slow machine cannot fail it. The size check above
  // matters too: with a datagram missing, Collect's quiet second alone would satisfy this line.
  EXPECT_GE(NowMs() - start, 40u);
  EXPECT_TRUE(proxy.Idle());
}

}  // namespace
