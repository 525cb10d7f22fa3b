// Resolving, connecting, framed writes and datagrams of qjSocket against
// loopback peers written here.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "tests/Files/Networking/NetworkTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/RecordingConsole.h"

namespace {

using nettest::Listener;

TEST(SocketResolveTest, LocalhostIsTheMappedLoopbackAddress) {
  qjSocket socket(eSocketType_tcp);
  // Resolve answers in sockaddr_in6 for both families, so an IPv4 result comes as ::ffff:a.b.c.d.
  // ResolveToString drops that prefix again for display.
  const std::unique_ptr<sockaddr_in6> address = socket.Resolve("localhost");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->sin6_family, AF_INET6);
  char text[64];
  ASSERT_NE(inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text), nullptr);
  EXPECT_STREQ(text, "::ffff:127.0.0.1");
  const std::unique_ptr<char[]> shown = socket.ResolveToString("localhost");
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown.get(), "127.0.0.1");
  const std::unique_ptr<char[]> v6 = socket.ResolveToString("::1");
  ASSERT_NE(v6, nullptr);
  EXPECT_STREQ(v6.get(), "::1");
}

TEST(SocketResolveTest, AddressTextsShowMappedLinkLocalAndPlainForms) {
  struct Case {
    const char* address;
    uint32_t scope;
    const char* text;
  };
  // The scope is printed only for link-local addresses. fe80::/10 reaches from fe80 to febf, so
  // febf::2 with scope 12 gives "febf::2%12", while fec0::1 is the first prefix outside and loses
  // its scope 3.
  const Case cases[] = {
      {"::ffff:10.1.2.3", 0, "10.1.2.3"}, {"fe80::1", 3, "fe80::1%3"},
      {"febf::2", 12, "febf::2%12"},  // still inside fe80::/10
      {"fec0::1", 3, "fec0::1"},          {"2001:db8::7", 0, "2001:db8::7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_scope_id = c.scope;
    ASSERT_EQ(inet_pton(AF_INET6, c.address, &address.sin6_addr), 1);
    char text[64];
    EXPECT_TRUE(qjSocket::SockaddrGetIP(reinterpret_cast<sockaddr*>(&address), text, sizeof text));
    EXPECT_STREQ(text, c.text);
  }
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  inet_pton(AF_INET, "192.0.2.9", &v4.sin_addr);
  char text[64];
  EXPECT_TRUE(qjSocket::SockaddrGetIP(reinterpret_cast<sockaddr*>(&v4), text, sizeof text));
  EXPECT_STREQ(text, "192.0.2.9");
  sockaddr other{};
  other.sa_family = AF_UNIX;
  EXPECT_FALSE(qjSocket::SockaddrGetIP(&other, text, sizeof text));
  EXPECT_STREQ(text, "");
}

TEST(SocketResolveTest, TheEmptyHostLogsTheResolverFailure) {
  runner_test::ConsoleCapture console;
  qjSocket socket(eSocketType_tcp);
  EXPECT_EQ(socket.Resolve(""), nullptr);
  // The resolver's code stays in a static member, and the expected log line is built from it
  // because the number differs between systems.
  EXPECT_NE(qjSocket::m_LastError, 0);
  EXPECT_TRUE(
      console.Has("getaddrinfo() - failed with error " + std::to_string(qjSocket::m_LastError) + " ("))
      << console.Text();
  EXPECT_LT(socket.Connect("", 80), 0);
}

TEST(SocketConnectTest, ABlockingConnectReachesAListener) {
  Listener listener;
  qjSocket socket(eSocketType_tcp);
  // The kernel finishes the handshake from the listener's backlog, so a blocking connect can
  // return before Accept is called on this same thread.
  EXPECT_EQ(socket.Connect("127.0.0.1", listener.Port()), 0);
  EXPECT_GE(socket.sock, 0);
  // The address is kept in its mapped IPv6 form even though a plain IPv4 text was given.
  EXPECT_STREQ(socket.m_ip, "::ffff:127.0.0.1");
  EXPECT_EQ(socket.m_port, listener.Port());
  const int accepted = listener.Accept();
  EXPECT_GE(accepted, 0);
  close(accepted);
}

TEST(SocketConnectTest, AClosedPortFailsWithTheRefusal) {
  int port = 0;
  {
    // The inner scope yields a port number that was just valid and has no listener any more, so
    // the connect is refused at once instead of timing out.
    Listener closed;
    port = closed.Port();
  }
  runner_test::ConsoleCapture console;
  qjSocket socket(eSocketType_tcp);
  socket.m_id = 4;
  EXPECT_EQ(socket.Connect("127.0.0.1", port), -1);
  // A failed connect must leave no descriptor behind.
  EXPECT_EQ(socket.sock, -1);
  EXPECT_TRUE(console.Has("Socket(4): Connection to 127.0.0.1 failed: Connection refused\n"))
      << console.Text();
}

TEST(SocketConnectTest, AFullBacklogTimesOutAfterTheConnectTimeOut) {
  // A backlog of 0 leaves room for hardly any waiting connection, and nothing here accepts, so
  // four fillers are more than enough.
  Listener listener(0);
  // Fill the accept queue: later handshakes go unanswered.
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // The fillers are non-blocking because those that find the queue full would otherwise hang in
    // connect. They call the system's socket(), which the variable of that name further down
    // hides.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(listener.Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    fillers.push_back(fd);
  }
  // The loopback handshakes need a moment to settle before the queue is full for the connect under
  // test.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  runner_test::ConsoleCapture console;
  Setting<int32_t> timeout(g_network_connect_timeout, 200);
  qjSocket socket(eSocketType_tcp);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(socket.Connect("127.0.0.1", listener.Port()), kSocketConnectTimedOut);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound allows 10 ms of timer slack under the 200 ms setting. The upper one shows that
  // the setting ended the wait and not the kernel's own, much longer retry period.
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  EXPECT_TRUE(console.Has("Socket timeout connecting\n"));
  EXPECT_EQ(socket.sock, -1);
  for (const int fd : fillers) close(fd);
}

TEST(SocketConnectTest, AnAsynchronousConnectReturnsAtOnce) {
  Listener listener;
  Setting<bool> async(g_network_async_connect, true);
  qjSocket socket(eSocketType_tcp);
  EXPECT_EQ(socket.Connect("127.0.0.1", listener.Port()), 0);
  // The result 0 only says that the connect has begun; this flag marks that its outcome is still
  // open.
  EXPECT_TRUE(socket.m_bSocketConnecting);
  const int accepted = listener.Accept();
  EXPECT_GE(accepted, 0);
  close(accepted);
}

TEST(SocketSendTest, SendPacketFramesThePayloadLittleEndian) {
  Listener listener;
  const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(listener.Port());
  ASSERT_NE(socket, nullptr);
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  // The result counts the 12 header bytes as well as the payload: 12 + 5 = 17.
  EXPECT_EQ(socket->SendPacket("hello", 5), 17);
  // The header is three 32-bit little-endian words: 0xDEADC0DE, 12 and the payload length 5. The
  // explicit size 17 is needed because the zero bytes would otherwise end the string early.
  const std::string expected("\xDE\xC0\xAD\xDE\x0C\x00\x00\x00\x05\x00\x00\x00hello", 17);
  EXPECT_EQ(nettest::ReadExactly(peer, 17), expected);
  EXPECT_EQ(socket->SendPacket("", 0), 12);
  // An empty payload still sends a whole header: the first eight bytes are the same and the length
  // word is zero.
  EXPECT_EQ(nettest::ReadExactly(peer, 12), expected.substr(0, 8) + std::string(4, '\0'));
  close(peer);
}

TEST(SocketSendTest, WritingToAClosedPeerRaisesNoSigpipe) {
  struct sigaction previous {};
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;  // the signal would end the test program
  // The default action is set explicitly, because a test program started with SIGPIPE ignored
  // would pass whatever the socket does. The previous action is put back at the end.
  sigaction(SIGPIPE, &fallback, &previous);
  Listener listener;
  const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(listener.Port());
  ASSERT_NE(socket, nullptr);
  close(listener.Accept());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int result = 0;
  // The first write after the peer's close can still succeed, as the kernel learns of the reset
  // only from the answer to it. Later writes then fail, so the loop sends until a result is
  // negative.
  for (int i = 0; i < 100 && result >= 0; ++i) result = socket->SendPacket("gone", 4);
  EXPECT_LT(result, 0);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(SocketSendTest, TheDebugDumpShowsRowsOfSixteenBytes) {
  RecordingConsole console;
  // Seventeen bytes fill one row and start a second at offset 0x10. The byte 0x01 is not printable
  // and shows as a dot in the text column.
  debug_display_buffer(&console, "ABCDEFGHIJKLMNO\x01Q", 17);
  EXPECT_EQ(console.text,
            "00000000 ::  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 01\t A B C D E F G H I J K L M N O .\n"
            "00000010 ::  51\t Q\n");
}

TEST(SocketSendTest, NetworkDebugDumpsEveryFramedWrite) {
  Listener listener;
  const std::unique_ptr<qjSocket> socket = nettest::ConnectTo(listener.Port());
  ASSERT_NE(socket, nullptr);
  runner_test::ConsoleCapture console;
  // Dumping is turned on only after the connect, so the capture holds this one write. The dump
  // shows the payload bytes 68 69 without the 12-byte header.
  Setting<bool> debug(g_DebugNetworkOutput, true);
  socket->SendPacket("hi", 2);
  EXPECT_EQ(console.Text(), "WRI : 00000000 ::  68 69\t h i\n");
  close(listener.Accept());
}

// A UDP receiver on ::1 or 127.0.0.1 at a port the system picks.
struct DatagramReceiver {
  int fd = -1;
  int port = 0;
  explicit DatagramReceiver(bool v6) {
    fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&address);
      a->sin6_family = AF_INET6;
      // A socket bound to ::1 would not get datagrams addressed to a multicast group, so the IPv6
      // receiver binds to the any address.
      a->sin6_addr = in6addr_any;
      length = sizeof *a;
      const int only = 1;  // IPv4 copies of a broadcast stay out
      setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&address);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *a;
    }
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    // The port was left at 0 for bind to choose, so the number must be read back before a sender
    // can use it.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  ~DatagramReceiver() { close(fd); }
  // Waits a bounded time and reports a timeout or an error as a marker text, so a lost datagram
  // fails the comparison instead of hanging the test. A datagram over 256 bytes would be cut.
  std::string Receive(int timeoutMs = 2000) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) <= 0) return "<nothing>";
    char bytes[256];
    const ssize_t got = recv(fd, bytes, sizeof bytes, 0);
    return got < 0 ? "<error>" : std::string(bytes, static_cast<size_t>(got));
  }
};

TEST(SocketDatagramTest, SendUDPPacketFramesOrNotAndAnswersTheLength) {
  DatagramReceiver receiver(false);
  qjSocket socket(eSocketType_udp);
  ASSERT_EQ(socket.CreateSocket(), 0);
  // As with SendPacket the header counts in the result, 12 + 3 = 15; the unframed send below
  // answers 3.
  EXPECT_EQ(socket.SendUDPPacket("127.0.0.1", receiver.port, "abc", 3, true), 15);
  EXPECT_EQ(receiver.Receive(), std::string("\xDE\xC0\xAD\xDE\x0C\x00\x00\x00\x03\x00\x00\x00"
                                            "abc",
                                            15));
  EXPECT_EQ(socket.SendUDPPacket("127.0.0.1", receiver.port, "abc", 3, false), 3);
  EXPECT_EQ(receiver.Receive(), "abc");
}

TEST(SocketDatagramTest, BroadcastReachesAnInjectedLoopbackDestination) {
  DatagramReceiver receiver(false);
  sockaddr_in6 destination{};
  destination.sin6_family = AF_INET6;
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &destination.sin6_addr);
  // The destination is static state of qjSocket, so it is reset at the end of the test to keep
  // later broadcasts from going to loopback.
  qjSocket::SetBroadcastDestinationForTest(&destination, nullptr);
  qjSocket socket(eSocketType_udp);
  ASSERT_EQ(socket.CreateSocket(), 0);
  // Broadcast answers 0 for success, not the number of bytes as SendUDPPacket does.
  EXPECT_EQ(socket.Broadcast(receiver.port, "ping", 4), 0);
  EXPECT_TRUE(socket.m_bBroadcastEnabled);
  EXPECT_EQ(receiver.Receive(), "ping");
  qjSocket::SetBroadcastDestinationForTest(nullptr, nullptr);
}

// Runs `body` in a child process inside a user and network namespace of its
// own, with loopback and a veth pair up: loopback here carries no multicast
// to itself, a veth end loops it back to its own members. The child's exit
// code is the result (77: namespaces or the ip tool unavailable).
int RunInPrivateNetwork(int (*body)()) {
  // Leaving the namespaces is not possible for the calling process without extra work, so the
  // change is made in a child and the test program keeps its own network.
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
    if (std::system("ip link set lo up && ip link add v0 type veth peer name v1 && ip link set v0 up && "
                    "ip link set v1 up") != 0) {
      _exit(77);
    }
    // _exit skips the exit handlers and the buffered output that the child copied from the test
    // program.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // 99 stands for a child that did not exit normally, such as one ended by a signal; the body's
  // own codes are 0 and 10 to 15.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Runs in the child, where a failed gtest check would not reach the parent, so each step that can
// fail returns a code of its own.
int MulticastJoinSendAndLeave() {
  DatagramReceiver receiver(true);
  qjSocket listening(eSocketType_udp);
  listening.sock = receiver.fd;  // joins the group on the receiver's socket
  const std::set<unsigned> expected = {if_nametoindex("v0"), if_nametoindex("v1")};
  std::set<unsigned> scopes;
  // At most 100 tries with 20 ms between them give the addresses about two seconds to appear. The
  // loopback interface is not among the expected scopes.
  for (int tries = 0; tries < 100 && scopes != expected; ++tries) {
    scopes = qjSocket::ProbeMulticastScopes();  // link-local addresses come a moment after "up"
    if (scopes != expected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (scopes != expected) return 10;
  listening.SetMulticast(true);
  if (listening.m_JoinedGroups != scopes) return 11;
  sockaddr_in6 ipv4{};
  ipv4.sin6_family = AF_INET6;
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &ipv4.sin6_addr);
  // The receiver takes IPv6 only, so the IPv4 copy sent to loopback cannot satisfy the check
  // below; "all" has to arrive through the group.
  qjSocket::SetBroadcastDestinationForTest(&ipv4, nullptr);  // FF02::1 itself stays
  qjSocket sender(eSocketType_udp);
  if (sender.CreateSocket() != 0) return 12;
  sender.m_bMulticast = true;
  if (sender.Broadcast(receiver.port, "all", 3) != 0) return 13;
  if (receiver.Receive() != "all") return 14;
  listening.SetMulticast(false);
  if (!listening.m_JoinedGroups.empty()) return 15;
  // The receiver owns this descriptor and closes it in its destructor, so the borrowing socket
  // lets go of it first.
  listening.sock = -1;
  return 0;
}

TEST(SocketDatagramTest, MulticastJoinsFF02On1OnEveryScopeAndTheSendArrives) {
  const int result = RunInPrivateNetwork(MulticastJoinSendAndLeave);
  if (result == 77) GTEST_SKIP() << "no user and network namespaces here";
  EXPECT_EQ(result, 0);
}

}  // namespace
