// Two peer endpoints in two processes over 127.0.0.1, with the impairment
// proxy program between them: the handshake, a 10 000-frame stream each way
// under loss, duplication, reordering and delay, and the silence events when
// the proxy blackholes one side.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"
#include "tests/Files/Multiplayer/Session/LoopbackUdp.h"

extern char** environ;

namespace {

using runner_test::Child;
using runner_test::MonotonicMs;

int PortFrom(Child& child, const char* format) {
  std::string line;
  unsigned port = 0;
  if (!child.ReadLine(line, 10000) || std::sscanf(line.c_str(), format, &port) != 1) return 0;
  return int(port);
}

int Count(const Child& child, const std::string& line) {
  int n = 0;
  for (const std::string& l : child.lines) n += l == line ? 1 : 0;
  return n;
}

TEST(PeerLoopback, StreamThroughTheProxyThenSilence) {
  Child b({ROLLBACK_PEER_ENDPOINT_EXE, "--learn-peer"});
  ASSERT_TRUE(b.Started());
  const int portB = PortFrom(b, "port %u");
  ASSERT_NE(portB, 0);
  // 10 +- 5 ms each way: 5 ms plus 0 to 10 ms.
  Child proxy({IMPAIRMENT_PROXY_EXE,
               "--target",
               "127.0.0.1:" + std::to_string(portB),
               "--seed",
               "13",
               "--up-loss",
               "0.2",
               "--down-loss",
               "0.2",
               "--up-duplicate",
               "0.05",
               "--down-duplicate",
               "0.05",
               "--up-reorder",
               "0.1",
               "--down-reorder",
               "0.1",
               "--up-delay",
               "5",
               "--down-delay",
               "5",
               "--up-jitter",
               "10",
               "--down-jitter",
               "10"});
  ASSERT_TRUE(proxy.Started());
  std::string line;
  ASSERT_TRUE(proxy.ReadLine(line, 10000));
  unsigned listen = 0;
  unsigned control = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "listening %u control %u", &listen, &control), 2) << line;
  Child a({ROLLBACK_PEER_ENDPOINT_EXE, "--peer", "127.0.0.1:" + std::to_string(listen)});
  ASSERT_TRUE(a.Started());
  const int portA = PortFrom(a, "port %u");
  ASSERT_NE(portA, 0);

  // The handshake's events in order, then the whole stream both ways.
  const std::vector<std::string> handshake = {"connected",       "synchronizing 1", "synchronizing 2",
                                              "synchronizing 3", "synchronizing 4", "synchronized"};
  for (Child* side : {&a, &b}) {
    for (const std::string& expected : handshake) {
      ASSERT_TRUE(side->ReadLine(line, 30000)) << side->All();
      EXPECT_EQ(line, expected);
    }
  }
  ASSERT_TRUE(a.WaitFor("done", 90000)) << a.All();
  ASSERT_TRUE(b.WaitFor("done", 90000)) << b.All();

  // 1.5 s of silence: both sides report the interruption and its end.
  rollback_test::LoopbackUdp controller;
  ASSERT_TRUE(controller.SendText(uint16_t(control), "blackhole " + std::to_string(portA) + " 1500"));
  EXPECT_NE(controller.ReceiveText(2000), "");
  for (Child* side : {&a, &b}) {
    EXPECT_TRUE(side->WaitFor("interrupted 4250", 5000)) << side->All();
    EXPECT_TRUE(side->WaitFor("resumed", 5000)) << side->All();
  }
  // Longer than the time-out: both sides disconnect.
  ASSERT_TRUE(controller.SendText(uint16_t(control), "blackhole " + std::to_string(portA) + " 6000"));
  EXPECT_NE(controller.ReceiveText(2000), "");
  for (Child* side : {&a, &b}) {
    EXPECT_TRUE(side->WaitFor("interrupted 4250", 5000)) << side->All();
    EXPECT_TRUE(side->WaitFor("disconnected", 8000)) << side->All();
  }

  a.Send("quit\n");
  b.Send("quit\n");
  EXPECT_EQ(a.Finish(10000), 0) << a.All();
  EXPECT_EQ(b.Finish(10000), 0) << b.All();
  EXPECT_EQ(Count(a, "result ok"), 1) << a.All();
  EXPECT_EQ(Count(b, "result ok"), 1) << b.All();
  EXPECT_EQ(Count(a, "disconnected"), 1);
  controller.SendText(uint16_t(control), "quit");
  proxy.Finish(5000);
}

}  // namespace
