// Servers of the pool against raw loopback clients that send crafted bytes:
// the greeting and login, refusals, framing over reads, datagram servers,
// and the events a script reads from async_load.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/qjServer.h"
#include "tests/Files/Networking/NetworkEventSupport.h"
#include "tests/Files/Networking/NetworkTestSupport.h"

namespace nettest {
namespace {

class ServerTest : public NetworkPassTest {
 protected:
  // A client of a non-raw TCP server that has read the greeting and logged in.
  int LoggedInClient(int server) {
    const int fd = RawConnect(PortOf(server));
    PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 1; });
    EXPECT_EQ(ReadExactly(fd, 18), std::string(kKZSGreeting, 18));
    EXPECT_TRUE(SendAll(fd, LoginBlock(kKZSLoginWord1, kKZSLoginWord2)));
    return fd;
  }
};

TEST_F(ServerTest, LoginInTwoPiecesConnectsAndFramedMessagesArriveWholeAndInOrder) {
  const int server = MakeServer(0, false);
  const int fd = RawConnect(PortOf(server));
  ASSERT_GE(fd, 0);
  PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 1; });
  // The greeting is the text and its NUL, 18 bytes.
  EXPECT_EQ(ReadExactly(fd, 18), std::string("KZ:Bravon-Connect\0", 18));
  const std::string login = LoginBlock(kKZSLoginWord1, kKZSLoginWord2);
  ASSERT_TRUE(SendAll(fd, login.substr(0, 10)));
  Settle(50);
  EXPECT_TRUE(m_events.empty()) << "connected before the whole login block";
  ASSERT_TRUE(SendAll(fd, login.substr(10)));
  ASSERT_EQ(Pump(1).size(), 1u);
  const NetEvent connected = m_events[0];
  EXPECT_EQ(connected["type"], 1);
  EXPECT_EQ(connected["id"], server);
  const int socket = static_cast<int>(connected["socket"]);
  EXPECT_NE(socket, server);
  EXPECT_EQ(connected["port"], PortOf(server));
  EXPECT_GT(connected["other_port"], 0);
  EXPECT_EQ(connected.ip, "127.0.0.1");
  uint8_t reply[12];
  ASSERT_EQ(ReadExactly(fd, 12).size(), 12u);

  // One message over three reads, then two in one read.
  const std::string first = Framed("first message");
  for (const std::string& piece : {first.substr(0, 5), first.substr(5, 9), first.substr(14)}) {
    ASSERT_TRUE(SendAll(fd, piece));
    Settle(30);
  }
  ASSERT_TRUE(SendAll(fd, Framed("two") + Framed("three!")));
  ASSERT_EQ(Pump(4).size(), 4u);
  const std::string expected[] = {"first message", "two", "three!"};
  for (int i = 0; i < 3; ++i) {
    const NetEvent& data = m_events[1 + i];
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(data["type"], 3);
    EXPECT_EQ(data["id"], socket);
    EXPECT_EQ(data["server"], server);
    EXPECT_EQ(data["size"], expected[i].size());
    EXPECT_EQ(data.bytes, expected[i]);
    EXPECT_FALSE(data.Has("message_type"));
    EXPECT_TRUE(data.bufferFreed);
  }
  EXPECT_FALSE(m_console.Has("Discarding malformed data"));
  (void)reply;

  close(fd);
  ASSERT_EQ(Pump(5).size(), 5u);
  EXPECT_EQ(m_events[4]["type"], 2);
  EXPECT_EQ(m_events[4]["id"], server);
  EXPECT_EQ(m_events[4]["socket"], socket);
  EXPECT_EQ(g_SocketPool[server].server->ClientCount(), 0);
  EXPECT_FALSE(g_SocketPool[socket].inUse);
}

// The event's handler answers through the pool while the delivery holds
// "HttpMutex"; the pass posts only after releasing "SocketMutex", so the two
// are always taken in one order.
TEST_F(ServerTest, AnEventHandlerEchoesThroughThePool) {
  const int server = MakeServer(0, false);
  const int fd = LoggedInClient(server);
  ASSERT_EQ(Pump(1).size(), 1u);
  ASSERT_EQ(ReadExactly(fd, 12).size(), 12u);
  OnDelivery() = [](const NetEvent& event) {
    if (event["type"] != 3) return;
    SOCKET_AutoMutex lock;
    g_SocketPool[static_cast<int>(event["id"])].socket->SendPacket(event.bytes.data(),
                                                                   static_cast<int>(event.bytes.size()));
  };
  for (const char* text : {"ping one", "ping two"}) {
    ASSERT_TRUE(SendAll(fd, Framed(text)));
    EXPECT_EQ(ReadExactly(fd, 12 + std::strlen(text), 0), "");
    std::string echoed;
    PumpUntil([&] {
      echoed += ReadExactly(fd, 12 + std::strlen(text) - echoed.size(), 1);
      return echoed.size() == 12 + std::strlen(text);
    });
    EXPECT_EQ(echoed, Framed(text));
  }
  close(fd);
}

TEST_F(ServerTest, TheReplyCarriesTheReplyWords) {
  const int server = MakeServer(0, false);
  const int fd = LoggedInClient(server);
  Pump(1);
  const std::string reply = ReadExactly(fd, 12);
  ASSERT_EQ(reply.size(), 12u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(reply.data());
  EXPECT_EQ(ReadWordLE(bytes), kKZSReplyWord1);
  EXPECT_EQ(ReadWordLE(bytes + 4), kKZSReplyWord2);
  EXPECT_EQ(ReadWordLE(bytes + 8), 12u);
  close(fd);
}

TEST_F(ServerTest, ARawServerConnectsAtAcceptAndHandsOnBytesAsTheyCome) {
  const int server = MakeServer(0, true);
  const int fd = RawConnect(PortOf(server));
  ASSERT_EQ(Pump(1).size(), 1u);
  EXPECT_EQ(m_events[0]["type"], 1);
  ASSERT_TRUE(SendAll(fd, "no header at all"));
  ASSERT_EQ(Pump(2).size(), 2u);
  EXPECT_EQ(m_events[1].bytes, "no header at all");
  EXPECT_EQ(m_events[1]["server"], server);
  EXPECT_FALSE(m_console.Has("Discarding"));
  close(fd);
  ASSERT_EQ(Pump(3).size(), 3u);
  EXPECT_EQ(m_events[2]["type"], 2);
}

TEST_F(ServerTest, PastMaxClientsTheClientReadsTheRefusalAndTheCountStays) {
  const int server = MakeServer(0, false, 1);
  const int first = RawConnect(PortOf(server));
  PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 1; });
  const int second = RawConnect(PortOf(server));
  Settle(100);
  EXPECT_EQ(ReadExactly(second, 64, 2000), "KZ:BYE");
  EXPECT_TRUE(PeerClosed(second));
  EXPECT_EQ(g_SocketPool[server].server->ClientCount(), 1);
  EXPECT_TRUE(m_console.Has("Client Refused: 127.0.0.1"));
  EXPECT_TRUE(m_events.empty());
  close(first);
  close(second);
}

// A send larger than the system takes at once is kept, in order, and
// written by the passes that follow: a peer that starts reading a second
// later gets the whole message and the next one, both framings intact.
TEST_F(ServerTest, ALargeSendToAPeerThatReadsLaterArrivesWholeBeforeTheNextMessage) {
  const int server = MakeServer(0, false);
  const int fd = LoggedInClient(server);
  ASSERT_EQ(Pump(1).size(), 1u);
  ASSERT_EQ(ReadExactly(fd, 12).size(), 12u);  // the login's reply
  const int socket = static_cast<int>(m_events[0]["socket"]);
  std::string big(8u << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + (i >> 13));
  const std::string expected = Framed(big) + Framed("next");
  std::atomic<bool> done{false};
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    received = ReadExactly(fd, expected.size(), 30000);
    done = true;
  });
  {
    SOCKET_AutoMutex lock;
    qjSocket* connection = g_SocketPool[socket].socket;
    EXPECT_EQ(connection->SendPacket(big.data(), int(big.size())), int(big.size()) + 12);
    EXPECT_GT(connection->UnsentBytes(), 0u);  // the system took only part of it
    EXPECT_EQ(connection->SendPacket("next", 4), 16);
  }
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 40000));
  reader.join();
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the bytes arrived out of order or changed";
  close(fd);
}

// What may wait unsent is bounded: a send that would pass the bound writes
// nothing and says so.
TEST_F(ServerTest, ASendThatWouldPassTheUnsentBoundWritesNothing) {
  const int server = MakeServer(0, false);
  const int fd = LoggedInClient(server);
  ASSERT_EQ(Pump(1).size(), 1u);
  const int socket = static_cast<int>(m_events[0]["socket"]);
  const std::string chunk(16u << 20, 'c');
  SOCKET_AutoMutex lock;
  qjSocket* connection = g_SocketPool[socket].socket;
  int accepted = 0;
  while (connection->UnsentBytes() + chunk.size() <= qjSocket::kMaxUnsentBytes) {
    ASSERT_EQ(connection->Write(chunk.data(), int(chunk.size())), int(chunk.size()));
    ++accepted;
  }
  const size_t waiting = connection->UnsentBytes();
  EXPECT_EQ(connection->Write(chunk.data(), int(chunk.size())), -1);
  EXPECT_EQ(connection->UnsentBytes(), waiting);
  EXPECT_TRUE(m_console.Has("more than 67108864 bytes would wait to be sent")) << m_console.Text();
  EXPECT_GE(accepted, 4);
  close(fd);
}

// Connections that never log in give their places back after the login
// time-out, with no event: then a real client is greeted and logs in.
TEST_F(ServerTest, SilentConnectionsAreClosedAfterTheLoginTimeOutAndFreeTheirPlaces) {
  qjServer::SetLoginTimeoutForTest(1000);
  const int server = MakeServer(0, false, 8);
  // One at a time, each accepted before the next: the listening backlog is
  // shorter than eight.
  std::vector<int> silent;
  for (int i = 1; i <= 8; ++i) {
    silent.push_back(RawConnect(PortOf(server)));
    ASSERT_GE(silent.back(), 0);
    ASSERT_TRUE(PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == i; })) << m_console.Text();
  }
  EXPECT_TRUE(PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 0; }, 5000)) << m_console.Text();
  for (const int fd : silent) {
    EXPECT_EQ(ReadExactly(fd, 18), std::string(kKZSGreeting, 18));
    EXPECT_TRUE(PeerClosed(fd));
    close(fd);
  }
  EXPECT_TRUE(m_console.Has("closed: no login within 1000 ms")) << m_console.Text();
  EXPECT_TRUE(m_events.empty());
  const int fd = LoggedInClient(server);
  ASSERT_EQ(Pump(1).size(), 1u);
  EXPECT_EQ(m_events[0]["type"], 1);
  qjServer::SetLoginTimeoutForTest(0);
  close(fd);
}

TEST_F(ServerTest, AWrongLoginIsDroppedSilentlyAndLeavingBeforeLoginPostsNothing) {
  const int server = MakeServer(0, false);
  const int wrong = RawConnect(PortOf(server));
  const int leaver = RawConnect(PortOf(server));
  PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 2; });
  ASSERT_TRUE(SendAll(wrong, LoginBlock(kKZSLoginWord1, kKZSLoginWord2 + 1)));
  close(leaver);
  PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 0; });
  Settle(50);
  EXPECT_TRUE(m_console.Has("ERROR: login failed"));
  EXPECT_TRUE(m_events.empty());
  EXPECT_EQ(ReadExactly(wrong, 18).size(), 18u);
  EXPECT_TRUE(PeerClosed(wrong));
  close(wrong);
}

TEST_F(ServerTest, ADatagramServerPostsEachDatagramUnderItsOwnId) {
  const int server = MakeServer(1, false);
  int clientPort = 0;
  const int fd = RawUdpSocket(&clientPort);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(PortOf(server)));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto sendDatagram = [&](const std::string& bytes) {
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };
  sendDatagram("");  // an empty datagram posts nothing and blocks nothing behind it
  sendDatagram("abcde");
  sendDatagram(Framed("inner"));
  ASSERT_EQ(Pump(2).size(), 2u);
  ExpectKeys(m_events[0], {"type", "id", "size", "buffer", "ip", "port"});
  EXPECT_EQ(m_events[0]["type"], 3);
  EXPECT_EQ(m_events[0]["id"], server);
  EXPECT_EQ(m_events[0]["size"], 5);
  EXPECT_EQ(m_events[0].ip, "127.0.0.1");
  EXPECT_TRUE(m_events[0].bufferFreed);
  EXPECT_EQ(m_events[0].bytes, "abcde");
  EXPECT_FALSE(m_events[0].Has("server"));
  EXPECT_EQ(m_events[0]["port"], clientPort);
  EXPECT_EQ(m_events[1].bytes, "inner");
  Settle(50);
  EXPECT_EQ(m_events.size(), 2u);
  close(fd);
}

// The debugger link's server: its connection logs in like any other, has no
// pool slot and posts no event; a command goes out as a bare 44-byte header.
TEST_F(ServerTest, ADebuggerConnectionTakesABareCommandHeader) {
  qjServer server(false);
  ASSERT_EQ(server.Init(0, 0, 4, true), 0);
  const int fd = RawConnect(server.m_pListenSocket->m_port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(PumpUntil([&] {
    server.Process();
    return server.ClientCount() == 1;
  }));
  EXPECT_EQ(ReadExactly(fd, 18), std::string(kKZSGreeting, 18));
  ASSERT_TRUE(SendAll(fd, LoginBlock(kKZSLoginWord1, kKZSLoginWord2)));
  std::string reply;
  ASSERT_TRUE(PumpUntil([&] {
    server.Process();
    reply += ReadExactly(fd, 12 - reply.size(), 1);
    return reply.size() == 12;
  }));
  qjSocket* connection = server.m_pPollSet->GetqjSocket(1);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->m_id, -1);
  EXPECT_EQ(connection->m_State, 2);

  // A debugger packet in two pieces is cut whole, without the malformed-data
  // warning, and the connection stays.
  std::string packet(20, '\x5A');
  auto* words = reinterpret_cast<uint8_t*>(packet.data());
  WriteWordLE(words, kDebuggerPacketMagic);
  WriteWordLE(words + 4, kDebuggerHeaderSizeWord);
  WriteWordLE(words + 8, 20);
  ASSERT_TRUE(SendAll(fd, packet.substr(0, 7)));
  EXPECT_TRUE(PumpUntil([&] {
    server.Process();
    return connection->m_FramingAcc.length == 7;  // kept for the rest
  }));
  ASSERT_TRUE(SendAll(fd, packet.substr(7)));
  EXPECT_TRUE(PumpUntil([&] {
    server.Process();
    return connection->m_FramingAcc.length == 0;
  }));
  EXPECT_FALSE(m_console.Has("Discarding malformed data"));
  EXPECT_FALSE(m_console.Has("malformed debugger header"));
  EXPECT_EQ(server.ClientCount(), 1);

  server.SendCommand(connection, 0x1234567);
  const std::string header = ReadExactly(fd, 64, 500);
  ASSERT_EQ(header.size(), 44u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
  EXPECT_EQ(ReadWordLE(bytes), kDebuggerPacketMagic);
  EXPECT_EQ(ReadWordLE(bytes + 4), 44u);
  EXPECT_EQ(ReadWordLE(bytes + 8), 0u);
  EXPECT_EQ(ReadWordLE(bytes + 12), 0x1234567u);
  EXPECT_EQ(header.substr(16), std::string(28, '\0'));

  close(fd);
  EXPECT_TRUE(PumpUntil([&] {
    server.Process();
    return server.ClientCount() == 0;
  }));
  EXPECT_TRUE(m_events.empty());
}

// Peers that claim more than they may: each ends with a console line and the
// connection dropped, nothing reserved for the claim.
TEST_F(ServerTest, MaliciousHeadersDropTheConnection) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  std::string hugeFramed = Framed("");
  WriteWordLE(reinterpret_cast<uint8_t*>(hugeFramed.data()) + 8, 0xFFFFFFF8u);
  std::string zeroDebugger(16, '\0');
  WriteWordLE(reinterpret_cast<uint8_t*>(zeroDebugger.data()), kDebuggerPacketMagic);
  WriteWordLE(reinterpret_cast<uint8_t*>(zeroDebugger.data()) + 4, kDebuggerHeaderSizeWord);
  const Case cases[] = {
      {"framed size 0xFFFFFFF8", hugeFramed, "malformed framed header"},
      {"debugger packet size 0", zeroDebugger, "malformed debugger header"},
      {"no header", std::string(20, 'x'), "Discarding malformed data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int server = MakeServer(0, false);
    const int fd = LoggedInClient(server);
    ASSERT_EQ(Pump(m_events.size() + 1).back()["type"], 1);
    ASSERT_EQ(ReadExactly(fd, 12).size(), 12u);
    const size_t before = m_events.size();
    ASSERT_TRUE(SendAll(fd, c.bytes));
    if (std::string(c.line) != "Discarding malformed data") {
      EXPECT_TRUE(PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 0; }));
      EXPECT_TRUE(PeerClosed(fd));
      ASSERT_EQ(m_events.size(), before + 1);
      EXPECT_EQ(m_events.back()["type"], 2);
    } else {
      Settle(50);
    }
    EXPECT_TRUE(m_console.Has(c.line));
    close(fd);
    FreeSocket(server);
  }
}

}  // namespace
}  // namespace nettest
