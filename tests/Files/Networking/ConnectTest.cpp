// Script connects against the process's own servers: blocking and started,
// raw and with the handshake, over TCP and WebSocket; refusals, time-outs
// and the secure socket given a plain address.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/RawWebSocketClientStreams.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/Sockets/qjSocket.h"
#include "Files/Networking/WebSocketURL.h"
#include "Files/Networking/qjServer.h"
#include "tests/Files/Networking/NetworkEventSupport.h"
#include "tests/Files/Networking/NetworkTestSupport.h"

namespace nettest {
namespace {

class ConnectTest : public NetworkPassTest {
 protected:
  static void SetUpTestSuite() {
    s_certificates = std::make_unique<TestCertificates>();
    s_certificates->Issue("loopback", "127.0.0.1");
  }
  static void TearDownTestSuite() { s_certificates.reset(); }
  void SetUp() override {
    NetworkPassTest::SetUp();
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest(s_certificates->CaPath());
  }
  void TearDown() override {
    // Undone before the base class cleans up, the reverse of SetUp, so no later suite inherits
    // this authority.
    RawWebSocketClientSSLStream::SetTrustedCertificatesForTest("");
    NetworkPassTest::TearDown();
  }
  static inline std::unique_ptr<TestCertificates> s_certificates;
  // Looks the socket up in the pool at each call, so no pointer is kept while passes run.
  qjSocket* Client(int id) { return g_SocketPool[id].socket; }
  // The blocking or started choice is a global, so it is set just for this call and put back to
  // false. A result of 0 means connected or, when started, under way; a started connect reports
  // its outcome in an event of type 4.
  int Connect(int client, const std::string& host, int port, bool handshake, bool async) {
    g_network_async_connect = async;
    const int result = Client(client)->ConnectWrap(host.c_str(), port, handshake);
    g_network_async_connect = false;
    return result;
  }
  // Returns copies in order of arrival, so a result stays valid when further passes add to
  // m_events.
  std::vector<NetEvent> OfType(int type) const {
    std::vector<NetEvent> found;
    for (const NetEvent& event : m_events) {
      if (event["type"] == type) found.push_back(event);
    }
    return found;
  }
};

// A port nothing listens on (bound once, then released).
int ClosedPort() {
  const int tcp = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which makes bind() pick a free one; getsockname() then reads back which it
  // was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(tcp, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &length);
  close(tcp);
  return ntohs(address.sin_port);
}

// Every way of connecting, against a server of the process: over TCP, over
// ws, and over wss through a TLS front (certificate for 127.0.0.1 from the
// test's authority) to the WebSocket server.
TEST_F(ConnectTest, EveryWayOfConnectingReachesTheServerAndCarriesAMessage) {
  struct Case {
    const char* what;
    eSocketType kind;
    bool handshake;
    bool async;
  };
  // Three transports, with and without the handshake, blocking and started: twelve cases.
  const Case cases[] = {
      {"tcp raw blocking", eSocketType_tcp, false, false},  {"tcp raw async", eSocketType_tcp, false, true},
      {"tcp login blocking", eSocketType_tcp, true, false}, {"tcp login async", eSocketType_tcp, true, true},
      {"ws raw blocking", eSocketType_ws, false, false},    {"ws raw async", eSocketType_ws, false, true},
      {"ws login blocking", eSocketType_ws, true, false},   {"ws login async", eSocketType_ws, true, true},
      {"wss raw blocking", eSocketType_wss, false, false},  {"wss raw async", eSocketType_wss, false, true},
      {"wss login blocking", eSocketType_wss, true, false}, {"wss login async", eSocketType_wss, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The checks below count events from the start of the case, so those of the case before must
    // go.
    m_events.clear();
    const bool ws = c.kind != eSocketType_tcp;
    const bool wss = c.kind == eSocketType_wss;
    // The server is raw exactly when the client is; otherwise one side would wait for a handshake
    // the other never makes.
    const int server = MakeServer(ws ? 6 : 0, !c.handshake);
    std::unique_ptr<TlsRelay> relay;
    // The server behind it speaks plain ws. The relay lives until the end of the loop's body,
    // after both sockets are freed.
    if (wss) relay = std::make_unique<TlsRelay>(*s_certificates, "loopback", PortOf(server));
    const int client = MakeClient(c.kind);
    // Has to agree with the handshake argument given to Connect below.
    Client(client)->m_bRaw = !c.handshake;
    const std::string host = wss ? "wss://127.0.0.1/" : ws ? "ws://127.0.0.1/" : "127.0.0.1";
    // For wss the client must dial the relay; the server's own port would not answer its TLS
    // handshake.
    const int port = wss ? relay->Port() : PortOf(server);
    ASSERT_EQ(Connect(client, host, port, c.handshake, c.async), 0) << m_console.Text();
    if (c.async) {
      ASSERT_TRUE(PumpUntil([&] { return !OfType(4).empty(); }));
      // A copy, since the vector OfType returns is gone after this statement.
      const NetEvent done = OfType(4)[0];
      EXPECT_EQ(done["succeeded"], 1);
      EXPECT_EQ(done["id"], client);
      EXPECT_EQ(done["socket"], client);
      if (c.handshake) {
        // The reply is checked only after the server took the login.
        ASSERT_FALSE(OfType(1).empty());
      }
    }
    // A blocking connect may return before any event was noted, so this waits for the server's
    // connect event, which also names the connection used further down.
    ASSERT_TRUE(PumpUntil([&] { return !OfType(1).empty(); }));
    const std::string payload = "from " + std::string(c.what);
    qjSocket* socket = Client(client);
    if (ws) {
      // The third argument follows the handshake, as raw connections carry the payload bare. The
      // last one chooses text: false here, true for "back" below, which arrives with message_type
      // 2.
      EXPECT_EQ(socket->SendWSPacket(payload.data(), static_cast<int>(payload.size()), c.handshake, false),
                static_cast<int>(payload.size()));
    } else if (c.handshake) {
      socket->SendPacket(payload.data(), static_cast<int>(payload.size()));
    } else {
      socket->Write(payload.data(), static_cast<int>(payload.size()));
    }
    ASSERT_TRUE(PumpUntil([&] { return !OfType(3).empty(); }));
    // Whichever way it was sent, the event holds just the payload.
    EXPECT_EQ(OfType(3)[0].bytes, payload);
    EXPECT_EQ(OfType(3)[0]["server"], server);
    if (ws) {
      // And back: the server's message reaches the client as its data event.
      const int connection = static_cast<int>(OfType(1)[0]["socket"]);
      // The server's end of the connection is a pool socket with an id of its own, taken from the
      // connect event.
      g_SocketPool[connection].socket->SendWSPacket("back", 4, c.handshake, true);
      ASSERT_TRUE(PumpUntil([&] { return OfType(3).size() == 2; }));
      EXPECT_EQ(OfType(3)[1]["id"], client);
      EXPECT_EQ(OfType(3)[1].bytes, "back");
      EXPECT_EQ(OfType(3)[1]["message_type"], 2);
    }
    // More passes give a second report time to show: a started connect has exactly one event of
    // type 4, a blocking one has none.
    Settle(30);
    EXPECT_EQ(OfType(4).size(), c.async ? 1u : 0u);
    FreeSocket(client);
    FreeSocket(server);
  }
}

// The subprotocol a script names may change while a secure upgrade waits
// for its TLS handshake: the request carries a text the script gave, never
// freed memory.
TEST_F(ConnectTest, ChangingTheSubprotocolDuringASecureConnectSendsAGivenText) {
  // Takes the request behind the relay but never answers it, so the upgrade stays unfinished and
  // only the request matters.
  Listener upstream;
  TlsRelay relay(*s_certificates, "loopback", upstream.Port());
  // Set after `request` is complete. The string itself needs no lock, as it is read only after the
  // join.
  std::atomic<bool> read{false};
  std::string request;
  std::thread server([&] {
    const int fd = upstream.Accept();
    if (fd >= 0) {
      request = ReadHeaderBlock(fd);
      close(fd);
    }
    // Set even if nobody connected, so the waits below end early instead of running into their
    // time limit.
    read = true;
  });
  const int client = MakeClient(eSocketType_wss);
  // Different letters and lengths, so a mixed or damaged text equals neither.
  const std::string first(48, 'a'), second(200, 'b');
  Client(client)->m_bRaw = true;
  Client(client)->m_WebSocketProtocol = first;
  ASSERT_EQ(Connect(client, "wss://127.0.0.1/", relay.Port(), false, true), 0) << m_console.Text();
  // Waits until the client object exists, the point where the upgrade has begun. If the request
  // was already read the change comes too late, and the first text is the right one.
  ASSERT_TRUE(PumpUntil([&] { return Client(client)->m_wsClient != nullptr || read; }));
  Client(client)->m_WebSocketProtocol = second;  // what network_set_config(5, ...) does
  // EXPECT rather than ASSERT, so that a failure still reaches the join.
  EXPECT_TRUE(PumpUntil([&] { return read.load(); }));
  server.join();
  const size_t at = request.find("Sec-WebSocket-Protocol: ");
  ASSERT_NE(at, std::string::npos) << request;
  // The header name with its colon and blank is 24 characters long; the value runs from there to
  // the line's end.
  const std::string sent = request.substr(at + 24, request.find("\r\n", at) - at - 24);
  // Which of the two is sent depends on timing, so both pass.
  EXPECT_TRUE(sent == first || sent == second) << sent;
  FreeSocket(client);
}

// The way back over TCP: the server's end sends with SendPacket, and the client's event holds the
// text without its frame.
TEST_F(ConnectTest, TheServerAnswersTheClientsFramedMessage) {
  const int server = MakeServer(0, false);
  const int client = MakeClient(eSocketType_tcp);
  ASSERT_EQ(Connect(client, "127.0.0.1", PortOf(server), true, false), 0);
  ASSERT_EQ(Pump(1).size(), 1u);
  // The first event is the server's connect; its "socket" is the id of the server's end.
  const int connection = static_cast<int>(m_events[0]["socket"]);
  g_SocketPool[connection].socket->SendPacket("back", 4);
  ASSERT_EQ(Pump(2).size(), 2u);
  EXPECT_EQ(m_events[1]["id"], client);
  // Only data that reached a server's connection names a server, which tells the two directions
  // apart.
  EXPECT_FALSE(m_events[1].Has("server"));
  EXPECT_EQ(m_events[1].bytes, "back");
}

TEST_F(ConnectTest, AStartedConnectToAClosedPortReportsFailureOnce) {
  const int client = MakeClient(eSocketType_tcp);
  // Linux answers a non-blocking connect on loopback with "in progress"; the
  // refusal comes with the pass.
  ASSERT_EQ(Connect(client, "127.0.0.1", ClosedPort(), true, true), 0);
  ASSERT_EQ(Pump(1).size(), 1u);
  EXPECT_EQ(m_events[0]["type"], 4);
  EXPECT_EQ(m_events[0]["succeeded"], 0);
  EXPECT_EQ(m_events[0]["id"], client);
  // Failure must be reported once, so further passes may not add an event.
  Settle(100);
  EXPECT_EQ(m_events.size(), 1u);
}

// Linux drops new connection attempts while a listener's queue is full, so the connect neither
// succeeds nor is refused and only the time-out can end it.
TEST_F(ConnectTest, AFullBacklogTimesOutAfterTheConnectTimeOut) {
  Listener full(0);
  std::vector<int> fillers;
  // Eight are more than a backlog of 0 holds. They are non-blocking, because those that find no
  // room would otherwise stall the test here.
  for (int i = 0; i < 8; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(full.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(fd);
  }
  g_network_connect_timeout = 200;
  const int client = MakeClient(eSocketType_tcp);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Connect(client, "127.0.0.1", full.Port(), true, true), 0);
  ASSERT_EQ(Pump(1, 5000).size(), 1u);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(m_events[0]["type"], 4);
  EXPECT_EQ(m_events[0]["succeeded"], 0);
  // Only a lower bound: a busy machine may take longer, but giving up before 200 ms would be
  // wrong.
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_TRUE(m_console.Has("Socket connection timed out"));
  Settle(100);
  EXPECT_EQ(m_events.size(), 1u);
  // Kept open until now, since closing them earlier could have made room in the queue.
  for (const int fd : fillers) close(fd);
}

// A peer that accepts and then does what the case says: a raw connect is
// done at the TCP connect, one with the handshake only once the reply is
// right.
TEST_F(ConnectTest, AStartedConnectSucceedsAtTheTcpConnectOrAfterACheckedReply) {
  enum class Peer { Silent, WrongReply };
  struct Case {
    const char* what;
    Peer peer;
    bool handshake;
    int succeeded;
    const char* line;
    int timeoutMs;
  };
  // The silent peer's case waits out its time-out, so it is short; the wrong
  // reply must arrive within it, so that one is long enough for a loaded
  // machine (it ends as soon as the reply is read).
  const Case cases[] = {
      {"raw to a silent peer", Peer::Silent, false, 1, nullptr, 300},
      {"handshake with a silent peer", Peer::Silent, true, 0, "Handshake step 1 timed out", 300},
      {"handshake with a wrong reply", Peer::WrongReply, true, 0,
       "Handshake step 2 failed (format mismatch).", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the connect it is meant for; the wait below allows 3000 ms more, so the time-out
    // is reached first.
    g_network_connect_timeout = c.timeoutMs;
    m_events.clear();
    Listener listener;
    // Uses the listener and the case by reference, so it is joined before the loop's body ends.
    std::thread peer([&] {
      const int fd = listener.Accept(3000);
      if (fd < 0) return;
      if (c.peer == Peer::WrongReply) {
        SendAll(fd, std::string(kKZSGreeting, kKZSGreetingSize));
        // The login is four words, 16 bytes; it is taken off first so that the reply answers a
        // complete login.
        ReadExactly(fd, 16, 3000);
        // Twelve bytes, as long as the right reply, so it is the content that fails and not the
        // length.
        SendAll(fd, std::string(12, '\x01'));
      }
      // Nothing more is expected. The read holds the connection for up to 1000 ms, well past the
      // 300 ms time-out, so the silent case ends by time-out and not by a hang-up.
      ReadExactly(fd, 1, 1000);  // until the client goes
      close(fd);
    });
    const int client = MakeClient(eSocketType_tcp);
    Client(client)->m_bRaw = !c.handshake;
    ASSERT_EQ(Connect(client, "127.0.0.1", listener.Port(), c.handshake, true), 0);
    EXPECT_TRUE(PumpUntil([&] { return !m_events.empty(); }, c.timeoutMs + 3000));
    // Shows that no second event follows, such as a failure after the raw connect's success once
    // its time-out is near.
    Settle(50);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0]["type"], 4);
    EXPECT_EQ(m_events[0]["succeeded"], c.succeeded);
    if (c.line != nullptr) {
      EXPECT_TRUE(m_console.Has(c.line));
    }
    // Freed before the join, as the client's going ends the peer's last read.
    FreeSocket(client);
    peer.join();
  }
}

TEST_F(ConnectTest, ASecureSocketGivenAPlainAddressIsUpgradedToPort443) {
  const int client = MakeClient(eSocketType_wss);
  g_network_connect_timeout = 200;
  // The result is ignored, because whether anything answers on port 443 depends on the machine.
  // The address is parsed and the line logged within this call, with no pass needed.
  Connect(client, "ws://127.0.0.1/", 0, true, true);
  EXPECT_TRUE(m_console.Has(
      "Socket type is eSocketType_wss, but URL (ws://127.0.0.1/) is insecure - upgrading to wss://"));
  // An ASSERT, since the checks below go through this pointer.
  ASSERT_NE(Client(client)->m_wsURL, nullptr);
  // Neither the address nor the port argument of 0 names a port, so the default of wss applies.
  EXPECT_EQ(Client(client)->m_wsURL->port, 443);
  EXPECT_EQ(Client(client)->m_wsURL->protocol, WebSocketURL::WSS);
  EXPECT_EQ(Client(client)->m_port, 443);
}

TEST_F(ConnectTest, AnUnparsableWebSocketAddressFailsAtOnce) {
  const int client = MakeClient(eSocketType_ws);
  // There is no host after the scheme, so the call itself returns -1 and no event has to be
  // awaited.
  EXPECT_EQ(Connect(client, "ws://", 0, true, false), -1);
  EXPECT_TRUE(m_console.Has("Unable to parse WebSocket URL 'ws://'"));
}

}  // namespace
}  // namespace nettest
