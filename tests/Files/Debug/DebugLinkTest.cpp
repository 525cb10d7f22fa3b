/*
 * Exercises the debugger link over real sockets: picking and opening a listening port, login and
 * disconnect, the quit command, the ping datagrams and the start-up options. Server and test
 * client share one process, and the server side is moved on by TickDebugger, called from the
 * client's callback or from loops in the tests. Results are read from globals such as g_pServer,
 * g_LiveConnection and Run_Paused and from captured console lines. The options and the timing are
 * reset at the end of the tests that change them.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Files/Code/VM.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/qjServer.h"
#include "tests/Files/Debug/DebugTestSupport.h"
#include "tests/Platform/FakeClock.h"
#include "tests/common/ConsoleCapture.h"

namespace debug_test {
namespace {

using runner_test::ConsoleCapture;
using runner_test::DbgBytes;
using runner_test::DbgReply;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int CountOf(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// A listener on 127.0.0.1 holding a port.
struct PortBlocker {
  explicit PortBlocker(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // False when either bind or listen fails, which is how the test below learns that somebody
    // else holds the port.
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0;
  }
  ~PortBlocker() { close(fd); }
  int fd;
  bool bound;
};

class DebugLink : public DebugWorld {};

TEST_F(DebugLink, FiveBusyPortsFailTheServerAndLeaveThePortWordOnTheLast) {
  std::vector<std::unique_ptr<PortBlocker>> blockers;
  // The process id spreads the starting point so that test processes running side by side rarely
  // try the same ports. Process 1234 starts at 40000 + 1234 * 5 = 46170 and moves on by five while
  // a port of the group is taken.
  int first = 0;
  // Five free ports in a row, found by holding them.
  for (int candidate = 40000 + (getpid() % 2000) * 5; candidate < 60000 && first == 0; candidate += 5) {
    blockers.clear();
    for (int i = 0; i < 5; ++i) blockers.push_back(std::make_unique<PortBlocker>(candidate + i));
    bool all = true;
    for (const auto& blocker : blockers) all = all && blocker->bound;
    if (all) first = candidate;
  }
  ASSERT_NE(first, 0);
  ConsoleCapture console;
  g_DebuggerServerPort = static_cast<uint32_t>(first);
  DbgServer server(true);
  EXPECT_FALSE(server.Init());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CountOf(console.Text(), "Creating Debugger server port:" + std::to_string(first + i) + "\n"),
              1);
  }
  // The loop has seen one line for each of the five ports; a total of five shows that no sixth
  // port was tried.
  EXPECT_EQ(CountOf(console.Text(), "Creating Debugger server port:"), 5);
  EXPECT_EQ(g_DebuggerServerPort, static_cast<uint32_t>(first + 4));
  // A free port after them is taken, and only on loopback.
  blockers[2].reset();
  // The failed Init moved the port word to first + 4, so it must be put back for the search to
  // pass over the two busy ports and reach first + 2.
  g_DebuggerServerPort = static_cast<uint32_t>(first);
  DbgServer second(true);
  EXPECT_TRUE(second.Init());
  EXPECT_EQ(second.Port(), first + 2);
  EXPECT_TRUE(console.Has("[DbgServer]" + std::to_string(first + 2) + "\n"));
}

TEST_F(DebugLink, AServerNotAskedForRefusesToOpen) {
  ConsoleCapture console;
  DbgServer server(false);
  EXPECT_FALSE(server.Init());
  EXPECT_TRUE(console.Has("m_Debugger already set\n"));
}

TEST_F(DebugLink, LoginConnectsAndStopsThePingDisconnectResumesAndForgetsBreakpoints) {
  ConsoleCapture console;
  const int port = OpenLink();
  g_pszDebuggerIP = "127.0.0.1";
  g_DebuggerIPPort = 9;  // discard: nobody listens, the datagrams are only sent
  DebuggerCreateIPSocket();
  ASSERT_TRUE(DebuggerPingActive());
  // The callback ticks the debugger so that the server can accept and answer while the client
  // waits for it.
  runner_test::DebuggerClient client([] { TickDebugger(); });
  ASSERT_TRUE(client.Connect(port));
  ASSERT_TRUE(client.LogIn());
  EXPECT_TRUE(g_LiveConnection);
  EXPECT_TRUE(console.Has("Debugger connected\n"));
  EXPECT_FALSE(DebuggerPingActive());

  // A breakpoint entry, paused game, room speed off: all undone by leaving.
  uint32_t word = 0;
  VM::m_breakpoints[0] = {0, &word, 0, nullptr};
  ASSERT_TRUE(client.Send(eDbgPause));
  // The second value holds flags. With 2, bit 0 stays clear, and the room speed sync is expected
  // to be off afterwards. Waiting for a reply gives the server its ticks before the globals are
  // read.
  ASSERT_TRUE(client.Send(eDbgPing, DbgBytes().U32(1).S32(2)));
  DbgReply reply;
  ASSERT_TRUE(client.Receive(reply));
  EXPECT_TRUE(Run_Paused);
  EXPECT_FALSE(g_bRoomSpeedSync);
  client.Close();
  // The server notices the closed socket during a later tick, so this polls for up to 200 ticks, a
  // millisecond apart.
  for (int i = 0; i < 200 && g_LiveConnection; ++i) {
    TickDebugger();
    usleep(1000);
  }
  EXPECT_FALSE(g_LiveConnection);
  EXPECT_FALSE(Run_Paused);
  EXPECT_TRUE(g_bRoomSpeedSync);
  // An address of all ones marks a breakpoint slot as empty; null is not used for that.
  EXPECT_EQ(VM::m_breakpoints[0].address, reinterpret_cast<uint32_t*>(~uintptr_t(0)));
  EXPECT_TRUE(console.Has("Debugger disconnected\n"));
}

TEST_F(DebugLink, QuitWhileConnectedKillsTheServerAtTheFirstTickAfterTheClose) {
  ConsoleCapture console;
  auto client = Connected();
  ASSERT_TRUE(client->Send(eDbgQuit));
  // Twenty ticks with the client still connected show that the command is noted while the server
  // stays alive until the connection closes.
  for (int i = 0; i < 20; ++i) {
    TickDebugger();
    usleep(1000);
  }
  EXPECT_TRUE(console.Has("Got Debugger quit command\n"));
  EXPECT_NE(g_pServer, nullptr);
  EXPECT_FALSE(console.Has("Killing debug server"));
  client->Close();
  for (int i = 0; i < 200 && g_pServer != nullptr; ++i) {
    TickDebugger();
    usleep(1000);
  }
  EXPECT_EQ(g_pServer, nullptr);
  // Further ticks with no server left must neither fail nor print the line a second time.
  for (int i = 0; i < 5; ++i) TickDebugger();
  EXPECT_EQ(CountOf(console.Text(), "Killing debug server\n"), 1);
}

TEST_F(DebugLink, PingDatagramsAreTwentyFramedBytesAtMostEveryHalfSecond) {
  const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The socket was bound to port 0, so the system chose the port and it has to be read back.
  socklen_t length = sizeof address;
  getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
  FakeClock clock(1000000);
  Timing_Init();
  OpenLink();
  g_pszDebuggerIP = "127.0.0.1";
  g_DebuggerIPPort = ntohs(address.sin_port);
  DebuggerCreateIPSocket();
  auto received = [&] {
    std::vector<std::vector<uint8_t>> datagrams;
    pollfd entry{receiver, POLLIN, 0};
    // Drains the socket until 100 ms of real time pass with nothing arriving, so a step that
    // expects no datagram still costs that wait.
    while (poll(&entry, 1, 100) > 0) {
      uint8_t buffer[64];
      const ssize_t got = recv(receiver, buffer, sizeof buffer, 0);
      if (got < 0) break;
      datagrams.emplace_back(buffer, buffer + got);
    }
    return datagrams;
  };
  struct Step {
    int64_t advance;
    int ticks;
    size_t datagrams;
  } steps[] = {{500001, 10, 1}, {100000, 10, 0}, {400000, 3, 0}, {1, 1, 1}, {1000000, 5, 1}};
  // The clock counts microseconds and the gap must exceed 500000. After the first ping, 100000 +
  // 400000 is exactly the limit and sends nothing; one more microsecond sends the next. A jump of
  // 1000000 still yields one datagram, so missed intervals are not made up.
  for (const Step& step : steps) {
    clock.Advance(step.advance);
    for (int i = 0; i < step.ticks; ++i) TickDebugger();
    const auto datagrams = received();
    ASSERT_EQ(datagrams.size(), step.datagrams) << "after " << step.advance;
    for (const auto& datagram : datagrams) {
      // Three words of 4 bytes and 8 characters without a terminator make the twenty bytes; the
      // third word equals the length of the text.
      EXPECT_EQ(datagram, DbgBytes().U32(0xDEADC0DE).U32(12).U32(8).Raw("KZS:Ping", 8).bytes());
    }
  }
  DebuggerDestroyIPSocket();
  close(receiver);
  Timing_Init();
}

TEST_F(DebugLink, StartUpOpensTheLinkOnlyWhenAskedAndOnLoopback) {
  g_DebuggerOptions = DebuggerOptions{};
  Debug_InitRemoteInterface();
  EXPECT_EQ(g_pServer, nullptr);
  EXPECT_EQ(FrameLoop_Hooks().tickDebugger, nullptr);
  g_DebuggerOptions.requested = true;
  g_DebuggerOptions.waitForIt = true;
  g_DebuggerServerPort = 0;
  Debug_InitRemoteInterface();
  ASSERT_NE(g_pServer, nullptr);
  EXPECT_TRUE(g_bWaitForDebuggerConnect);
  sockaddr_in6 bound{};
  socklen_t length = sizeof bound;
  ASSERT_EQ(
      getsockname(g_pServer->m_pServer->m_pListenSocket->sock, reinterpret_cast<sockaddr*>(&bound), &length),
      0);
  const sockaddr_in6 loopback = qjSocket::LoopbackAddress(0);
  // Compares the address bytes alone, since the port was left to the system and differs from the 0
  // passed to LoopbackAddress.
  EXPECT_EQ(std::memcmp(&bound.sin6_addr, &loopback.sin6_addr, sizeof loopback.sin6_addr), 0);
  // The first tick that finds the game running ends the wait.
  Run_Paused = false;
  TickDebugger();
  EXPECT_FALSE(g_bWaitForDebuggerConnect);
  g_DebuggerOptions = DebuggerOptions{};
}

}  // namespace
}  // namespace debug_test
