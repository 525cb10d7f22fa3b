// The WebSocket server (kind 6) against a raw loopback client: the upgrade
// (split over reads, any header case, failures), frames, fragments, pings,
// and peers that claim too much.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/qjServer.h"
#include "tests/Files/Networking/NetworkEventSupport.h"
#include "tests/Files/Networking/NetworkTestSupport.h"

namespace nettest {
namespace {

// The sample key of RFC 6455, so the accept value expected below is the one the standard gives for
// it.
const std::string kRfcKey = "dGhlIHNhbXBsZSBub25jZQ==";

// "upgrade" is in lower case here, and callers can vary the case of the Connection name. The
// Connection value is a list, so the server has to find Upgrade behind keep-alive.
std::string Upgrade(const std::string& connectionName = "Connection") {
  return "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\nupgrade: WebSocket\r\n" + connectionName +
         ": keep-alive, Upgrade\r\nSec-WebSocket-Key: " + kRfcKey + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

class WebSocketServerTest : public NetworkPassTest {
 protected:
  // A raw kind-6 server and an upgraded client.
  int UpgradedClient(int& server) {
    server = MakeServer(6, true);
    const int fd = RawConnect(PortOf(server));
    // The first 30 bytes end inside the Host header, after "Host: 127.". The pause gives them time
    // to be read alone, so the server has to hold a partial request until the rest comes.
    const std::string request = Upgrade();
    EXPECT_TRUE(SendAll(fd, request.substr(0, 30)));
    Settle(30);
    EXPECT_TRUE(SendAll(fd, request.substr(30)));
    Pump(1);
    return fd;
  }
};

TEST_F(WebSocketServerTest, TheUpgradeMaySpanReadsAndAnswersTheRfcAcceptValue) {
  int server = -1;
  const int fd = UpgradedClient(server);
  const std::string reply = ReadHeaderBlock(fd);
  EXPECT_NE(reply.find("HTTP/1.1 101 Switching Protocols\r\n"), std::string::npos);
  EXPECT_NE(reply.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
  ASSERT_EQ(m_events.size(), 1u);
  EXPECT_EQ(m_events[0]["type"], 1);

  // A masked five-letter text frame, then a message in three fragments.
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x81, "hello")));
  // 0x02 opens a binary message without the final bit, 0x00 continues it and 0x80 ends it. Pump(3)
  // below counts from the start of the test: connect, "hello", "abcdef".
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x02, "ab") + ClientFrame(0x00, "cd")));
  Settle(30);
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x80, "ef")));
  ASSERT_EQ(Pump(3).size(), 3u);
  EXPECT_EQ(m_events[1].bytes, "hello");
  EXPECT_EQ(m_events[1]["size"], 5);
  // The event numbers are the reverse of the wire opcodes: text, opcode 1, is reported as 2, and
  // binary, opcode 2, as 1. A fragmented message takes its type from the first frame, as
  // continuations carry opcode 0.
  EXPECT_EQ(m_events[1]["message_type"], 2);
  EXPECT_EQ(m_events[1]["server"], server);
  EXPECT_EQ(m_events[2].bytes, "abcdef");
  EXPECT_EQ(m_events[2]["message_type"], 1);

  // A ping gets its pong, unmasked, with the same payload.
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x89, "are you there")));
  Settle(50);
  EXPECT_EQ(ReadExactly(fd, 15), ServerFrame(0x8A, "are you there"));

  // A close is answered with its code, and the connection goes.
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x88,
                                      "\x03\xE8"
                                      "bye")));
  ASSERT_EQ(Pump(4).size(), 4u);
  EXPECT_EQ(m_events[3]["type"], 2);
  // The reply holds the code alone, 0x03E8 or 1000 in network byte order, without the "bye" that
  // followed it: two header bytes and two of code.
  EXPECT_EQ(ReadExactly(fd, 4), ServerFrame(0x88, "\x03\xE8"));
  EXPECT_TRUE(m_console.Has("Connection closed, error code 1000."));
  EXPECT_TRUE(PeerClosed(fd));
  close(fd);
}

TEST_F(WebSocketServerTest, ANonRawServerGreetsInAMessageAndTakesTheLoginInOne) {
  const int server = MakeServer(6, false);
  const int fd = RawConnect(PortOf(server));
  ASSERT_TRUE(SendAll(fd, Upgrade()));
  Settle(50);
  ReadHeaderBlock(fd);
  // The greeting is 17 characters and a terminating zero, so its length is passed explicitly; the
  // two-byte frame header makes it 20.
  EXPECT_EQ(ReadExactly(fd, 20), ServerFrame(0x82, std::string(kKZSGreeting, 18)));
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x82, LoginBlock(kKZSLoginWord1, kKZSLoginWord2))));
  ASSERT_EQ(Pump(1).size(), 1u);
  EXPECT_EQ(m_events[0]["type"], 1);
  EXPECT_EQ(ReadExactly(fd, 14).size(), 14u);
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x82, Framed("framed inside"))));
  ASSERT_EQ(Pump(2).size(), 2u);
  EXPECT_EQ(m_events[1].bytes, "framed inside");
  EXPECT_EQ(m_events[1]["message_type"], 1);
  close(fd);
}

TEST_F(WebSocketServerTest, BadUpgradeRequestsAreDroppedWithTheirReason) {
  struct Case {
    const char* what;
    std::string request;
    const char* reason;
  };
  const std::string noKey = "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n";
  // No reason text is part of another, so a message left by one case can't satisfy the next. The
  // fourth request swaps the 19 characters of "keep-alive, Upgrade" for "close"; the last has no
  // blank line to end its headers.
  const Case cases[] = {
      {"not HTTP", "POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
      {"no key", noKey, "'Sec-WebSocket-Key' was not sent"},
      {"no connection", "GET / HTTP/1.1\r\nUpgrade: websocket\r\nSec-WebSocket-Key: " + kRfcKey + "\r\n\r\n",
       "'Connection' was not sent"},
      {"connection without upgrade",
       Upgrade("Connection").replace(Upgrade().find("keep-alive, Upgrade"), 19, "close"),
       "'Connection' does not contain 'Upgrade'"},
      {"64 KiB without an end", "GET / HTTP/1.1\r\nX: " + std::string(65536, 'a'), "longer than 16 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int server = MakeServer(6, true);
    const int fd = RawConnect(PortOf(server));
    // The result is left unchecked because the server may drop the connection while the long
    // request is still being sent.
    SendAll(fd, c.request);
    EXPECT_TRUE(PumpUntil([&] { return m_console.Has(c.reason); }));
    EXPECT_TRUE(PeerClosed(fd));
    close(fd);
    FreeSocket(server);
  }
  EXPECT_TRUE(m_events.empty());
}

TEST_F(WebSocketServerTest, LowerCaseHeaderNamesUpgrade) {
  const int server = MakeServer(6, true);
  const int fd = RawConnect(PortOf(server));
  ASSERT_TRUE(SendAll(fd, Upgrade("connection")));
  ASSERT_EQ(Pump(1).size(), 1u);
  EXPECT_EQ(m_events[0]["type"], 1);
  close(fd);
}

// Control frames carry at most 125 bytes: 125 is answered, 126 fails the
// connection with a protocol error and is never answered.
TEST_F(WebSocketServerTest, APingOf125BytesIsAnsweredAndOneOf126FailsTheConnection) {
  int server = -1;
  const int fd = UpgradedClient(server);
  ReadHeaderBlock(fd);
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x89, std::string(125, 'p'))));
  Settle(50);
  // 125 is the largest length that fits the 7-bit field, so the pong has a two-byte header and 127
  // bytes in all.
  EXPECT_EQ(ReadExactly(fd, 127), ServerFrame(0x8A, std::string(125, 'p')));
  ASSERT_TRUE(SendAll(fd, ClientFrame(0x89, std::string(126, 'p'))));
  EXPECT_TRUE(PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 0; }));
  // These are the next bytes after the first pong, which shows that the longer ping got no pong
  // before the close.
  EXPECT_EQ(ReadExactly(fd, 4), std::string("\x88\x02\x03\xEA", 4));  // close, 1002
  EXPECT_TRUE(PeerClosed(fd));
  EXPECT_TRUE(m_console.Has("WebSocket control frame of 126 bytes (at most 125); closing."))
      << m_console.Text();
  close(fd);
  FreeSocket(server);
}

// A message larger than the system takes at once reaches a client that
// reads a second later whole, before the next one.
TEST_F(WebSocketServerTest, ALargeMessageToAClientThatReadsLaterArrivesWhole) {
  int server = -1;
  const int fd = UpgradedClient(server);
  ReadHeaderBlock(fd);
  const int connection = static_cast<int>(m_events[0]["socket"]);
  std::string big(3u << 20, '\0');
  // The pattern shifts by one every 2 KiB: byte 0 is 0 and byte 2048 is 1, since 2048 * 13 is a
  // multiple of 256. A dropped or repeated 2 KiB block then fails the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 13 + (i >> 11));
  const std::string expected = ServerFrame(0x82, big) + ServerFrame(0x82, "next");
  std::atomic<bool> done{false};
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    received = ReadExactly(fd, expected.size(), 30000);
    done = true;
  });
  {
    SOCKET_AutoMutex lock;
    qjSocket* socket = g_SocketPool[connection].socket;
    // The full size is returned while the client isn't reading yet, so it means accepted, not
    // delivered. What the system didn't take has to be kept, with "next" queued behind it.
    EXPECT_EQ(socket->SendWSPacket(big.data(), int(big.size()), false, false), int(big.size()));
    EXPECT_EQ(socket->SendWSPacket("next", 4, false, false), 4);
  }
  // Pumping here lets the remaining bytes go out as the reader drains its end. The join then
  // orders the write to received before the comparison.
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 40000));
  reader.join();
  EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes";
  close(fd);
  FreeSocket(server);
}

TEST_F(WebSocketServerTest, OversizedFramesAndContinuationStormsDropTheConnection) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // No fragment has the final bit and each is small by itself, so only the running total can trip
  // the limit: 280 fragments of 60000 make 16800000, just past 16777216, and the storm has 301.
  std::string storm = ClientFrame(0x02, std::string(60000, 's'));
  for (int i = 0; i < 300; ++i) storm += ClientFrame(0x00, std::string(60000, 's'));
  // The first case is a header that claims 2^40 bytes with no payload behind it, so the claim
  // alone must drop the connection.
  const Case cases[] = {
      {"a frame of 2^40 bytes", ClientFrame(0x82, "", uint64_t{1} << 40)},
      {"continuations past 16 MiB", storm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int server = -1;
    const int fd = UpgradedClient(server);
    ReadHeaderBlock(fd);
    const size_t before = m_events.size();
    // A second thread sends so that this one can pump; about 18 MB would otherwise block once the
    // socket buffers fill.
    std::thread sender([&] { SendAll(fd, c.bytes); });
    EXPECT_TRUE(PumpUntil([&] { return g_SocketPool[server].server->ClientCount() == 0; }, 20000));
    sender.join();
    EXPECT_TRUE(m_console.Has("is over the limit, dropping the connection"));
    // Exactly one event more, the disconnect: the unfinished message is not delivered.
    ASSERT_EQ(m_events.size(), before + 1);
    EXPECT_EQ(m_events.back()["type"], 2);
    close(fd);
    FreeSocket(server);
  }
}

// Python's websockets client (an independent implementation) upgrades, takes
// the greeting, logs in and gets its framed message echoed from the event.
TEST_F(WebSocketServerTest, PythonsClientUpgradesLogsInAndIsEchoed) {
  const int server = MakeServer(6, false);
  EchoDataAsWebSocketMessages();
  // Compression is turned off so that the frames carry plain payloads. The words are
  // little-endian; in the message, 12 is the size of its three header words and 17 that of the
  // text.
  const std::string script =
      "import asyncio, struct, sys, websockets\n"
      "async def main(port):\n"
      "    async with websockets.connect(f'ws://127.0.0.1:{port}/', compression=None, close_timeout=2) as "
      "ws:\n"
      "        assert await asyncio.wait_for(ws.recv(), 10) == b'KZ:Bravon-Connect\\0'\n"
      "        await ws.send(struct.pack('<IIII', " +
      std::to_string(kKZSLoginWord1) + ", " + std::to_string(kKZSLoginWord2) +
      ", 16, 0))\n"
      "        reply = await asyncio.wait_for(ws.recv(), 10)\n"
      "        assert struct.unpack('<III', reply) == (" +
      std::to_string(kKZSReplyWord1) + ", " + std::to_string(kKZSReplyWord2) +
      ", 12), reply\n"
      "        message = struct.pack('<III', 0xDEADC0DE, 12, 17) + b'hello from python'\n"
      "        await ws.send(message)\n"
      "        assert await asyncio.wait_for(ws.recv(), 10) == message\n"
      "asyncio.run(main(int(sys.argv[1])))\n";
  const std::string port = std::to_string(PortOf(server));
  const pid_t child = fork();
  if (child == 0) {
    execl("/usr/bin/python3", "/usr/bin/python3", "-c", script.c_str(), port.c_str(),
          static_cast<char*>(nullptr));
    // execl returns only on failure. _exit keeps the child from running the parent's exit
    // handlers, and 127 then shows up in the status check.
    _exit(127);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  // WNOHANG polls for the exit while the server keeps being pumped; a blocking wait would leave
  // the client without answers.
  const bool ended = PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 20000);
  // The child is killed and reaped before the ASSERT below, which returns from the test and would
  // leave it running.
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << m_console.Text();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GE(m_events.size(), 2u);
  EXPECT_EQ(m_events[0]["type"], 1);
  EXPECT_EQ(m_events[1].bytes, "hello from python");
  EXPECT_EQ(m_events[1]["message_type"], 1);
}

}  // namespace
}  // namespace nettest
