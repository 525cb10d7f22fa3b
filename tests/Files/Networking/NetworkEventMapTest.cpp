// The maps of the four networking events as a script reads them from
// async_load: exactly their keys (a map's iteration order is its bucket
// order, so each key is looked up and the keys counted), the kind of each
// value, and the values themselves. A datagram server's data event is
// checked with the server's tests.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/qjServer.h"
#include "tests/Files/Networking/NetworkEventSupport.h"
#include "tests/Files/Networking/NetworkTestSupport.h"

namespace nettest {
namespace {

// Connect and disconnect events share this set; a connect made by a client socket has a different
// one, with "succeeded".
const std::set<std::string> kConnectKeys = {"type", "id", "socket", "port", "other_port", "ip"};

// Gives the port the system picked for a raw client, which the server must report as "other_port".
int LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

class NetworkEventMapTest : public NetworkPassTest {};

// Plays the client side of a non-raw server by hand. The 18 bytes the server sends are read first,
// then the login block goes out, then one framed message, then the close. Each Pump count is a
// running total, so the events end up as connect at 0, data at 1 and disconnect at 2.
TEST_F(NetworkEventMapTest, ConnectDataAndDisconnectOfAServersConnection) {
  const int server = MakeServer(0, false);
  const int fd = RawConnect(PortOf(server));
  ASSERT_GE(fd, 0);
  const int clientPort = LocalPort(fd);
  PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 1; });
  EXPECT_EQ(ReadExactly(fd, 18).size(), 18u);
  ASSERT_TRUE(SendAll(fd, LoginBlock(kKZSLoginWord1, kKZSLoginWord2)));
  ASSERT_EQ(Pump(1).size(), 1u);
  ASSERT_TRUE(SendAll(fd, Framed("four")));
  ASSERT_EQ(Pump(2).size(), 2u);
  close(fd);
  ASSERT_EQ(Pump(3).size(), 3u);

  const int connection = static_cast<int>(m_events[0]["socket"]);
  for (const int index : {0, 2}) {
    const NetEvent& event = m_events[index];
    SCOPED_TRACE(index == 0 ? "connect" : "disconnect");
    ExpectKeys(event, kConnectKeys);
    EXPECT_EQ(event["type"], index == 0 ? 1 : 2);
    EXPECT_EQ(event["id"], server);
    EXPECT_EQ(event["socket"], connection);
    EXPECT_EQ(event["port"], PortOf(server));
    EXPECT_EQ(event["other_port"], clientPort);
    EXPECT_EQ(event.ip, "127.0.0.1");
  }
  // In connect and disconnect events "id" is the server and "socket" the connection, whereas the
  // data event below has the connection in "id" and the server in "server".
  EXPECT_NE(connection, server);

  const NetEvent& data = m_events[1];
  ExpectKeys(data, {"type", "id", "size", "server", "buffer", "ip", "port"});
  EXPECT_EQ(data["type"], 3);
  EXPECT_EQ(data["id"], connection);
  EXPECT_EQ(data["server"], server);
  // Only the payload counts: Framed("four") sends 16 bytes, and the 12 of the header are not part
  // of "size" or the buffer.
  EXPECT_EQ(data["size"], 4);
  EXPECT_EQ(data.bytes, "four");
  EXPECT_EQ(data.ip, "127.0.0.1");
  EXPECT_EQ(data["port"], PortOf(server));
  EXPECT_TRUE(data.bufferFreed);
}

TEST_F(NetworkEventMapTest, WebSocketMessagesCarryTheirMessageType) {
  const int server = MakeServer(6, true);
  const int fd = RawConnect(PortOf(server));
  ASSERT_TRUE(SendAll(fd,
                      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"));
  ASSERT_EQ(Pump(1).size(), 1u);
  ExpectKeys(m_events[0], kConnectKeys);
  // Both frames go out in one send, so the server has to split them into two events. 0x81 is a
  // final text frame and 0x82 a final binary one.
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x81, "text") + ClientFrame(0x82, "binary")));
  ASSERT_EQ(Pump(3).size(), 3u);
  const std::set<std::string> keys = {"type", "id", "size", "server", "buffer", "ip", "port", "message_type"};
  for (const int index : {1, 2}) {
    const NetEvent& data = m_events[index];
    SCOPED_TRACE(data.bytes);
    ExpectKeys(data, keys);
    // Text arrives as 2 and binary as 1, which is not the order of the frame opcodes.
    EXPECT_EQ(data["message_type"], index == 1 ? 2 : 1);
    EXPECT_EQ(data["server"], server);
  }
  close(fd);
}

// Both ends are raw, so no login block is exchanged. The client's connect (type 4) and the
// server's (type 1) land in the same event list.
TEST_F(NetworkEventMapTest, AClientSocketsConnectAndDataEvents) {
  const int server = MakeServer(0, true);
  const int client = MakeClient(eSocketType_tcp);
  g_SocketPool[client].socket->m_bRaw = true;
  g_network_async_connect = true;
  // With the flag on, 0 does not yet report a finished connection; the outcome comes in the type 4
  // event.
  ASSERT_EQ(g_SocketPool[client].socket->ConnectWrap("127.0.0.1", PortOf(server), false), 0);
  g_network_async_connect = false;
  // Finds the first event of a type, since the order of the two connect events is not fixed. The
  // pointer goes into m_events and dies when that vector grows, which is why the results are
  // copied before pumping on.
  const auto ofType = [&](int type) {
    for (const NetEvent& event : m_events) {
      if (event["type"] == type) return &event;
    }
    return static_cast<const NetEvent*>(nullptr);
  };
  ASSERT_TRUE(PumpUntil([&] { return ofType(4) != nullptr && ofType(1) != nullptr; }));
  const NetEvent connected = *ofType(4);
  ExpectKeys(connected, {"type", "socket", "id", "succeeded", "ip", "port"});
  EXPECT_EQ(connected["socket"], client);
  EXPECT_EQ(connected["id"], client);
  EXPECT_EQ(connected["succeeded"], 1);
  // The client's address text is the IPv6 form it connected to.
  EXPECT_EQ(connected.ip, "::ffff:127.0.0.1");
  EXPECT_EQ(connected["port"], PortOf(server));

  // Data on the client: no "server" key, the address it connected to.
  const int connection = static_cast<int>((*ofType(1))["socket"]);
  // Writes from the server's end, through the pool id that the connect event gave in "socket".
  g_SocketPool[connection].socket->Write("back", 4);
  ASSERT_TRUE(PumpUntil([&] { return ofType(3) != nullptr; }));
  const NetEvent data = *ofType(3);
  ExpectKeys(data, {"type", "id", "size", "buffer", "ip", "port"});
  EXPECT_EQ(data["id"], client);
  EXPECT_EQ(data.bytes, "back");
  EXPECT_EQ(data.ip, "::ffff:127.0.0.1");
  EXPECT_EQ(data["port"], PortOf(server));
}

}  // namespace
}  // namespace nettest
