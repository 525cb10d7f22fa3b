// Boost.Beast's WebSocket client (an implementation independent of ours)
// against the WebSocket server of the pool: the upgrade, the greeting and
// login in messages, framed messages echoed from the event in binary and
// text, a message in three fragments, a ping and the closing handshake.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <string>
#include <thread>

#include "Files/Networking/KZSProtocol.h"
#include "Files/Networking/SocketPool.h"
#include "Files/Networking/qjServer.h"
#include "tests/Files/Networking/NetworkEventSupport.h"

namespace nettest {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// What the client saw, for the test's thread to check once it is done.
struct ClientLog {
  // The client's thread alone writes these fields and the test reads them only after join(), so
  // they need no lock.
  std::string greeting;
  bool greetingBinary = false;
  std::string reply;
  std::string binaryEcho;
  std::string textEcho;
  std::string fragmentedEcho;
  bool pongSeen = false;
  websocket::close_reason closeReason;
  // Stays empty unless an exception ended the run early; the fields after the failing step then
  // keep their defaults.
  std::string error;
};

// Each word takes four bytes, so the four login words make 16 bytes and the three reply words 12.
std::string Words(std::initializer_list<uint32_t> words) {
  std::string bytes(words.size() * 4, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (const uint32_t word : words) {
    WriteWordLE(out, word);
    out += 4;
  }
  return bytes;
}

// Every call here blocks, so this runs on its own thread while the test's thread pumps the server.
// Exceptions end up in the log, because one that left a thread's function would terminate the
// process.
void RunClient(int port, ClientLog& log, std::atomic<int>& fd) {
  try {
    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    // Published before the upgrade, the first step that can wait on the server, so the test can
    // shut the socket down if the client gets stuck.
    fd = ws.next_layer().native_handle();
    // Beast calls this from inside a read, so a pong is noticed only while a later read() is
    // running.
    ws.control_callback([&log](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) log.pongSeen = true;
    });
    ws.handshake("127.0.0.1", "/");
    // Each call takes one whole message, however many frames it came in. The buffer is new each
    // time because Beast appends to what it is given.
    const auto read = [&ws] {
      beast::flat_buffer buffer;
      ws.read(buffer);
      return beast::buffers_to_string(buffer.data());
    };
    log.greeting = read();
    // Tells the type of the message read last, so it has to be asked before the next read.
    log.greetingBinary = ws.got_binary();
    // The type holds for all later writes until it is changed, so it covers the login and the
    // first echo too.
    ws.binary(true);
    ws.write(asio::buffer(Words({kKZSLoginWord1, kKZSLoginWord2, 16, 0})));
    log.reply = read();

    const std::string binary = Framed("binary from beast");
    ws.write(asio::buffer(binary));
    log.binaryEcho = read();

    ws.text(true);
    ws.write(asio::buffer(Framed("text from beast")));
    log.textEcho = read();

    const std::string whole = Framed("in three fragments");
    ws.binary(true);
    // Bytes 0 to 6, then 7 to 15, then the rest from 16; `false` leaves the message open and
    // `true` ends it.
    ws.write_some(false, asio::buffer(whole.substr(0, 7)));
    ws.write_some(false, asio::buffer(whole.substr(7, 9)));
    ws.write_some(true, asio::buffer(whole.substr(16)));
    ws.ping("are you there");
    log.fragmentedEcho = read();  // the pong comes first

    // Sends code 1001 and reads on until the server's close frame comes, so the reason logged next
    // is the server's answer.
    ws.close(websocket::close_code::going_away);
    log.closeReason = ws.reason();
  } catch (const std::exception& error) {
    log.error = error.what();
  }
}

class BeastClientTest : public NetworkPassTest {};

TEST_F(BeastClientTest, UpgradesLogsInAndIsEchoed) {
  const int server = MakeServer(6, false);
  // Set before the client starts, so that its first message already finds the echo in place.
  EchoDataAsWebSocketMessages();
  ClientLog log;
  std::atomic<int> fd{-1};
  std::atomic<bool> done{false};
  std::thread client([&] {
    RunClient(PortOf(server), log, fd);
    // Reached after a failed run as well, since RunClient catches the exception; the pump then
    // stops without waiting out its 20 seconds.
    done = true;
  });
  const bool finished = PumpUntil([&] { return done.load(); }, 20000);
  // shutdown() wakes the blocked read but leaves the descriptor to the stream that owns it.
  // Without it the join below could wait forever.
  if (!finished && fd >= 0) shutdown(fd, SHUT_RDWR);  // ends the client's wait
  client.join();
  // Comes after the join, because leaving the test with a joinable thread would terminate the
  // process.
  ASSERT_TRUE(finished) << m_console.Text();
  EXPECT_EQ(log.error, "");

  EXPECT_EQ(log.greeting, std::string(kKZSGreeting, kKZSGreetingSize));
  EXPECT_TRUE(log.greetingBinary);
  EXPECT_EQ(log.reply, Words({kKZSReplyWord1, kKZSReplyWord2, 12}));
  EXPECT_EQ(log.binaryEcho, Framed("binary from beast"));
  EXPECT_EQ(log.textEcho, Framed("text from beast"));
  EXPECT_EQ(log.fragmentedEcho, Framed("in three fragments"));
  EXPECT_TRUE(log.pongSeen);
  EXPECT_EQ(log.closeReason.code, websocket::close_code::going_away);

  // Connect, three messages with their WebSocket type, the disconnect.
  ASSERT_TRUE(PumpUntil([&] { return m_events.size() >= 5; }));
  // The wait above accepts five or more, so this is what catches a surplus event.
  ASSERT_EQ(m_events.size(), 5u);
  EXPECT_EQ(m_events[0]["type"], 1);
  // Entry i belongs to event 1 + i, as event 0 is the connect. The fragmented message counts once,
  // with the binary type of its first frame.
  const struct {
    const char* bytes;
    int messageType;
  } messages[] = {{"binary from beast", 1}, {"text from beast", 2}, {"in three fragments", 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(messages[i].bytes);
    EXPECT_EQ(m_events[1 + i]["type"], 3);
    // The client sent Framed(text), yet the event holds the bare text: the frame is taken off
    // before the event.
    EXPECT_EQ(m_events[1 + i].bytes, messages[i].bytes);
    EXPECT_EQ(m_events[1 + i]["message_type"], messages[i].messageType);
  }
  EXPECT_EQ(m_events[4]["type"], 2);
  EXPECT_TRUE(m_console.Has("Connection closed, error code 1001."));
  EXPECT_EQ(g_SocketPool[server].server->ClientCount(), 0);
}

}  // namespace
}  // namespace nettest
