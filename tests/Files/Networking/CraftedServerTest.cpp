// The client over a real socket against servers that answer with exact
// bytes, and the refusal of the loopback HTTP server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/Files/Networking/LivePeers.h"
#include "tests/Files/Networking/NetworkTestSupport.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/http/LoopbackHttpServer.h"

namespace {

// Accepts one connection, answers its upgrade and hands it to `script`.
class CraftedServer {
 public:
  // The listener is declared before the thread and so is ready when it starts. The thread holds
  // its own copy of `script`; `accepted` is the 101 answer made for the request just read.
  explicit CraftedServer(std::function<void(int fd, const std::string& accepted)> script)
      : m_thread([this, script] {
          const int fd = m_listener.Accept();
          if (fd < 0) return;
          const std::string request = nettest::ReadHeaderBlock(fd);
          script(fd, nettest::SwitchingProtocolsFor(request));
          // Closes as soon as the script returns, so a script that only sends makes a peer that
          // hangs up.
          close(fd);
        }) {}
  // After the join the script has ended, and what it wrote by reference may be read.
  ~CraftedServer() { m_thread.join(); }
  int Port() const { return m_listener.Port(); }

 private:
  nettest::Listener m_listener;
  std::thread m_thread;
};

TEST(CraftedServerTest, FramesWithThe101ArriveAndA2To63LengthFailsTheClient) {
  runner_test::ConsoleCapture console;
  // Written on the server's thread, so it may be read only once the server is reset.
  std::string closing;
  auto server = std::make_unique<CraftedServer>([&closing](int fd, const std::string& accepted) {
    // One send for both, so the frame can arrive in the same read as the 101; the client must keep
    // the bytes behind the header.
    nettest::SendAll(fd, accepted + nettest::ServerFrame(0x81, "early"));
    // Two bytes of header, four of mask and five of "again": 11 in all.
    nettest::ReadExactly(fd, 2 + 4 + 5);  // the client's echo below
    // A length field of 127 announces eight more length bytes; 80 and seven zeros make 2 to the
    // 63rd, a negative number if read as signed. The explicit 10 keeps the zero bytes in the
    // string.
    nettest::SendAll(fd, std::string("\x82\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10));
    // Header, mask and a two-byte code: 8 bytes.
    closing = nettest::ReadExactly(fd, 2 + 4 + 2);
  });
  nettest::LiveClient live;
  ASSERT_EQ(live.Open(server->Port(), false), kWSConnected);
  std::string message;
  bool text = false;
  ASSERT_TRUE(nettest::WaitForMessage(*live.client, message, text));
  EXPECT_EQ(message, "early");
  live.Send("again", true);
  EXPECT_FALSE(nettest::WaitForMessage(*live.client, message, text));
  EXPECT_TRUE(live.client->ConnectionClosed());
  EXPECT_TRUE(console.Has("WebSocket frame of 9223372036854775808 bytes passes the limit of 16777216 bytes"))
      << console.Text();
  server.reset();  // the server has read what the client sent last
  uint8_t byte0 = 0;
  std::string code;
  ASSERT_TRUE(nettest::TakeClientFrame(closing, byte0, code));
  // The final bit 0x80 plus opcode 8, a close frame.
  EXPECT_EQ(byte0, 0x88);
  // High byte first: 3 * 256 + 241 = 1009.
  EXPECT_EQ(code, std::string("\x03\xF1", 2));  // 1009: message too big
}

TEST(CraftedServerTest, APeerThatHangsUpClosesTheClient) {
  // No close frame is sent, so the end of the stream alone must count as closed.
  CraftedServer server([](int fd, const std::string& accepted) { nettest::SendAll(fd, accepted); });
  nettest::LiveClient live;
  ASSERT_EQ(live.Open(server.Port(), false), kWSConnected);
  std::string message;
  bool text = false;
  EXPECT_FALSE(nettest::WaitForMessage(*live.client, message, text, 5000));
  EXPECT_TRUE(live.client->ConnectionClosed());
}

TEST(CraftedServerTest, AServerThatHangsUpDuringTheUpgradeFailsIt) {
  // Cut off inside the status line, so the header block never ends and the client has to fail at
  // the hang-up.
  CraftedServer server([](int fd, const std::string&) { nettest::SendAll(fd, "HTTP/1.1 101 Switching"); });
  nettest::LiveClient live;
  EXPECT_EQ(live.Open(server.Port(), false), kWSFailed);
}

TEST(CraftedServerTest, ARefusalOfTheHttpServerIsLoggedWithItsBody) {
  runner_test::ConsoleCapture console;
  loopback::HttpServer server;
  loopback::Reply refusal;
  refusal.status = 403;
  refusal.body = "denied\nby test";
  // The 14 bytes of the body come as 4, 4, 4 and 2 with pauses, and the line break falls inside
  // the second piece. The client must gather them before it logs whole lines.
  refusal.pieceBytes = 4;
  refusal.pauseMsBetweenPieces = 20;
  server.Route("/ws", refusal);
  nettest::LiveClient live;
  EXPECT_EQ(live.Open(server.Port(), false, "127.0.0.1", "/ws"), kWSFailed);
  EXPECT_EQ(console.Text(), "Socket(-1): HTTP/1.1 403 Status\nSocket(-1): denied\nSocket(-1): by test\n");
  // Exactly one request: a refusal is not tried again.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("Upgrade"), "websocket");
  EXPECT_EQ(server.Requests()[0].Header("Sec-WebSocket-Version"), "13");
}

}  // namespace
